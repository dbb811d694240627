// Register transfer between unicorn and CpuRegisters.

#include "platform/x86/guest_registers.h"

#include <array>

#include "base/hex_text.h"
#include "base/table_of.h"

namespace lectern::x86 {
namespace {

// unicorn writes 16 or 32 bits of each value, so every value is a zeroed 64-bit word.
constexpr auto batchIds = tableOf<int>({
    // clang-format off
    UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
    UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_CS,  UC_X86_REG_DS,
    UC_X86_REG_ES,  UC_X86_REG_SS,  UC_X86_REG_FS,  UC_X86_REG_GS,  UC_X86_REG_EFLAGS,
});
using BatchValues = std::array<uint64_t, batchIds.size()>;
// This checks the count but not the order: batchValuesOf must list its fields in the order of
// batchIds, or values land in the wrong registers.
static_assert(batchIds.size() == 8 + 6 + 1, "eight general registers, six segment registers, the flags");
// IP is read with the rest but never written: an interrupt service leaves it where it is.
constexpr auto readIds = tableOf<int>({
    UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
    UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_CS,  UC_X86_REG_DS,
    UC_X86_REG_ES,  UC_X86_REG_SS,  UC_X86_REG_FS,  UC_X86_REG_GS,  UC_X86_REG_EFLAGS,
    // clang-format on
    UC_X86_REG_IP,
});
// IP comes last so that positions 0 to 14 mean the same register in both lists.
static_assert(readIds.size() == batchIds.size() + 1, "the written registers and IP");

// The pointers refer to the caller's array, hence the reference parameter; that array must stay
// alive and in place until the batch call returns.
std::array<void*, batchIds.size()> pointersTo(BatchValues& values) {
    std::array<void*, batchIds.size()> pointers{};
    for (size_t index = 0; index < values.size(); ++index)
        pointers[index] = &values[index];
    return pointers;
}

}  // namespace

// Reads everything in one batch and then unpacks it by position, so a change to the order of
// readIds must be matched in the indexes below.
CpuRegisters readRegisters(uc_engine* engine) {
    std::array<uint64_t, readIds.size()> values{};
    std::array<void*, readIds.size()> pointers{};
    for (size_t index = 0; index < values.size(); ++index)
        pointers[index] = &values[index];
    // The cast only satisfies unicorn's signature, which takes the ids as non-const int pointers;
    // the table itself is constant.
    uc_reg_read_batch(engine, const_cast<int*>(readIds.data()), pointers.data(), static_cast<int>(values.size()));
    CpuRegisters registers;
    registers.eax = static_cast<uint32_t>(values[0]);
    registers.ebx = static_cast<uint32_t>(values[1]);
    registers.ecx = static_cast<uint32_t>(values[2]);
    registers.edx = static_cast<uint32_t>(values[3]);
    registers.esi = static_cast<uint32_t>(values[4]);
    registers.edi = static_cast<uint32_t>(values[5]);
    registers.ebp = static_cast<uint32_t>(values[6]);
    registers.esp = static_cast<uint32_t>(values[7]);
    registers.cs = static_cast<uint16_t>(values[8]);
    registers.ds = static_cast<uint16_t>(values[9]);
    registers.es = static_cast<uint16_t>(values[10]);
    registers.ss = static_cast<uint16_t>(values[11]);
    registers.fs = static_cast<uint16_t>(values[12]);
    registers.gs = static_cast<uint16_t>(values[13]);
    registers.eflags = static_cast<uint32_t>(values[14]);
    registers.ip = static_cast<uint16_t>(values[15]);
    return registers;
}

// The batch in the order of batchIds.
BatchValues batchValuesOf(const CpuRegisters& registers) {
    // Each field widens to 64 bits with zeros above it, so comparing two whole words compares
    // exactly the two registers. IP is left out, as in batchIds.
    return {
        registers.eax, registers.ebx, registers.ecx, registers.edx, registers.esi,
        registers.edi, registers.ebp, registers.esp, registers.cs,  registers.ds,
        registers.es,  registers.ss,  registers.fs,  registers.gs,  registers.eflags,
    };
}

// The values are copied into a local batch first, because unicorn wants a pointer to each value
// and the register set is const with fields of different widths.
void writeRegisters(uc_engine* engine, const CpuRegisters& registers) {
    BatchValues values = batchValuesOf(registers);
    std::array<void*, batchIds.size()> pointers = pointersTo(values);
    uc_reg_write_batch(engine, const_cast<int*>(batchIds.data()), pointers.data(), static_cast<int>(values.size()));
}

// Most service calls change no register at all, and a write costs unicorn more than the
// comparison: a segment register written is loaded again, the flags are taken apart again.
void writeChangedRegisters(uc_engine* engine, const CpuRegisters& before, const CpuRegisters& after) {
    BatchValues old = batchValuesOf(before);
    BatchValues values = batchValuesOf(after);
    std::array<int, batchIds.size()> ids{};
    std::array<void*, batchIds.size()> pointers{};
    int changed = 0;
    for (size_t index = 0; index < values.size(); ++index) {
        // A difference in IP alone goes unnoticed here, because the batch does not hold it.
        if (values[index] == old[index])
            continue;
        // Changed entries are packed to the front of both arrays. If only EAX and the flags
        // differ, indexes 0 and 14 end up in slots 0 and 1, and changed is 2. The pointers lead
        // into values, the new set, never into old.
        ids[changed] = batchIds[index];
        pointers[changed] = &values[index];
        ++changed;
    }
    if (changed > 0)
        uc_reg_write_batch(engine, ids.data(), pointers.data(), changed);
}

StackRegisters readStackRegisters(uc_engine* engine) {
    // Asks for SP, not ESP, so the upper half of ESP, which the runner fills with a nonzero
    // pattern at the start, plays no part in the stack checks.
    int ids[] = {UC_X86_REG_SS, UC_X86_REG_SP};
    uint64_t values[2] = {};
    void* pointers[] = {&values[0], &values[1]};
    uc_reg_read_batch(engine, ids, pointers, 2);
    return StackRegisters{static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1])};
}

// Keeps the low 16 bits only, which suits segment registers and real-mode IP; a 32-bit register
// would lose its upper half.
uint16_t readRegister(uc_engine* engine, uc_x86_reg which) {
    uint64_t value = 0;
    uc_reg_read(engine, which, &value);
    return static_cast<uint16_t>(value);
}

// Shows IP just as the engine holds it. The runner's here() does not rely on that inside its code,
// memory and port hooks, and works the offset out from the last address seen.
std::string currentAddress(uc_engine* engine) {
    return farAddress(readRegister(engine, UC_X86_REG_CS), readRegister(engine, UC_X86_REG_IP));
}

}  // namespace lectern::x86
