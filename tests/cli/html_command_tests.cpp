// lectern html as a user runs it: one page that needs nothing beside it, refused inputs that leave no
// page behind, and an existing page kept unless --force.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/lectern_process.h"

namespace lectern::testing {
namespace {

// Runs the html command of the lectern binary in a scratch directory that each test makes for
// itself, and judges it by exit status, standard error and the files left there. The input is a
// text document or an executable that a build run in the same test made first, so those tests
// assert the build before they go on. A refused input or an existing page gives status 1, a
// misplaced option status 2.
TEST(HtmlCommandTest, WritesOnePageThatNeedsNothingBesideIt) {
    ScratchDirectory scratch;
    scratch.write("notes.txt", "Some notes\n");
    LecternRun run = scratch.lectern({"html", "notes.txt", "--title", "Notes & <more>"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    std::map<std::string, std::string> files = scratch.files();
    // files() lists the work directory alone, and the captured output lies in its parent, so the
    // two entries are notes.txt and notes.html.
    ASSERT_EQ(files.size(), 2u) << "the page beside the document, nothing else";
    const std::string page = files["notes.html"];
    // rfind from position 0 can match only at the very start, so 0 means that the page begins with
    // this text.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<title>Notes &amp; &lt;more&gt;</title>"), std::string::npos);
    for (const char* reference : {"<link", " src=", "<iframe", "@import"})
        EXPECT_EQ(page.find(reference), std::string::npos) << "the page loads nothing: " << reference;
}

TEST(HtmlCommandTest, RefusesAnotherLecternsViewerAndLeavesNoPage) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "Line one\n");
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "-o", "DOC.EXE"}).status, 0);
    // A changed byte in the viewer's code makes it another fixed part than this lectern's.
    std::string executable = scratch.read("DOC.EXE");
    size_t name = executable.find("COMSPEC=");
    ASSERT_NE(name, std::string::npos) << "the viewer's code no longer holds the name; the test needs another patch";
    // Index 6 is the last letter, so COMSPEC= becomes COMSPEX= and the file keeps its length: only
    // its contents differ.
    executable[name + 6] = 'X';
    scratch.write("OTHER.EXE", executable);
    LecternRun run = scratch.lectern({"html", "OTHER.EXE", "-o", "other.html"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("lectern: error: OTHER.EXE: its viewer is not this lectern's"), std::string::npos)
        << run.errors;
    EXPECT_EQ(scratch.files().count("other.html"), 0u);
}

TEST(HtmlCommandTest, TakesDocumentOptionsOnlyForADocument) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "Line one\n");
    ASSERT_EQ(scratch.lectern({"build", "doc.txt", "-o", "DOC.EXE"}).status, 0);
    LecternRun run = scratch.lectern({"html", "DOC.EXE", "--title", "New"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("'--title' applies to a text document"), std::string::npos) << run.errors;
    // Without -o the page takes the input's name with .html, as notes.txt gave notes.html, so a
    // page written in spite of the refusal would be DOC.html.
    EXPECT_EQ(scratch.files().count("DOC.html"), 0u);
    // The page's own options are no document options.
    LecternRun page = scratch.lectern({"html", "DOC.EXE", "-o", "page.html", "--force", "--mono"});
    EXPECT_EQ(page.status, 0) << page.errors;
    EXPECT_EQ(scratch.files().count("page.html"), 1u);
}

TEST(HtmlCommandTest, ReplacesAnExistingPageOnlyWithForce) {
    ScratchDirectory scratch;
    scratch.write("doc.txt", "Line one\n");
    scratch.write("doc.html", "mine");
    LecternRun kept = scratch.lectern({"html", "doc.txt"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.errors.find("doc.html"), std::string::npos) << kept.errors;
    EXPECT_EQ(scratch.read("doc.html"), "mine");
    ASSERT_EQ(scratch.lectern({"html", "doc.txt", "--force"}).status, 0);
    EXPECT_EQ(scratch.read("doc.html").rfind("<!DOCTYPE html>", 0), 0u);
}

}  // namespace
}  // namespace lectern::testing
