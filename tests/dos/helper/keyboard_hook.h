#pragma once
// LTHELPER HOOK NAME: a resident INT 16h hook that shows a test what a program had on the screen
// when it ran out of keys, and then lets the program end as if the reader had pressed Esc.
//
// The hook never answers INT 16h itself. It looks at the BIOS keyboard buffer before the BIOS does,
// and when the caller would wait for a key that will never come, it saves the text screen and puts
// an Esc (011Bh) into the buffer; then it always passes the call on to the previous handler, which
// serves it as usual. So while stuffed keys remain, the program gets them from the BIOS unchanged,
// and the Esc it gets at the end is an ordinary BIOS keystroke, for 00h and 10h as for 01h and 11h.
//
//   - A read (AH 00h or 10h) that finds the buffer empty: snapshot, then Esc.
//   - A check (AH 01h or 11h) that finds the buffer empty reports no key, as the BIOS does, until
//     the buffer has been found empty by checks in emptyTickLimit different timer ticks in a row
//     (a key seen in between starts the count again): then snapshot, then Esc. A program that
//     polls for keys while it works (the viewer's auto-scroll checks once per step) thus gets its
//     Esc after the same number of polls in every run, however fast the machine runs, and one that
//     polls in a tight loop gets it within a few ticks instead of hanging the run.
//   - Every other function goes to the previous handler untouched.
//
// Snapshots are numbered: NAME1.BIN for the first, NAME2.BIN for the next, up to NAME9.BIN, each in
// the format of LTHELPER SAVE (screen_file.h), in the directory that was current when the hook was
// installed. After the ninth the hook still answers with Esc but writes nothing more: a program that
// keeps asking after Esc is stuck, and the harness's timeout ends the run.
//
// Safety: the hook writes files through DOS from inside INT 16h, which is sound only while DOS itself
// is not running. The viewer calls INT 16h directly; should the call come from inside DOS (a DOS
// console read, with the InDOS flag set), the snapshot's number is used up without a file, and the
// Esc still comes. The hook runs on a stack of its own inside the resident block, since the caller's
// stack may be small (the viewer's is 1,022 bytes), and a busy flag passes any INT 16h made while it
// works (DOS's Ctrl+C checks) straight to the previous handler.
//
// Footprint: the whole helper stays resident (the code the hook calls is most of it): about 6 KiB
// with the PSP and the hook's 1 KiB stack (helper.ld). The environment block is given back. The hook is never removed:
// each dosbox run starts a fresh machine.

#include <stdint.h>

#include "command_line.h"

namespace lectern::helper {

// The longest NAME: the snapshot number and ".BIN" complete an 8.3 name.
constexpr uint8_t maximumSnapshotBaseLength = 7;
constexpr uint8_t maximumSnapshotCount = 9;
constexpr uint8_t emptyTickLimit = 4;

enum class HookRefusal : uint8_t { badName, noDirectory };

// Installs the hook and ends the program resident, with exit code 0; returns only when it cannot.
HookRefusal installKeyboardHook(const Word& baseName);

}  // namespace lectern::helper
