// The emulated PC's BIOS, port and DOS services as the viewer relies on them: window scrolls,
// counted character writes, the teletype, the key script and its clock, the CRT status port, the
// memory map, DOS string output, memory resize, EXEC, exit and the trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "support/case_name.h"

namespace lectern::pc {
namespace {

// Each row shows its own letter ('A' for row 0 to 'Y' for row 24) in attribute 07h, so that where a
// row's content went can be read off the screen.
void labelRows(Machine& machine) {
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            // A cell is two bytes, character first and attribute second, laid out row by row. Row
            // 24, column 5 starts at (24 * 80 + 5) * 2 = 3850, with its attribute at 3851.
            size_t cell = static_cast<size_t>(row * screenColumns + column) * 2;
            machine.videoMemory()[cell] = static_cast<uint8_t>('A' + row);
            machine.videoMemory()[cell + 1] = 0x07;
        }
    }
}

// Copies the characters and adds no terminator, so the caller's text has to carry the '$' or
// carriage return that the service under test looks for. The offset is cut to 16 bits, so text
// running past FFFFh would go on at the start of the same segment.
void putText(Machine& machine, uint16_t segment, uint16_t offset, const std::string& text) {
    for (size_t index = 0; index < text.size(); ++index)
        machine.writeFarByte(segment, static_cast<uint16_t>(offset + index), static_cast<uint8_t>(text[index]));
}

// Turns captured bytes into a string so that they compare with a literal and a failed check prints
// readable text.
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---- Window scrolls.

struct Cell {
    int row;
    int column;
    char character;
    uint8_t attribute;
};

// One scroll and a sample of the cells it should leave behind: corners of the moved part, corners
// of the freed rows, and neighbours just outside the rectangle that must not change.
struct ScrollCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits or underscores, or googletest rejects it.
    const char* name;
    bool up;
    ScrollRequest request;  // lineCount, attribute, top, left, bottom, right
    std::vector<Cell> expected;
};

class WindowScroll : public ::testing::TestWithParam<ScrollCase> {};

// Since rows start out lettered, the letter found in a row tells which row its content came from.
// After an upward scroll by one of rows 1 to 23, row 1 shows 'C', which was row 2's letter, while
// rows 0 and 24 keep 'A' and 'Y'.
TEST_P(WindowScroll, MovesTheRectangleAndBlanksTheFreedRowsInTheFillAttribute) {
    Machine machine;
    labelRows(machine);
    // Position 7,7 lies inside the full-width windows of the first two cases, so a scroll that
    // dragged the cursor along with the text or homed it would show in the last two checks.
    machine.setCursor(7, 7);
    if (GetParam().up)
        machine.scrollUp(GetParam().request);
    else
        machine.scrollDown(GetParam().request);
    for (const Cell& cell : GetParam().expected) {
        EXPECT_EQ(machine.cellCharacter(cell.row, cell.column), static_cast<uint8_t>(cell.character))
            << "row " << cell.row << ", column " << cell.column;
        EXPECT_EQ(machine.cellAttribute(cell.row, cell.column), cell.attribute)
            << "row " << cell.row << ", column " << cell.column;
    }
    EXPECT_EQ(machine.cursor().row, 7);  // a scroll leaves the cursor alone
    EXPECT_EQ(machine.cursor().column, 7);
}

