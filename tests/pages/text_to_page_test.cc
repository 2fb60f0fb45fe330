// Tests of the text-to-page conversion: clean names, page names, the
// collision rule, the page files and the phase in a program folder.
#include "pages/text_to_page.h"
#include "services/commands.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/ascii.h"
#include "common/io.h"
#include "services/console.h"
#include "test_util.h"

namespace docbase {
namespace {

using docbase_test::ListDir;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

TEST(CleanTextName, Table) {
  struct Case {
    const char* name;
    const char* clean;
  } cases[] = {
      {"report_2.txt", "report_2.txt"},  // already clean
      {"page_1.txt", "file_page_1.txt"},
      {"Page-2.TXT", "file_Page_2.TXT"},
      {"my file-2.txt", "my_file_2.txt"},
      {"notes .txt", "notes.txt"},  // the blank before ".txt" goes
      {" lead.txt", "lead.txt"},
      {"a.b.txt", "a_b.txt"},
      {"caf\xC3\xA9.txt", "caf__.txt"},  // a two-byte letter gives two "_"
      {"f_promote.txt", "file_f_promote.txt"},
      {"F-Promote2.txt", "file_F_Promote2.txt"},
      {"page.txt", "file_page.txt"},
      {"PAGE.Txt", "file_PAGE.Txt"},
      {"page2.txt", "page2.txt"},
      {"pages.txt", "pages.txt"},
      {"a.txt.txt", "a.txt.txt"},  // the rest from the first ".txt" stays
      {"x y.TXT.t x t", "x_y.TXT.t x t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.clean, CleanTextName(c.name)) << c.name;
  }
}

TEST(PageNameOf, Table) {
  struct Case {
    const char* listed;
    const char* page;
  } cases[] = {
      {"a.txt", "a.htm"},
      {"file_Page_2.TXT", "file_Page_2.htm"},
      {"a.txt.txt", "a.htm"},
      {"my file.txt", "my file.htm"},
      {"  padded.txt", "padded.htm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.page, PageNameOf(c.listed)) << c.listed;
  }
}

TEST(DistinctTextNames, EveryTextGetsItsOwnPageName) {
  struct Case {
    std::vector<std::string> listed;  // in listing order
    std::vector<std::string> final_names;
  } cases[] = {
      {{"a.txt", "b.txt"}, {"a.txt", "b.txt"}},
      // Case twins.
      {{"A.txt", "a.txt"}, {"A.txt", "a_2.txt"}},
      // Both give the page a.htm.
      {{"a.txt", "a.txt.txt"}, {"a.txt", "a_2.txt.txt"}},
      // A number whose page name a later text has is skipped.
      {{"A.txt", "a.txt", "a_2.txt"}, {"A.txt", "a_3.txt", "a_2.txt"}},
      {{"a.TXT", "a.txt", "A.txt.txt"}, {"a.TXT", "a_2.txt", "A_3.txt.txt"}},
      // A refused rename keeps the blank; the page names still differ.
      {{"my file.txt", "my_file.txt"}, {"my file.txt", "my_file.txt"}},
      // Leftovers of refused renames still may not look like numbered pages
      // or the promotional page.
      {{"file_page_1.txt", "page_1.txt"}, {"file_page_1.txt", "file_page_1_2.txt"}},
      {{"f_promote.txt"}, {"file_f_promote.txt"}},
      {{"file_page.txt", "page.txt"}, {"file_page.txt", "file_page_2.txt"}},
      // A line break would split the page listings.
      {{"a\nb.txt", "a_b.txt"}, {"a_b_2.txt", "a_b.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.final_names, DistinctTextNames(c.listed)) << c.listed[0];
  }
}

// A program folder as the first half of the folder checks leaves it: txt_in
// with the texts, txt_wrk and htm_wrk empty.
class TextToPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.File("txt_in"));
    std::filesystem::create_directory(dir_.File("txt_wrk"));
    std::filesystem::create_directory(dir_.File("htm_wrk"));
  }

  void AddText(const std::string& name, const std::string& bytes) {
    WriteFile(dir_.File("txt_in/" + name), bytes);
    ++state_.input_files;
  }

  // Name and bytes of every entry of a folder.
  std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDir(dir_.File(folder))) {
      files[name] = ReadFile(dir_.File(folder + "/" + name));
    }
    return files;
  }

