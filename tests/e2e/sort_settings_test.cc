// The sort settings change the speed and the memory only: every setting,
// down to runs of one occurrence merged two at a time in many passes, gives
// the same console and the same document base, and leaves no run file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace docbase_e2e {
namespace {

using docbase_test::TempDir;
using docbase_test::WriteFile;

// Texts whose words sort in every way that matters: letter case twins, a
// word that names a key and one that names a page, words met on many pages.
void Collection(const std::string& txt_in) {
  MakeTexts(txt_in, 4, 30, 60);
  WriteFile(txt_in + "/twins.txt",
            "Apple apple APPLE hello! hello id00000003 page_0002.htm w5 W5\n"
            "\"quoted\" words, and w7 w7 w7\n");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(SortSettingsTest, EverySettingGivesTheSameRun) {
  TempDir plain;
  Collection(plain.File("txt_in"));
  RunResult base = RunToEnd(Unattended(plain.path()));
  ASSERT_EQ(base.status, 0) << base.out << base.err;
  const auto pages = MaskedDocumentBase(plain.File("htm_out"));

  struct Case {
    const char* run_records;
    const char* merge_width;
  };
  for (const Case& c : {Case{"1", "2"}, Case{"3", "2"}, Case{"7", "3"}, Case{"50", "1000"},
                        Case{"100000000", "2"}}) {
    SCOPED_TRACE(std::string(c.run_records) + " / " + c.merge_width);
    TempDir dir;
    Collection(dir.File("txt_in"));
    std::vector<std::string> args = Unattended(dir.path());
    args.insert(args.end(), {"--sort-chunk-lines", c.run_records, "--sort-merge-width",
                             c.merge_width});
    RunResult r = RunToEnd(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Replaced(r.out, dir.path(), plain.path()), base.out);
    EXPECT_EQ(Differences(pages, MaskedDocumentBase(dir.File("htm_out"))), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("wrd_24")));
  }
}

#ifndef _WIN32
// Under a low open-file limit a wide merge is narrowed so far that what the
// run opens beside the last merge (the occurrence values, the pairs) still
// fits: the run completes as without the limit.
TEST(SortSettingsTest, ALowOpenFileLimitGivesTheSameRun) {
  TempDir plain;
  Collection(plain.File("txt_in"));
  RunResult base = RunToEnd(Unattended(plain.path()));
  ASSERT_EQ(base.status, 0) << base.out << base.err;

  TempDir dir;
  Collection(dir.File("txt_in"));
  // The shell lowers the limit and becomes the program.
  std::vector<std::string> args = {"-c", "ulimit -n 100 && exec \"$0\" \"$@\"", DOCBASE_EXE};
  for (const std::string& a : Unattended(dir.path())) args.push_back(a);
  args.insert(args.end(), {"--sort-chunk-lines", "10", "--sort-merge-width", "1000"});
  Running run(args, kNoInput, "/bin/sh");
  RunResult r = run.Wait();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Replaced(r.out, dir.path(), plain.path()), base.out);
  EXPECT_EQ(Differences(MaskedDocumentBase(plain.File("htm_out")),
                        MaskedDocumentBase(dir.File("htm_out"))),
            "");
}
#endif

}  // namespace
}  // namespace docbase_e2e