// A count of zero blanks the whole rectangle, and so does a count above its height, such as 30
// lines in a window of 2. In the inner rectangle, rows 5 to 9 go up by 2: row 5 gets 'H' from row
// 7, row 7 gets 'J' from row 9, rows 8 and 9 go blank, and columns 9 and 20 keep 'F'. Edges of 200
// are cut to row 24 and column 79, so the window at 23,70 still scrolls by one. With the top below
// the bottom nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScroll,
    ::testing::Values(ScrollCase{"WindowUpOneLine",
                                 true,
                                 {1, 0x1F, 1, 0, 23, 79},
                                 {{1, 0, 'C', 0x07},
                                  {22, 79, 'X', 0x07},
                                  {23, 0, ' ', 0x1F},
                                  {23, 79, ' ', 0x1F},
                                  {0, 0, 'A', 0x07},
                                  {24, 0, 'Y', 0x07}}},
                      ScrollCase{"WindowDownOneLine",
                                 false,
                                 {1, 0x1F, 1, 0, 23, 79},
                                 {{1, 0, ' ', 0x1F},
                                  {1, 79, ' ', 0x1F},
                                  {2, 0, 'B', 0x07},
                                  {23, 79, 'W', 0x07},
                                  {0, 0, 'A', 0x07},
                                  {24, 0, 'Y', 0x07}}},
                      ScrollCase{"CountZeroBlanksTheFooterRow",
                                 false,
                                 {0, 0x17, 24, 0, 24, 79},
                                 {{24, 0, ' ', 0x17}, {24, 79, ' ', 0x17}, {23, 0, 'X', 0x07}}},
                      ScrollCase{"CountZeroBlanksTheWholeScreen",
                                 false,
                                 {0, 0x1F, 0, 0, 24, 79},
                                 {{0, 0, ' ', 0x1F}, {12, 40, ' ', 0x1F}, {24, 79, ' ', 0x1F}}},
                      ScrollCase{"TwoLinesWithinAnInnerRectangle",
                                 true,
                                 {2, 0x4E, 5, 10, 9, 19},
                                 {{5, 10, 'H', 0x07},
                                  {7, 19, 'J', 0x07},
                                  {8, 10, ' ', 0x4E},
                                  {9, 19, ' ', 0x4E},
                                  {5, 9, 'F', 0x07},
                                  {5, 20, 'F', 0x07},
                                  {4, 10, 'E', 0x07},
                                  {10, 10, 'K', 0x07}}},
                      ScrollCase{"TwoLinesDownWithinAnInnerRectangle",
                                 false,
                                 {2, 0x4E, 5, 10, 9, 19},
                                 {{5, 10, ' ', 0x4E},
                                  {6, 19, ' ', 0x4E},
                                  {7, 10, 'F', 0x07},
                                  {9, 19, 'H', 0x07},
                                  {5, 9, 'F', 0x07},
                                  {9, 20, 'J', 0x07}}},
                      ScrollCase{"CountBeyondTheHeightBlanksTheRectangle",
                                 true,
                                 {30, 0x2A, 3, 0, 4, 79},
                                 {{3, 0, ' ', 0x2A}, {4, 79, ' ', 0x2A}, {2, 0, 'C', 0x07}, {5, 0, 'F', 0x07}}},
                      ScrollCase{"EdgesPastTheScreenStopAtItsLastRowAndColumn",
                                 true,
                                 {1, 0x1F, 23, 70, 200, 200},
                                 {{23, 70, 'Y', 0x07},
                                  {23, 79, 'Y', 0x07},
                                  {24, 70, ' ', 0x1F},
                                  {24, 79, ' ', 0x1F},
                                  {23, 69, 'X', 0x07},
                                  {0, 0, 'A', 0x07}}},
                      ScrollCase{"AnUpsideDownRectangleDoesNothing",
                                 true,
                                 {1, 0x1F, 9, 0, 8, 79},
                                 {{8, 0, 'I', 0x07}, {9, 0, 'J', 0x07}}}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

// ---- Character writes with a count.

struct WriteCase {
    const char* name;
    // Where the write starts, and also where the cursor has to be afterwards, since a counted
    // write does not advance it.
    CursorPosition cursor;
    uint16_t count;
    int firstCell;  // the cells from firstCell up to endCell (numbered row * 80 + column) change
    int endCell;
};

class CountedWrite : public ::testing::TestWithParam<WriteCase> {};

// Goes over all the screen's cells and not just the changed ones, so a write that spills one cell
// before or after its range fails too.
TEST_P(CountedWrite, FillsTheCountsCellsFromTheCursorAndLeavesTheCursor) {
    Machine machine;
    labelRows(machine);
    machine.setCursor(GetParam().cursor.row, GetParam().cursor.column);
    machine.writeCharacter('*', 0x71, GetParam().count);
    for (int cell = 0; cell < screenCells; ++cell) {
        int row = cell / screenColumns;
        int column = cell % screenColumns;
        // The range is half open: endCell itself is not written. Equal bounds, as in the case with
        // count zero, make this false for every cell.
        bool written = cell >= GetParam().firstCell && cell < GetParam().endCell;
        EXPECT_EQ(machine.cellCharacter(row, column), written ? '*' : 'A' + row)
            << "row " << row << ", column " << column;
        EXPECT_EQ(machine.cellAttribute(row, column), written ? 0x71 : 0x07) << "row " << row << ", column " << column;
    }
    EXPECT_EQ(machine.cursor().row, GetParam().cursor.row);
    EXPECT_EQ(machine.cursor().column, GetParam().cursor.column);
}

// The footer case starts at cell 1935 and covers 64 cells, so it ends before 1999 and leaves the
// bottom right corner as it was. From 3,70 a count of 20 fills cells 310 to 329, which is ten on
// row 3 and ten on row 4. From 24,75 just 5 of the 20 cells fit; the rest are dropped, with no
// wrap to the top and no scroll.
INSTANTIATE_TEST_SUITE_P(Cases, CountedWrite,
                         ::testing::Values(WriteCase{"OneCell", {1, 0}, 1, 80, 81},
                                           WriteCase{"AFieldAlongTheFooter", {24, 15}, 64, 24 * 80 + 15, 24 * 80 + 79},
                                           WriteCase{"RunsOntoTheNextRow", {3, 70}, 20, 3 * 80 + 70, 4 * 80 + 10},
                                           WriteCase{"StopsAtTheEndOfTheScreen", {24, 75}, 20, 24 * 80 + 75, 2000},
                                           WriteCase{"CountZeroWritesNothing", {5, 5}, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// ---- Teletype.

struct TeletypeCase {
    const char* name;
    CursorPosition start;
    uint8_t character;
    CursorPosition end;
};

class TeletypeControl : public ::testing::TestWithParam<TeletypeCase> {};

// Covers the control codes that act on the cursor alone. Their starting row is 6, well above the
// bottom, because a line feed on row 24 scrolls and would change video memory.
TEST_P(TeletypeControl, MovesTheCursorWithoutWriting) {
    Machine machine;
    labelRows(machine);
    // Plain auto drops the reference and takes a copy. A reference here would compare video memory
    // with itself and the check below could never fail.
    auto before = machine.videoMemory();
    machine.setCursor(GetParam().start.row, GetParam().start.column);
    machine.teletype(GetParam().character);
    EXPECT_EQ(machine.videoMemory(), before);
    EXPECT_EQ(machine.cursor().row, GetParam().end.row);
    EXPECT_EQ(machine.cursor().column, GetParam().end.column);
}

// Carriage return and line feed each change one coordinate: from 6,40 the first gives 6,0 and the
// second 7,40. Backspace at column 0 stays there and does not climb to the end of the row above.
INSTANTIATE_TEST_SUITE_P(Cases, TeletypeControl,
                         ::testing::Values(TeletypeCase{"CarriageReturnGoesToColumnZero", {6, 40}, 0x0D, {6, 0}},
                                           TeletypeCase{"LineFeedGoesDownAColumnKept", {6, 40}, 0x0A, {7, 40}},
                                           TeletypeCase{"BackspaceGoesLeft", {6, 40}, 0x08, {6, 39}},
                                           TeletypeCase{"BackspaceStopsAtColumnZero", {6, 0}, 0x08, {6, 0}},
                                           TeletypeCase{"BellDoesNothingToTheScreen", {6, 40}, 0x07, {6, 40}}),
                         [](const ::testing::TestParamInfo<TeletypeCase>& info) {
                             // The generator has to return a std::string, so the const char* is
                             // converted here.
                             return std::string(info.param.name);
                         });

TEST(Teletype, WritesTheCharacterInTheAttributeOnScreenAndAdvances) {
    Machine machine;
    machine.setCursor(5, 3);
    // Gives ten cells from 5,3 the attribute 4Eh without moving the cursor. The teletype call
    // takes no attribute, so the 4Eh found afterwards can come from nowhere but the cell it
    // overwrote.
    machine.writeCharacter(' ', 0x4E, 10);
    machine.teletype('x');
    EXPECT_EQ(machine.cellCharacter(5, 3), 'x');
    EXPECT_EQ(machine.cellAttribute(5, 3), 0x4E);
    EXPECT_EQ(machine.cursor().column, 4);
}

TEST(Teletype, WrapsFromTheLastColumnToTheNextRow) {
    Machine machine;
    // Row 10 has rows below it, so the wrap moves to 11,0 and needs no scroll; the wrap on the
    // bottom row has its own test.
    machine.setCursor(10, 79);
    machine.teletype('z');
    EXPECT_EQ(machine.cellCharacter(10, 79), 'z');
    EXPECT_EQ(machine.cursor().row, 11);
    EXPECT_EQ(machine.cursor().column, 0);
}

TEST(Teletype, LineFeedOnTheBottomRowScrollsTheScreenInTheCursorCellsAttribute) {
    Machine machine;
    labelRows(machine);
    // Recolours the one cell under the cursor, at byte 3850 + 1. The rest of the row stays 07h, so
    // a fresh row that is 3Ch throughout shows that the fill was taken from this cell and not from
    // a default or from column 0.
    machine.videoMemory()[(24 * 80 + 5) * 2 + 1] = 0x3C;
    machine.setCursor(24, 5);
    machine.teletype(0x0A);
    // Every row has gone up by one: row 0 shows what was row 1, and row 23 what was row 24.
    EXPECT_EQ(machine.screenRow(0), std::string(80, 'B'));
    EXPECT_EQ(machine.screenRow(23), std::string(80, 'Y'));
    EXPECT_EQ(machine.screenRow(24), std::string(80, ' '));
    // attributeRow gives the row's attributes as runs, so one run of 80 means that no cell
    // differs.
    EXPECT_EQ(machine.attributeRow(24), "3C*80");
    // The text moves and the cursor does not: it was on the last row and stays there, in its
    // column.
    EXPECT_EQ(machine.cursor().row, 24);
    EXPECT_EQ(machine.cursor().column, 5);
}

TEST(Teletype, WrapOnTheBottomRightScrollsTheScreen) {
    Machine machine;
    labelRows(machine);
    machine.setCursor(24, 79);
    machine.teletype('q');
    // The order matters here: the character is written at 24,79 first and the scroll then carries
    // it up to 23,79 with the rest of its row. Scrolling first would leave it on row 24.
    EXPECT_EQ(machine.cellCharacter(23, 79), 'q');
    EXPECT_EQ(machine.cellCharacter(23, 0), 'Y');
    EXPECT_EQ(machine.cellCharacter(0, 0), 'B');
    EXPECT_EQ(machine.cursor().row, 24);
    EXPECT_EQ(machine.cursor().column, 0);
}

// A prompt of CR and 79 characters on the bottom row ends with the cursor in column 79 and no scroll.
TEST(Teletype, APromptOfSeventyNineCharactersOnTheBottomRowDoesNotScroll) {
    Machine machine;
    labelRows(machine);
    machine.setCursor(24, 12);
    // Brings the cursor from column 12 to column 0. Without it the 79 characters would pass the
    // right edge and scroll the screen.
    machine.teletype(0x0D);
    for (int index = 0; index < 79; ++index)
        machine.teletype('p');
    // The 'Y' in the last column is the label that was there before, so the 79 characters stopped
    // one cell short of the edge. One more would be written in column 79 and set off the wrap and
    // the scroll.
    EXPECT_EQ(machine.screenRow(24), std::string(79, 'p') + "Y");
    EXPECT_EQ(machine.screenRow(0), std::string(80, 'A'));
    EXPECT_EQ(machine.cursor().column, 79);
}

// ---- Cursor and video mode.

TEST(Video, CursorReadsBackWhereItWasSet) {
    Machine machine;
    machine.setCursor(23, 17);
    CursorPosition cursor = machine.readCursor();
    EXPECT_EQ(cursor.row, 23);
    EXPECT_EQ(cursor.column, 17);
    // A position is traced as row,column in decimal, for the call that sets it and for the one
    // that reads it back.
    EXPECT_EQ(machine.trace(), (std::vector<std::string>{"10.02 cursor 23,17", "10.03 cursor -> 23,17"}));
}

// Pairs the segment and status port a mode uses with those of the other display adapter, so that
// one row gives both what must be served and what must be refused.
struct ModeCase {
    uint8_t mode;
    uint16_t videoSegment;
    uint16_t otherSegment;
    uint16_t statusPort;
    uint16_t otherPort;
    uint8_t columns;
};

class VideoMode : public ::testing::TestWithParam<ModeCase> {};

// The checks that must succeed come first and the access to the other segment last, because that
// access ends the run and later calls would not be served.
TEST_P(VideoMode, DecidesVideoMemoryAndStatusPort) {
    Machine machine;
    // Moves the cursor off 0,0, where a new machine could already have it, so that the mode set
    // can be seen to home it.
    machine.setCursor(4, 4);
    machine.setVideoMode(GetParam().mode);
    EXPECT_EQ(machine.readVideoMode(), GetParam().mode);
    EXPECT_EQ(machine.videoColumns(), GetParam().columns);
    EXPECT_EQ(machine.cursor().row, 0);  // a mode set homes the cursor and blanks the screen
    EXPECT_EQ(machine.attributeRow(24), "07*80");
    // A word is stored low byte first: 41h goes to offset 2 as the character and 1Fh to offset 3
    // as the attribute. Offset 2 is the second cell of row 0, hence column 1 below.
    machine.writeFarWord(GetParam().videoSegment, 2, 0x1F41);
    EXPECT_EQ(machine.cellCharacter(0, 1), 'A');
    EXPECT_EQ(machine.cellAttribute(0, 1), 0x1F);
    EXPECT_EQ(machine.readPort(GetParam().statusPort), 0x00);
    EXPECT_EQ(machine.readPort(GetParam().statusPort), 0x01);
    // Makes sure that no earlier step ended the run, so the fault below belongs to the read of the
    // other segment.
    EXPECT_TRUE(machine.running());
    machine.readFar(GetParam().otherSegment, 0);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
}

// Needs a machine of its own, since the test above ends its run with a fault and a port read after
// that would prove nothing.
TEST_P(VideoMode, TheOtherAdaptersStatusPortIsNotServed) {
    Machine machine;
    machine.setVideoMode(GetParam().mode);
    machine.readPort(GetParam().otherPort);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    // Both a bad address and a bad port end as RunEnd::fault; the reason's text tells them apart.
    EXPECT_NE(machine.faultReason().find("port"), std::string::npos) << machine.faultReason();
}

// Mode 7 is the monochrome text mode, with memory at B000h and the status port at 3BAh. The colour
// text modes 1, 2 and 3 use B800h and 3DAh, and mode 1 has 40 columns.
INSTANTIATE_TEST_SUITE_P(Modes, VideoMode,
                         ::testing::Values(ModeCase{3, 0xB800, 0xB000, 0x3DA, 0x3BA, 80},
                                           ModeCase{2, 0xB800, 0xB000, 0x3DA, 0x3BA, 80},
                                           ModeCase{7, 0xB000, 0xB800, 0x3BA, 0x3DA, 80},
                                           ModeCase{1, 0xB800, 0xB000, 0x3DA, 0x3BA, 40}),
                         [](const auto& info) { return "Mode" + hexDigits(info.param.mode, 2); });

TEST(StatusPort, BitZeroAlternatesFromZero) {
    Machine machine;
    std::vector<uint8_t> values;
    for (int read = 0; read < 4; ++read)
        values.push_back(machine.readPort(0x3DA));
    EXPECT_EQ(values, (std::vector<uint8_t>{0, 1, 0, 1}));
    // The trace folds a call into the line before it when both read the same. Values that
    // alternate never match their neighbour, so four reads give four lines.
    EXPECT_EQ(machine.trace(),
              (std::vector<std::string>{"port 3DA -> 00", "port 3DA -> 01", "port 3DA -> 00", "port 3DA -> 01"}));
}

// The counts say how many reads in a row see bit 0 set and how many see it clear, and the flag
// says which stretch comes first. A fresh machine is used for each timing so that every sequence
// starts at its first read.
TEST(StatusPort, FollowsTheRetraceTimingItIsGiven) {
    struct Case {
        Machine::RetraceTiming timing;
        std::vector<uint8_t> reads;
    };
    // With 3 in retrace and 2 in display, starting in retrace, the reads go 1,1,1,0,0 and repeat.
    // With 2 and 3, starting in display, they go 0,0,0,1,1. Counts of zero act as one each, so the
    // bit still alternates and a program waiting for either state gets on.
    for (const Case& example : std::vector<Case>{{{1, 1, true}, {1, 0, 1, 0}},
                                                 {{3, 2, true}, {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1}},
                                                 {{2, 3, false}, {0, 0, 0, 1, 1, 0, 0, 0, 1}},
                                                 {{0, 0, true}, {1, 0, 1}}}) {
        Machine machine;
        machine.setRetraceTiming(example.timing);
        std::vector<uint8_t> values;
        for (size_t read = 0; read < example.reads.size(); ++read)
            values.push_back(machine.readPort(0x3DA));
        EXPECT_EQ(values, example.reads) << example.timing.retraceReads << " in retrace, "
                                         << example.timing.displayReads
                                         << " in display, starting in retrace: " << example.timing.startsInRetrace;
    }
}

TEST(StatusPort, AnyOtherPortIsAFault) {
    Machine machine;
    machine.readPort(0x60);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
}

// ---- Memory map.

struct AddressCase {
    uint16_t segment;
    uint16_t offset;
    // Whether the address belongs to the machine's memory map; if not, touching it must end the
    // run.
    bool served;
};

class MemoryMap : public ::testing::TestWithParam<AddressCase> {};

// Writes a word and reads its low byte back. An address outside the map must fault on the write
// already and name itself as segment:offset, so that a stray pointer can be found from the
// message.
TEST_P(MemoryMap, ServesTheProgramTheEnvironmentAndVideoMemoryOnly) {
    Machine machine;
    machine.writeFarWord(GetParam().segment, GetParam().offset, 0x5AA5);
    if (!GetParam().served) {
        EXPECT_EQ(machine.runEnd(), RunEnd::fault);
        EXPECT_NE(
            machine.faultReason().find("at " + bareHexWord(GetParam().segment) + ":" + bareHexWord(GetParam().offset)),
            std::string::npos)
            << machine.faultReason();
        // The run is over after the fault, so reading the address back would say nothing.
        return;
    }
    // The word 5AA5h is stored low byte first, so the byte at the offset itself is A5h.
    EXPECT_EQ(machine.readFar(GetParam().segment, GetParam().offset), 0xA5);
    EXPECT_TRUE(machine.running()) << machine.faultReason();
}

// Most rows sit on an edge. The environment ends after 1000h bytes, so 0E00:0FFE holds its last
// word and 0E00:1000 is out; colour video memory likewise ends after 8000h bytes. 9FFF:000E is
// linear address 9FFFEh, the last word below A0000h, where conventional memory stops. B000h is
// refused because the machine starts in a colour mode.
INSTANTIATE_TEST_SUITE_P(Addresses, MemoryMap,
                         ::testing::Values(AddressCase{programSegmentNumber, 0x0000, true},
                                           AddressCase{programSegmentNumber, 0xFFFE, true},
                                           AddressCase{programSegmentNumber - 1, 0x0000, false},
                                           AddressCase{programSegmentNumber + 0x1000, 0x0000, true},
                                           AddressCase{0x0E00, 0x0000, true}, AddressCase{0x0E00, 0x0FFE, true},
                                           AddressCase{0x0E00, 0x1000, false}, AddressCase{0xB800, 0x0000, true},
                                           AddressCase{0xB800, 0x7FFE, true}, AddressCase{0xB800, 0x8000, false},
                                           AddressCase{0x2000, 0x0000, true}, AddressCase{0x9FFF, 0x000E, true},
                                           AddressCase{0xA000, 0x0000, false}, AddressCase{0xB000, 0x0000, false}),
                         [](const auto& info) {
                             return "At" + hexDigits(info.param.segment, 4) + "_" + hexDigits(info.param.offset, 4);
                         });

TEST(MemoryMap, ProgramMemoryIsTheProgramSegment) {
    Machine machine;
    machine.writeFarWord(programSegmentNumber, 0x1234, 0xBEEF);
    // BEEFh is stored low byte first, so EFh comes at 1234h and BEh after it.
    EXPECT_EQ(machine.programMemory()[0x1234], 0xEF);
    EXPECT_EQ(machine.programMemory()[0x1235], 0xBE);
    // The same bytes by another segment:offset pair.
    EXPECT_EQ(machine.readFar(programSegmentNumber + 0x123, 0x0004), 0xEF);
}

// ---- Keyboard and clock.

constexpr Keystroke escape{0x1B, 0x01};
// The fields are the character and then the scan code. The trace prints them the other way round,
// as the BIOS returns them in AX, so this key appears as 1E61.
constexpr Keystroke letterA{'a', 0x1E};

// Two checks in a row must report the same key, and the reads then take the keys in script order.
// The two equal checks fold into one trace line marked x2, while the two reads return different
// keys and stay apart.
TEST(KeyScript, CheckReportsTheKeyWithoutTakingIt) {
    Machine machine;
    // Each entry is a keystroke and the tick from which it can be seen; 0 makes it available from
    // the start.
    machine.setKeys({{escape, 0}, {letterA, 0}});
    EXPECT_EQ(machine.checkKey()->scanCode, 0x01);
    EXPECT_EQ(machine.checkKey()->scanCode, 0x01);
    EXPECT_EQ(machine.readKey()->scanCode, 0x01);
    EXPECT_EQ(machine.readKey()->character, 'a');
    EXPECT_EQ(machine.trace(),
              (std::vector<std::string>{"16.01 check -> 011B x2", "16.00 key -> 011B", "16.00 key -> 1E61"}));
}

TEST(KeyScript, AKeyIsNotSeenBeforeItsDueTick) {
    Machine machine;
    machine.setKeys({{escape, 5}});
    int emptyChecks = 0;
    // An empty check moves the clock on by one part in pollsPerTick, so this loop ends although
    // nothing else advances time. At 16 polls a tick, a key due at tick 5 is found after 80 empty
    // checks.
    while (!machine.checkKey())
        ++emptyChecks;
    EXPECT_EQ(emptyChecks, 5 * static_cast<int>(pollsPerTick));
    EXPECT_EQ(machine.currentTick(), 5u);
    EXPECT_TRUE(machine.running());
}

TEST(KeyScript, ReadingWaitsForTheKeyByMovingTheClockToItsDueTick) {
    Machine machine;
    // The due ticks run backwards on purpose. Keys are served in script order, so the one due at
    // 40 waits behind the one due at 100.
    machine.setKeys({{escape, 100}, {letterA, 40}});
    EXPECT_EQ(machine.readTickCount(), 0u);
    EXPECT_EQ(machine.readKey()->scanCode, 0x01);
    // The read went straight to tick 100 instead of polling its way there, so waiting for a
    // far-off key costs one call.
    EXPECT_EQ(machine.currentTick(), 100u);
    // A key due earlier than the clock is there at once; the clock does not go back.
    EXPECT_EQ(machine.readKey()->character, 'a');
    EXPECT_EQ(machine.readTickCount(), 100u);
}

TEST(KeyScript, ReadingPastTheScriptEndsTheRun) {
    Machine machine;
    machine.setKeys({{escape, 0}});
    ASSERT_TRUE(machine.readKey());
    // With no key left to wait for, a read could never return, so it ends the run and gives an
    // empty result. That is the normal end of a script, keysSpent, and not a fault.
    EXPECT_FALSE(machine.readKey());
    EXPECT_EQ(machine.runEnd(), RunEnd::keysSpent);
    EXPECT_EQ(machine.trace().back(), "16.00 key -> end of input");
}

TEST(KeyScript, CheckingEndsTheRunOnceTheClockReachesTheEndTick) {
    Machine machine;
    // The second argument is the end tick: how long the program may go on checking after its keys
    // are used up.
    machine.setKeys({{escape, 0}}, 3);
    ASSERT_TRUE(machine.readKey());
    int emptyChecks = 0;
    // The running() test is what stops this loop, since no further key comes. At 16 polls a tick,
    // 48 checks return empty with the run still going; the next one, made at tick 3, ends it and
    // is not counted.
    while (!machine.checkKey() && machine.running())
        ++emptyChecks;
    EXPECT_EQ(emptyChecks, 3 * static_cast<int>(pollsPerTick));
    EXPECT_EQ(machine.runEnd(), RunEnd::keysSpent);
}

TEST(KeyScript, TheEndTickDefaultsToTheLastKeysDueTick) {
    Machine machine;
    machine.setKeys({{escape, 2}});
    // Reading moves the clock to the key's due tick, 2, which is also the end tick when none is
    // given. The very next check therefore ends the run.
    ASSERT_TRUE(machine.readKey());
    EXPECT_FALSE(machine.checkKey());
    EXPECT_EQ(machine.runEnd(), RunEnd::keysSpent);
}

TEST(KeyScript, NothingIsServedOnceTheRunHasEnded) {
    Machine machine;
    machine.setCursor(3, 3);
    // No keys were set, so this read ends the run at once; the calls after it are made on a
    // finished machine.
    EXPECT_FALSE(machine.readKey());
    // Taken after the read, whose own line belongs in the trace. What follows must add none.
    size_t traceLength = machine.trace().size();
    machine.setCursor(9, 9);
    machine.writeCharacter('x', 0x1F, 1);
    // The finished machine ignores calls instead of throwing or crashing: the cursor keeps its
    // last served position and the cell there stays blank.
    EXPECT_EQ(machine.cursor().row, 3);
    EXPECT_EQ(machine.cellCharacter(3, 3), ' ');
    EXPECT_EQ(machine.trace().size(), traceLength);
}

TEST(Clock, EachReadMovesTimeOnBySixteenthOfATick) {
    Machine machine;
    std::vector<uint32_t> ticks;
    // Makes 33 reads at 16 a tick. A read returns the count before moving time on, so reads 0 to
    // 15 give 0, read 16 gives 1 and read 32, the last, gives 2.
    for (uint32_t read = 0; read < 2 * pollsPerTick + 1; ++read)
        ticks.push_back(machine.readTickCount());
    EXPECT_EQ(ticks.front(), 0u);
    EXPECT_EQ(ticks[pollsPerTick - 1], 0u);
    EXPECT_EQ(ticks[pollsPerTick], 1u);
    EXPECT_EQ(ticks.back(), 2u);
    // The 16 equal answers share one line, which keeps the trace short for a program that polls
    // the clock.
    EXPECT_EQ(machine.trace().front(), "1A.00 ticks -> 00000000 x16");
}

struct StartTickCase {
    uint32_t start;
    uint32_t next;
};

class ClockStart : public ::testing::TestWithParam<StartTickCase> {};

// The first read and the 15 in the loop use up one whole tick, so the read after them is the first
// to show the next count.
TEST_P(ClockStart, TheCountCarriesIntoTheHighWordAndWrapsAtMidnight) {
    Machine machine;
    machine.script().setStartTick(GetParam().start);
    EXPECT_EQ(machine.readTickCount(), GetParam().start);
    for (uint32_t read = 1; read < pollsPerTick; ++read)
        machine.readTickCount();
    EXPECT_EQ(machine.readTickCount(), GetParam().next);
}

// The first start carries from the low word into the high one, which would go wrong if the two
// halves were counted apart. The second, 1800AFh or 1,573,039, is the last tick of the BIOS day,
// and the count after it is 0.
INSTANTIATE_TEST_SUITE_P(Starts, ClockStart,
                         ::testing::Values(StartTickCase{0x0000FFFF, 0x00010000}, StartTickCase{0x001800AF, 0}),
                         [](const auto& info) { return "From" + hexDigits(info.param.start, 8); });

TEST(Clock, ReadingOnAndOnAfterTheScriptWithoutAKeyCheckIsAFault) {
    Machine machine;
    // Reading the clock does not end a run by itself, even with the script used up, so a program
    // that polls nothing else needs this limit. The fault comes when the limit is passed and not
    // when it is reached: at tick 3 for a limit of 2.
    machine.script().setIdleLimit(2);
    while (machine.running())
        machine.readTickCount();
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_EQ(machine.currentTick(), 3u);
}

// The watcher hears of the keyboard calls and the scrolls, clears among them, and of nothing else;
// one that ends the run keeps the call from being served.
TEST(KeyboardOrScrollWatcher, HearsOfKeyboardCallsAndScrollsBeforeTheyAreServed) {
    Machine machine;
    machine.setKeys({ScriptedKey{Keystroke{'a', 0x1E}, 0}});
    std::vector<CallKind> heard;
    // The callback gets the machine as well as the kind of call, so it can end the run from inside
    // the call it hears about.
    machine.onKeyboardOrScroll = [&heard](Machine& watched, CallKind kind) {
        heard.push_back(kind);
        // The fourth call heard is the scrollDown below. The cursor and character calls in between
        // are not reported, so they do not bring this forward.
        if (heard.size() == 4)
            watched.fail("watched enough");
    };
    // A count of zero blanks the window, and the watcher hears of it as windowClear and not as
    // scroll.
    machine.scrollUp(ScrollRequest{0, 0x1F, 1, 0, 23, 79});
    machine.setCursor(2, 0);
    // Puts an 'x' at 2,0 as a marker: the upward scroll takes it to row 1, and a served downward
    // scroll would bring it back to row 2.
    machine.writeCharacter('x', 0x1F, 1);
    machine.scrollUp(ScrollRequest{1, 0x1F, 1, 0, 23, 79});
    EXPECT_TRUE(machine.checkKey().has_value());
    machine.scrollDown(ScrollRequest{1, 0x1F, 1, 0, 23, 79});
    EXPECT_EQ(heard,
              (std::vector<CallKind>{CallKind::windowClear, CallKind::scroll, CallKind::keyboard, CallKind::scroll}));
    EXPECT_EQ(machine.faultReason(), "watched enough");
    EXPECT_EQ(machine.screenRow(1).substr(0, 1), "x");  // moved up by the first scroll, not back down
}

// Each round makes exactly the three calls allowed and then touches the keyboard, by a check in
// the first round and a read in the second. If either failed to restart the count, the next cursor
// call would go over the limit.
TEST(CallsWithoutKeyboard, AKeyCheckOrReadStartsTheCountAgainAndTheLimitEndsTheRun) {
    Machine machine;
    machine.setKeys({ScriptedKey{Keystroke{'a', 0x1E}, 0}, ScriptedKey{Keystroke{'b', 0x30}, 0}});
    machine.setCallsWithoutKeyboardLimit(3);
    for (int round = 0; round < 2; ++round) {
        for (int call = 0; call < 3; ++call)
            machine.setCursor(1, 1);
        // The check leaves the key in place, so the read in the second round gets the 'a' that the
        // check reported.
        EXPECT_TRUE(round == 0 ? machine.checkKey().has_value() : machine.readKey().has_value());
    }
    size_t traceLength = machine.trace().size();
    // The first three calls are within the limit and are served; the fourth ends the run.
    for (int call = 0; call < 4; ++call)
        machine.setCursor(2, 2);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_EQ(machine.faultReason(),
              "the program made more than 3 service calls without reading or checking the keyboard");
    EXPECT_EQ(machine.trace().back(), "fault: " + machine.faultReason());
    EXPECT_EQ(machine.trace().size(), traceLength + 2);  // the three served calls as one line, then the fault
}

// A source of keys and time other than the script, as the terminal supplies one.
class OneKeySource : public InputSource {
public:
    KeyPoll checkKey() override { return KeyPoll{KeyState::available, letterA}; }
    // The old value of taken decides: the first read finds 0 and hands over the key, later ones
    // report the end of input. A check does not touch the counter.
    KeyPoll readKey() override { return KeyPoll{taken++ ? KeyState::inputEnded : KeyState::available, letterA}; }
    // A fixed count that the script's clock would not show at the start, so the answer reveals
    // which source was asked.
    std::optional<uint32_t> readTickCount() override { return 0x123456; }
    int taken = 0;
};

TEST(InputSources, TheMachineTakesKeysAndTimeFromTheSourceItIsGiven) {
    Machine machine;
    machine.setKeys({{escape, 0}});
    OneKeySource source;
    // The source is handed over by address and not copied, so it has to outlive its use by the
    // machine; here the machine goes back to the script before the test ends.
    machine.setInputSource(&source);
    EXPECT_EQ(machine.readTickCount(), 0x123456u);
    EXPECT_EQ(machine.checkKey()->character, 'a');
    EXPECT_EQ(machine.readKey()->character, 'a');
    // Null selects the built-in script again. Its position was not disturbed by the other source,
    // so the escape key is still waiting.
    machine.setInputSource(nullptr);
    EXPECT_EQ(machine.readKey()->scanCode, 0x01);  // the script again
}

// ---- DOS string output.

TEST(StringOutput, GoesToStandardOutputAndThroughTheTeletype) {
    Machine machine;
    // The '$' ends the string for DOS function 09h and is not printed itself, and the text behind
    // it must not appear anywhere.
    putText(machine, programSegmentNumber, 0x200, "\x07Hi\r\nthere\ta$ignored");
    machine.writeString(programSegmentNumber, 0x200);
    // Standard output gets the bytes as they are, control codes included, while the screen shows
    // their effect: the bell leaves no mark, CR and LF start row 1, and the tab becomes spaces.
    EXPECT_EQ(text(machine.standardOutput()), "\x07Hi\r\nthere\ta");
    EXPECT_EQ(machine.screenRow(0).substr(0, 3), "Hi ");
    EXPECT_EQ(machine.screenRow(1).substr(0, 10), "there   a ");  // the tab runs to column 8
    EXPECT_EQ(machine.cursor().row, 1);
    EXPECT_EQ(machine.cursor().column, 9);
    EXPECT_EQ(machine.trace(), (std::vector<std::string>{"21.09 \"\\x07Hi\\x0D\\x0Athere\\x09a\""}));
}

TEST(StringOutput, TextWithoutADollarSignIsAFault) {
    Machine machine;
    // Fills the program's segment with a letter so that the search for '$' cannot find one by
    // chance. The output must then stay empty: nothing is printed before the end of the string is
    // known.
    machine.programMemory().fill('x');
    machine.writeString(programSegmentNumber, 0);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_TRUE(machine.standardOutput().empty());
}

// A program that prints for ever cannot fill the host's memory with the copy; a face that keeps no
// copy still shows the text.
TEST(StringOutput, TheCopyKeptIsCappedAndCanBeLeftOut) {
    for (bool kept : {true, false}) {
        Machine machine;
        machine.setRecordsKept(kept);
        putText(machine, programSegmentNumber, 0x200, std::string(1000, 'x') + "$");
        // Runs one round more than the limit holds in whole thousands, so the text printed is
        // longer than what may be kept, whether or not the limit divides by 1000.
        for (size_t round = 0; round <= Machine::standardOutputKept / 1000; ++round)
            machine.writeString(programSegmentNumber, 0x200);
        EXPECT_EQ(machine.standardOutput().size(), kept ? Machine::standardOutputKept : 0u);
        // Checked with and without a copy, since leaving out the record must not change what is
        // shown.
        EXPECT_EQ(machine.screenRow(23).substr(0, 3), "xxx");
    }
}

// ---- Memory resize and EXEC.

struct ResizeCase {
    uint16_t segment;
    // The new size in units of 16 bytes; 0187h paragraphs are 1870h bytes.
    uint16_t paragraphs;
    DosError error;
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, ChangesTheProgramsOwnBlockOnly) {
    Machine machine;
    DosResult result = machine.resizeMemory(GetParam().segment, GetParam().paragraphs);
    EXPECT_EQ(result.error, GetParam().error);
    // A refused resize must leave the block as it was. Each case has a new machine, whose program
    // still owns the largest block.
    EXPECT_EQ(machine.memoryBlockParagraphs(), result.ok() ? GetParam().paragraphs : largestProgramBlock);
}

// The largest size is accepted and one paragraph more is refused for lack of memory. Segment 2000h
// can be read and written, yet it is not the start of the program's block, so it gets the other
// error.
INSTANTIATE_TEST_SUITE_P(Cases, Resize,
                         ::testing::Values(ResizeCase{programSegmentNumber, 0x0187, DosError::none},
                                           ResizeCase{programSegmentNumber, largestProgramBlock, DosError::none},
                                           ResizeCase{programSegmentNumber, largestProgramBlock + 1,
                                                      DosError::insufficientMemory},
                                           ResizeCase{0x2000, 0x0187, DosError::invalidMemoryBlock}),
                         [](const auto& info) {
                             return "Block" + hexDigits(info.param.segment, 4) + "To" +
                                    hexDigits(info.param.paragraphs, 4);
                         });

// Lays out in program memory what a program prepares before it calls EXEC. The block is left at
// its full size, so a test that wants the command to run has to shrink it first.
class Exec : public ::testing::Test {
protected:
    static constexpr uint16_t blockOffset = 0x0200;
    static constexpr uint16_t tailOffset = 0x0300;
    static constexpr uint16_t interpreterPathOffset = 8;  // behind "COMSPEC=" in the default environment

    void SetUp() override {
        // The EXEC parameter block as seven words: the environment segment, where 0 means the
        // parent's own, and then three far pointers with offset before segment, to the command
        // tail and to the two file control blocks at 5Ch and 6Ch.
        const uint16_t block[7] = {0,    tailOffset,          programSegmentNumber, 0x5C, programSegmentNumber,
                                   0x6C, programSegmentNumber};
        for (uint16_t word = 0; word < 7; ++word)
            machine.writeFarWord(programSegmentNumber, static_cast<uint16_t>(blockOffset + 2 * word), block[word]);
        // A command tail starts with its length and ends with a carriage return that the length
        // leaves out: "/C dir a:" has 9 characters, hence 09h.
        putText(machine, programSegmentNumber, tailOffset, "\x09/C dir a:\r");
        // Gives the program the largest block and an image that ends at 5000h. That end is the
        // lower bound for shrinking the block.
        machine.setProgramBlock(largestProgramBlock, 0x5000);
    }

    DosResult execute() {
        return machine.execute(environmentSegmentNumber, interpreterPathOffset, programSegmentNumber, blockOffset);
    }

    // googletest builds a new fixture for every test, so no test sees another's block size,
    // records or trace.
    Machine machine;
};

TEST_F(Exec, RecordsThePathTheTailAndTheBlockThenRunsTheStandIn) {
    // 0500h paragraphs are 5000h bytes, exactly the end of the image and so the tightest size that
    // still holds the program.
    ASSERT_TRUE(machine.resizeMemory(programSegmentNumber, 0x0500).ok());
    machine.onExec = [](Machine& pc, const ExecRecord& exec) {
        // commandText gives the tail without its length byte and carriage return, so the screen
        // row can be compared with the plain command.
        for (char character : exec.commandText())
            pc.teletype(static_cast<uint8_t>(character));
    };
    EXPECT_TRUE(execute().ok());
    ASSERT_EQ(machine.execs().size(), 1u);
    const ExecRecord& exec = machine.execs().front();
    EXPECT_EQ(exec.programPath, "C:\\COMMAND.COM");
    // The record keeps the tail as it lay in memory, length byte and carriage return included.
    EXPECT_EQ(exec.commandTail, (std::vector<uint8_t>{9, '/', 'C', ' ', 'd', 'i', 'r', ' ', 'a', ':', '\r'}));
    EXPECT_EQ(exec.parameterBlock, (std::array<uint16_t, 7>{0, tailOffset, programSegmentNumber, 0x5C,
                                                            programSegmentNumber, 0x6C, programSegmentNumber}));
    EXPECT_EQ(machine.screenRow(0).substr(0, 9), "/C dir a:");
    // The stand-in's own calls are the command's, not the program's.
    EXPECT_EQ(machine.trace().back(), "21.4B exec \"C:\\\\COMMAND.COM\" tail \"/C dir a:\" env 0000 -> ran");
}

TEST_F(Exec, TheRecordsKeptAreCappedAndTheCommandRunsWithoutThem) {
    ASSERT_TRUE(machine.resizeMemory(programSegmentNumber, 0x0500).ok());
    size_t ran = 0;
    // Adds 1 when the command text is right, so the total shows both how often the handler ran and
    // that it got a complete record even when none was kept.
    machine.onExec = [&ran](Machine&, const ExecRecord& exec) { ran += exec.commandText() == "/C dir a:"; };
    // Runs one command more than can be kept. With the run after records are turned off, that
    // makes execsKept + 2 runs against execsKept records.
    for (size_t round = 0; round <= Machine::execsKept; ++round)
        execute();
    EXPECT_EQ(machine.execs().size(), Machine::execsKept);
    machine.setRecordsKept(false);
    execute();
    EXPECT_EQ(machine.execs().size(), Machine::execsKept);
    EXPECT_EQ(ran, Machine::execsKept + 2);
}

TEST_F(Exec, WithoutMemoryGivenBackNothingRuns) {
    bool ran = false;
    machine.onExec = [&ran](Machine&, const ExecRecord&) { ran = true; };
    // The program still holds all the memory, so there is no room for the command. This is an
    // ordinary DOS error returned to the caller, and the run goes on, unlike the fault when the
    // block is cut too small.
    EXPECT_EQ(execute().error, DosError::insufficientMemory);
    EXPECT_TRUE(machine.execs().empty());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(machine.running());
}

TEST_F(Exec, ABlockCutBelowTheLoadedImageIsAFault) {
    ASSERT_TRUE(machine.resizeMemory(programSegmentNumber, 0x0400).ok());  // 4000h bytes; the image ends at 5000h
    execute();
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_TRUE(machine.execs().empty());
}

// ---- Exit and the trace.

TEST(Exit, FunctionFourChEndsTheRunWithItsCode) {
    Machine machine;
    machine.exit(3);
    EXPECT_EQ(machine.runEnd(), RunEnd::exited);
    EXPECT_EQ(machine.exitCode(), 3);
    // The exit code is traced as two hex digits.
    EXPECT_EQ(machine.trace().back(), "21.4C exit 03");
}

TEST(Exit, InterruptTwentyEndsTheRunWithZero) {
    Machine machine;
    machine.terminate();
    EXPECT_EQ(machine.runEnd(), RunEnd::exited);
    // INT 20h has no way to pass a code, so the run reports 0.
    EXPECT_EQ(machine.exitCode(), 0);
    EXPECT_EQ(machine.trace().back(), "20 exit");
}

// Makes 24 service calls that the trace tests count on: five at the start, eight empty checks each
// followed by a clock read, the check that finds the key, the key read and the port read. Changing
// a call here changes the expected trace and counts below.
void driveSomeCalls(Machine& machine) {
    machine.setKeys({{letterA, 1}});
    machine.readVideoMode();
    machine.scrollDown(ScrollRequest{0, 0x1F, 1, 0, 23, 79});
    machine.setCursor(1, 2);
    machine.writeCharacter('A', 0x1F, 3);
    machine.teletype('b');
    // The empty check and the clock read each move time on by a sixteenth of a tick, so eight
    // rounds reach tick 1, where the key is due.
    while (!machine.checkKey())
        machine.readTickCount();
    machine.readKey();
    machine.readPort(0x3DA);
}

TEST(Trace, TwoRunsOfTheSameCallsGiveTheSameTrace) {
    Machine first;
    Machine second;
    driveSomeCalls(first);
    driveSomeCalls(second);
    EXPECT_EQ(first.trace(), second.trace());
    // No two neighbouring calls read the same, so nothing is folded and the list has one line for
    // each of the 24 calls.
    EXPECT_EQ(first.trace(), (std::vector<std::string>{
                                 "10.0F mode -> 03",
                                 "10.07 down 0 attr 1F 1,0-23,79",
                                 "10.02 cursor 1,2",
                                 "10.09 char 41 attr 1F x3",
                                 "10.0E tty 62",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 // check and clock alternate until the key is due at tick 1
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> none",
                                 "1A.00 ticks -> 00000000",
                                 "16.01 check -> 1E61",
                                 "16.00 key -> 1E61",
                                 "port 3DA -> 00",
                             }));
}

struct TraceModeCase {
    const char* name;
    TraceMode mode;
    size_t lines;
    CallCounts counts;  // calls, keyboard calls, window clears, most clears without a keyboard call
};

class TraceModes : public ::testing::TestWithParam<TraceModeCase> {};

// Runs the same calls in each mode. Counting has to give the same figures as tracing, so that a
// long run can be measured without storing its lines.
TEST_P(TraceModes, TheCountingModeCountsAsTheLinesModeDoesWithoutALine) {
    Machine machine;
    machine.setTraceMode(GetParam().mode);
    driveSomeCalls(machine);
    EXPECT_EQ(machine.trace().size(), GetParam().lines);
    const CallCounts& counts = machine.callCounts();
    const CallCounts& expected = GetParam().counts;
    EXPECT_EQ(counts.calls, expected.calls);
    EXPECT_EQ(counts.keyboardCalls, expected.keyboardCalls);
    EXPECT_EQ(counts.windowClears, expected.windowClears);
    EXPECT_EQ(counts.mostClearsWithoutKeyboard, expected.mostClearsWithoutKeyboard);
}

// The 10 keyboard calls are eight empty checks, the successful one and the read. The single window
// clear is the scroll with count 0. With tracing off, the counts stay at zero as well.
INSTANTIATE_TEST_SUITE_P(Modes, TraceModes,
                         ::testing::Values(TraceModeCase{"Lines", TraceMode::lines, 24, {24, 10, 1, 1}},
                                           TraceModeCase{"Counts", TraceMode::counts, 0, {24, 10, 1, 1}},
                                           TraceModeCase{"Off", TraceMode::off, 0, {0, 0, 0, 0}}),
                         [](const ::testing::TestParamInfo<TraceModeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Trace, AKeyboardCallStartsTheCountOfWindowClearsAgain) {
    Machine machine;
    machine.setTraceMode(TraceMode::counts);
    machine.setKeys({{letterA, 0}});
    const ScrollRequest clear{0, 0x1F, 1, 0, 23, 79};
    const ScrollRequest oneLine{1, 0x1F, 1, 0, 23, 79};
    machine.scrollDown(clear);
    // It neither counts as a clear nor breaks the series, so the clears on both sides of it make
    // two in a row.
    machine.scrollUp(oneLine);  // moves the window's rows: no clear
    machine.scrollUp(clear);
    // Ends the series at two; the clear after it starts a new one. That gives three clears in all,
    // with two as the longest series.
    machine.checkKey();
    machine.scrollDown(clear);
    EXPECT_EQ(machine.callCounts().windowClears, 3u);
    EXPECT_EQ(machine.callCounts().mostClearsWithoutKeyboard, 2u);
}

TEST(Trace, AProgramThatNeverStopsCallingEndsAsAFault) {
    Machine machine;
    machine.setServiceCallLimit(100);
    // Relies on the limit to stop, since the loop makes the same harmless call for ever. All
    // hundred allowed calls are served and fold into one line before the fault.
    while (machine.running())
        machine.setCursor(0, 0);
    EXPECT_EQ(machine.runEnd(), RunEnd::fault);
    EXPECT_EQ(machine.trace().front(), "10.02 cursor 0,0 x100");
}

}  // namespace
}  // namespace lectern::pc
