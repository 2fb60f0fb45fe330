#include "publish/publishing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/io.h"
#include "services/commands.h"
#include "services/console.h"
#include "test_util.h"

using namespace docbase;
using docbase_test::Exists;
using docbase_test::ListDir;
using docbase_test::ReadFile;
using docbase_test::ScopedCwd;
using docbase_test::TempDir;
using docbase_test::WriteFile;

namespace {

namespace fs = std::filesystem;

// A program folder as the last phase finds it after a run of two groups.
class PublishingTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("txt_in");
    WriteFile("txt_in/s_x.txt", "a text named like a search page\n");
    WriteFile("dir_02.txt", "page_01.htm\r\nPAGE_02.HTM\r\n");
    for (const char* page : {"page_01.htm", "page_02.htm", "files_list.htm", "i_1.htm",
                             "i_2.htm", "s_1.htm", "s_2.htm", "index.htm"}) {
      WriteFile(page, std::string("content of ") + page);
    }
    // The rewritten copy of s_x.txt and other working files of the run.
    WriteFile("s_x_01.htm", "rewritten copy");
    WriteFile("i_9.htm", "not a page of this run");
    WriteFile("wrd_01.txt", "list");
    WriteFile("id00000000.txt", "key file");
    WriteFile("out_null.list", "");
    for (const char* folder : {"htm_in", "htm_ndx/htm_in", "htm_wrk", "txt_wrk", "wrd_24"}) {
      fs::create_directories(folder);
      WriteFile(std::string(folder) + "/f.txt", "working copy");
    }
    fs::create_directories("htm_wrk/sub");
    fs::create_directories("htm_out");
    WriteFile("htm_out/old.htm", "from an earlier run");
    state_.console = &console_;
    state_.page_groups = 2;
  }

  // As the driver runs it: htm_out made ready before the group pages are
  // written into it, the rest published at the end.
  Flow Publish() {
    Flow flow = PrepareDocumentBase();
    if (flow.ended) return flow;
    return RunPublishing(state_);
  }

  TempDir dir_;
  ScopedCwd cwd_{dir_.path()};
  ScriptedConsole console_{"x"};
  RunState state_;
};

TEST_F(PublishingTest, PublishesExactlyTheDocumentBaseAndClearsTheWorkingFiles) {
  Flow flow = Publish();
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, 0);
  EXPECT_EQ(ListDir("htm_out"),
            (std::vector<std::string>{"files_list.htm", "i_1.htm", "i_2.htm", "index.htm",
                                      "page_01.htm", "page_02.htm", "s_1.htm", "s_2.htm"}));
  EXPECT_EQ(ReadFile("htm_out/page_02.htm"), "content of page_02.htm");
  // A folder that still holds a subfolder stays; its files go.
  EXPECT_EQ(ListDir("."), (std::vector<std::string>{"dir_01.txt", "htm_out", "htm_wrk", "txt_in"}));
  EXPECT_EQ(ListDir("htm_wrk"), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(ListDir("txt_in"), (std::vector<std::string>{"s_x.txt"}));
}

// The pages written straight into htm_out stay as written; their copies in
// the program folder go with the working files.
TEST_F(PublishingTest, PagesWrittenIntoHtmOutStayAsWritten) {
  ASSERT_FALSE(PrepareDocumentBase().ended);
  WriteFile("htm_out/page_02.htm", "rendered page_02.htm");
  WriteFile("htm_out/i_1.htm", "written i_1.htm");
  state_.published = {"i_1.htm", "page_02.htm"};
  Flow flow = RunPublishing(state_);
  EXPECT_EQ(flow.exit_code, 0);
  EXPECT_EQ(ReadFile("htm_out/page_02.htm"), "rendered page_02.htm");
  EXPECT_EQ(ReadFile("htm_out/i_1.htm"), "written i_1.htm");
  EXPECT_EQ(ReadFile("htm_out/page_01.htm"), "content of page_01.htm");
  EXPECT_EQ(ReadFile("htm_out/i_2.htm"), "content of i_2.htm");
  EXPECT_FALSE(Exists("page_02.htm"));
  EXPECT_FALSE(Exists("i_1.htm"));
}

TEST_F(PublishingTest, ResultsScreenAndItsPrompt) {
  Publish();
  const std::string want =
      "processed 100%\r\n"
      "\r\n"
      "============ INDEXING RESULTS ===========\r\n"
      "\r\n"
      "Indexing is done.\r\n"
      "\r\n"
      "view subfolder: \\htm_out\r\n"
      "view files: page*.htm, index*.htm, i_*.htm, s_*.htm\r\n"
      "You can access the index of all words by double-clicking on any word.\r\n"
      "details: http://www.example.com\r\n"
      "\r\n"
      "<...> any key to continue and end\r\n";
  EXPECT_EQ(console_.output(), want);
}

// A page that cannot be moved into htm_out (a folder there has its name;
// emptying htm_out keeps folders) ends the run before the clean-up: the
// page and those not yet published stay whole where they were made, and no
// results screen says the indexing is done.
TEST_F(PublishingTest, APageThatCannotBePublishedEndsTheRunAndIsKept) {
  fs::create_directories("htm_out/index.htm/sub");
  ClearWriteError();
  Flow flow = Publish();
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, kExitFailure);
  EXPECT_EQ(WriteError(), "cannot move index.htm to " + JoinPath("htm_out", "index.htm") +
                              ": a folder has that name");
  EXPECT_EQ(WriteErrorCause(), FailureCause::kFolder);
  EXPECT_EQ(ReadFile("index.htm"), "content of index.htm");
  EXPECT_EQ(ReadFile("s_1.htm"), "content of s_1.htm");
  EXPECT_EQ(ReadFile("htm_out/i_2.htm"), "content of i_2.htm");  // published before
  EXPECT_TRUE(Exists("wrd_01.txt"));                             // no clean-up
  EXPECT_EQ(console_.output().find("Indexing is done."), std::string::npos);
  ClearWriteError();
}

#ifdef __linux__
// The page list cannot be read (its name has become a folder): the run ends
// before any page is moved or any working file deleted.
TEST_F(PublishingTest, APageListThatCannotBeReadEndsTheRun) {
  fs::remove("dir_02.txt");
  fs::create_directory("dir_02.txt");
  ClearWriteError();
  Flow flow = Publish();
  EXPECT_TRUE(flow.ended);
  EXPECT_EQ(flow.exit_code, kExitFailure);
  EXPECT_EQ(WriteError().rfind("cannot read dir_02.txt: ", 0), 0u) << WriteError();
  EXPECT_EQ(ListDir("htm_out"), std::vector<std::string>{});
  EXPECT_EQ(ReadFile("page_01.htm"), "content of page_01.htm");
  EXPECT_TRUE(Exists("wrd_01.txt"));
  ClearWriteError();
}
#endif

TEST_F(PublishingTest, MissingHtmOutIsMadeAgain) {
  fs::remove_all("htm_out");
  Publish();
  EXPECT_EQ(ListDir("htm_out").size(), 8u);
}

}  // namespace
