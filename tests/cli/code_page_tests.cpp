// Documents built for the DOS code pages other than 437: converted to the page, recorded in the
// image's codePage byte and given back as they were written; and an image for code page 437 that is
// the very one it always was.

#include <gtest/gtest.h>

#include "image/layout.h"
#include "image/mz_header.h"
#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

struct PageCase {
    const char* name;
    const char* codePage;
    std::string text;  // UTF-8, as written
};

void PrintTo(const PageCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class CodePage : public ::testing::TestWithParam<PageCase> {};

TEST_P(CodePage, BuildsTheTextAndExtractsItBackByteForByte) {
    const PageCase& testCase = GetParam();
    ScratchDirectory scratch;
    scratch.write("doc.txt", testCase.text);
    LecternRun build = scratch.lectern({"build", "doc.txt", "--code-page", testCase.codePage});
    ASSERT_EQ(build.status, 0) << build.errors;
    EXPECT_EQ(withoutHeaderEndOfFileNote(build.errors, scratch.read("doc.EXE")), "");
    LecternRun extracted = scratch.lectern({"extract", "doc.EXE", "--utf-8", "-o", "back.txt"});
    ASSERT_EQ(extracted.status, 0) << extracted.errors;
    EXPECT_EQ(scratch.read("back.txt"), testCase.text);
    LecternRun info = scratch.lectern({"info", "doc.EXE"});
    EXPECT_NE(info.output.find(std::string("  code page              ") + testCase.codePage + " ("), std::string::npos)
        << info.output;
    // Without the code page the text has no place in code page 437.
    EXPECT_EQ(scratch.lectern({"build", "doc.txt", "-o", "PC.EXE"}).status, 1);
}

const PageCase pageCases[] = {
    {"Russian", "866",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 "
     "\xD1\x91\xD0\xB6\xD0\xB8\xD0\xBA \xE2\x94\x80\xE2\x96\x88\n\xD0\xAF \xD1\x8F \xD0\xA9 \xD1\x89 \xE2\x84\x96 1\n"},
    {"Greek", "737",
     "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 \xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5 "
     "\xCF\x89\xCF\x82 \xCE\xA9\n\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"},
    {"Polish", "852",
     "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 \xC5\x81\xC3\xB3"
     "d\xC5\xBA\n"
     "\xC5\x9A\xC4\x86\xC5\xB9\xC5\xBB \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n"},
};

INSTANTIATE_TEST_SUITE_P(CodePages, CodePage, ::testing::ValuesIn(pageCases),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Code page 437 stays as it was: the option changes no byte, and another page changes only the
// recorded byte of an ASCII document.
TEST(CodePageTest, RecordsThePageInOneByteAndLeavesCodePage437AsItWas) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "Plain ASCII text\nand a second line\n");
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "-o", "A.EXE"}).status, 0);
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "-o", "B.EXE", "--code-page", "437"}).status, 0);
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "-o", "C.EXE", "--code-page", "866"}).status, 0);
    const std::string pc = scratch.read("A.EXE");
    const std::string cyrillic = scratch.read("C.EXE");
    EXPECT_EQ(scratch.read("B.EXE"), pc);
    ASSERT_EQ(cyrillic.size(), pc.size());
    const size_t recorded = LECTERN_IMAGE_OFFSET(codePage) - imageToFileDistance;
    EXPECT_EQ(pc[recorded], '\0');
    EXPECT_EQ(cyrillic[recorded], '\x03');
    for (size_t offset = 0; offset < pc.size(); ++offset) {
        if (offset != recorded) {
            ASSERT_EQ(pc[offset], cyrillic[offset]) << "offset " << offset;
        }
    }
}

TEST(CodePageTest, RefusesACodePageItDoesNotKnow) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "text\n");
    for (const char* page : {"855", "cp866", "65001"}) {
        LecternRun run = scratch.lectern({"build", "doc.txt", "--code-page", page});
        EXPECT_EQ(run.status, 2) << page;
        EXPECT_EQ(
            run.errors.rfind("lectern: error: option '--code-page' takes one of the DOS code pages 437, 850, 852, "
                             "866 or 737, not '" +
                                 std::string(page) + "'",
                             0),
            0u)
            << run.errors;
    }
    EXPECT_EQ(scratch.files().size(), 1u);
}

}  // namespace
}  // namespace lectern::testing