  Flow Run(const std::string& keys = "") {
    console_ = std::make_unique<ScriptedConsole>(keys);
    state_.console = console_.get();
    ScopedCwd cwd(dir_.path());
    return RunTextToPage(state_, &texts_);
  }

  // Name and bytes of every page the run named, from its store.
  std::map<std::string, std::string> Pages() {
    std::map<std::string, std::string> pages;
    BlobStore::Reader reader(texts_.lines);
    std::string lines;
    for (const TextPages::Page& page : texts_.pages) {
      EXPECT_TRUE(reader.Read(page.lines, &lines) || lines.empty()) << page.name;
      std::string bytes;
      AppendTextPageHead(page.name, &bytes);
      bytes += lines;
      AppendTextPageTail(&bytes);
      EXPECT_TRUE(pages.emplace(page.name, bytes).second) << page.name;
    }
    return pages;
  }

  // The page file the data model gives for `lines`.
  static std::string Page(const std::string& page_name,
                          const std::vector<std::string>& lines) {
    std::string page =
        "<HTML>\r\n<head>\r\n"
        "<meta http-equiv=\"content-type\"  content=\"text/HTML; charset=utf-8\">\r\n"
        "<title>\r\nhtm_wrk\\" +
        page_name + "\r\n</title>\r\n</head>\r\n<body>\r\n<pre>\r\n";
    for (const std::string& line : lines) page += line + "\r\n";
    page += "</pre>\r\n</body>\r\n</html>\r\n";
    return page;
  }

  TempDir dir_;
  RunState state_;
  std::unique_ptr<ScriptedConsole> console_;
  TextPages texts_{dir_.File("texts.bin")};
};

TEST_F(TextToPageTest, MakesPagesExactlyAndLeavesNoCopies) {
  state_.options.yes = true;
  // LF, CR LF and a lone CR all end a line; trailing blanks go, leading
  // blanks and tabs stay, nothing is escaped.
  AddText("Notes 1.txt", "  first  \r\n\tx <b> & y   \rlast\n\nend");
  AddText("page_1.txt", "");
  AddText("a.b.txt", "one\n");

  Flow flow = Run();
  EXPECT_FALSE(flow.ended);

  std::map<std::string, std::string> expected = {
      {"Notes_1.htm",
       Page("Notes_1.htm", {"  first", "\tx <b> & y", "last", "", "end"})},
      {"file_page_1.htm", Page("file_page_1.htm", {})},
      {"a_b.htm", Page("a_b.htm", {"one"})},
  };
  EXPECT_EQ(expected, Pages());
  // The pages are listed in the order a listing of their names gives.
  std::vector<std::string> order;
  for (const TextPages::Page& page : texts_.pages) order.push_back(page.name);
  EXPECT_EQ(order, (std::vector<std::string>{"a_b.htm", "file_page_1.htm", "Notes_1.htm"}));
  for (const char* folder : {"txt_wrk", "htm_wrk", "htm_in", "htm_ndx/htm_in"}) {
    EXPECT_EQ(std::vector<std::string>{}, ListDir(dir_.File(folder))) << folder;
  }

  const std::string& out = console_->output();
  EXPECT_NE(std::string::npos,
            out.find("----- dir htm_wrk -----\r\na_b.htm\r\nfile_page_1.htm\r\n"
                     "Notes_1.htm\r\n\r\n-----------------------\r\n"
                     "number of files = 3\r\n\r\n<1> continue\r\n<2> end\r\n"))
      << out;
  EXPECT_EQ("\r\n", out.substr(out.size() - 2));
}

TEST_F(TextToPageTest, EveryTextGetsOnePageWithItsOwnContentAndTxtInStays) {
  state_.options.yes = true;
  std::vector<std::string> names = {
      "A.txt",         "a.txt",    "a.txt.txt",       "my file.txt",
      "my_file.txt",   " lead.txt", "f_promote.txt",  "page.txt",
      "caf\xC3\xA9.txt", "two\nlines.txt"};
#ifdef _WIN32
  // A Windows folder keeps one of two names that differ only in letter
  // case, and no name there holds a line break.
  std::erase(names, "A.txt");
  std::erase(names, "two\nlines.txt");
#endif
  // Each text holds one line that names it (a line break in the name would
  // end the line: it shows as "|").
  auto content = [](std::string name) {
    for (char& c : name) c = c == '\n' ? '|' : c;
    return "text of " + name;
  };
  for (const std::string& name : names) AddText(name, content(name) + "\n");
  std::map<std::string, std::string> before = Snapshot("txt_in");

  Run();

  EXPECT_EQ(before, Snapshot("txt_in"));
  std::map<std::string, std::string> pages = Pages();
  ASSERT_EQ(std::size(names), pages.size());
  // Each text's line stands in exactly one page, under a page name that no
  // other page shares even when letter case is ignored.
  std::map<std::string, int> lower_names;
  for (const auto& [page, bytes] : pages) {
    std::string lower = AsciiLower(page);
    EXPECT_EQ(1, ++lower_names[lower]) << page;
    EXPECT_NE("f_promote.htm", lower);
    EXPECT_NE(0u, lower.rfind("page", 0)) << page;
  }
  for (const std::string& name : names) {
    std::string line = "\r\n" + content(name) + "\r\n</pre>";
    int found = 0;
    for (const auto& [page, bytes] : pages) found += bytes.find(line) != std::string::npos;
    EXPECT_EQ(1, found) << name;
  }
  EXPECT_TRUE(pages.count("my file.htm"));
  EXPECT_TRUE(pages.count("my_file.htm"));
  EXPECT_TRUE(pages.count("lead.htm"));
  EXPECT_TRUE(pages.count("file_f_promote.htm"));
  EXPECT_TRUE(pages.count("file_page.htm"));
  EXPECT_TRUE(pages.count("caf__.htm"));
#ifndef _WIN32
  EXPECT_TRUE(pages.count("two_lines.htm"));
#endif
}

// A byte-order mark at the very start of a text is no part of its first
// word: the page is the page of the text without it. Elsewhere the bytes
// stay, and txt_in keeps the mark.
TEST_F(TextToPageTest, AByteOrderMarkAtTheStartIsLeftOut) {
  state_.options.yes = true;
  const std::string bom = "\xEF\xBB\xBF";
  AddText("marked.txt", bom + "first word  \r\nsecond\n");
  AddText("plain.txt", "first word  \r\nsecond\n");
  AddText("mark_only.txt", bom);
  AddText("empty.txt", "");
  AddText("mark_line.txt", bom + "\r\n");
  AddText("blank_line.txt", "\r\n");
  AddText("mark_blank.txt", bom + "   \n");
  AddText("later.txt", "a\n" + bom + "b\n");
  AddText("twice.txt", bom + bom + "c");
  std::map<std::string, std::string> before = Snapshot("txt_in");

  Run();

  std::map<std::string, std::string> pages = Pages();
  EXPECT_EQ(pages["marked.htm"], Page("marked.htm", {"first word", "second"}));
  EXPECT_EQ(pages["plain.htm"], Page("plain.htm", {"first word", "second"}));
  EXPECT_EQ(pages["mark_only.htm"], Page("mark_only.htm", {}));
  EXPECT_EQ(pages["empty.htm"], Page("empty.htm", {}));
  EXPECT_EQ(pages["mark_line.htm"], Page("mark_line.htm", {""}));
  EXPECT_EQ(pages["blank_line.htm"], Page("blank_line.htm", {""}));
  EXPECT_EQ(pages["mark_blank.htm"], Page("mark_blank.htm", {""}));
  EXPECT_EQ(pages["later.htm"], Page("later.htm", {"a", bom + "b"}));
  EXPECT_EQ(pages["twice.htm"], Page("twice.htm", {bom + "c"}));
  EXPECT_EQ(before, Snapshot("txt_in"));
}

#ifndef _WIN32  // links and named pipes
// A text of txt_in that cannot be read still gets its page, empty, and a
// console line; a named pipe is never opened (that would wait forever).
TEST_F(TextToPageTest, UnreadableTextsOfTxtInGetEmptyPagesAndALine) {
  state_.options.yes = true;
  AddText("good.txt", "ok\n");
  std::filesystem::create_symlink("nowhere.txt", dir_.File("txt_in/gone.txt"));
  ASSERT_EQ(mkfifo(dir_.File("txt_in/pipe.txt").c_str(), 0644), 0);
  std::filesystem::create_directory(dir_.File("txt_in/folder.txt"));

  Run();

  std::map<std::string, std::string> expected = {{"gone.htm", Page("gone.htm", {})},
                                                 {"good.htm", Page("good.htm", {"ok"})},
                                                 {"pipe.htm", Page("pipe.htm", {})}};
  EXPECT_EQ(expected, Pages());
  for (const char* line :
       {"cannot read txt_in/gone.txt: there is no such file; its page stays empty\r\n",
        "cannot read txt_in/pipe.txt: it is not a plain file; its page stays empty\r\n"}) {
    EXPECT_NE(std::string::npos, console_->output().find(line)) << console_->output();
  }
}

#endif

TEST_F(TextToPageTest, TwoAtThePromptEndsBeforeThePageSet) {
  AddText("a.txt", "x\n");
  Flow flow = Run("2");
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(kExitDone, flow.exit_code);
  EXPECT_FALSE(docbase_test::Exists(dir_.File("htm_in")));
}

// A renaming onto a name that another text has, letter case ignored, is
// refused and said, once per pass, as the rename command says it; the text
// keeps its name. The texts' own names show in the listing of the pages.
TEST_F(TextToPageTest, ARefusedRenameIsSaidAndKeepsTheName) {
  state_.options.yes = true;
  AddText("my file.txt", "one\n");
  AddText("My_File.txt", "two\n");
  AddText("x y.txt", "three\n");
  testing::internal::CaptureStderr();
  Run();
  std::string err = testing::internal::GetCapturedStderr();
  std::string refused = "Cannot rename " + JoinPath("txt_wrk", "my file.txt") +
                        ": my_file.txt exists already.\r\n";
  EXPECT_EQ(refused + refused, err);
  std::map<std::string, std::string> pages = Pages();
  EXPECT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages.count("my file.htm"));
  EXPECT_TRUE(pages.count("My_File.htm"));
  EXPECT_TRUE(pages.count("x_y.htm"));
  EXPECT_NE(std::string::npos,
            console_->output().find("----- dir htm_wrk -----\r\nmy file.htm\r\nMy_File.htm\r\n"
                                    "x_y.htm\r\n\r\n"))
      << console_->output();
}

TEST_F(TextToPageTest, OldPagesOfHtmInAndItsSecondCopyGo) {
  state_.options.yes = true;
  AddText("a.txt", "x\n");
  std::filesystem::create_directories(dir_.File("htm_ndx/htm_in"));
  std::filesystem::create_directory(dir_.File("htm_in"));
  WriteFile(dir_.File("htm_in/old.htm"), "stale");
  WriteFile(dir_.File("htm_ndx/htm_in/old.htm"), "stale");

  Run();

  EXPECT_EQ(std::vector<std::string>{}, ListDir(dir_.File("htm_in")));
  EXPECT_EQ(std::vector<std::string>{}, ListDir(dir_.File("htm_ndx/htm_in")));
}

}  // namespace
}  // namespace docbase
