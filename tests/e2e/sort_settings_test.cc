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

// Two hundred texts in a hundred groups: the values of the occurrences go to
// as many bucket files as the limit leaves room for beside the merge.
TEST(SortSettingsTest, ManyGroupsUnderALowOpenFileLimit) {
  auto make = [](const std::string& txt_in) { MakeTexts(txt_in, 200, 20, 300); };
  const std::vector<std::string> options = {"--group-size", "2", "--sort-chunk-lines", "100",
                                            "--sort-merge-width", "1000"};
  TempDir plain;
  make(plain.File("txt_in"));
  std::vector<std::string> args = Unattended(plain.path());
  args.insert(args.end(), options.begin(), options.end());
  RunResult base = RunToEnd(args);
  ASSERT_EQ(base.status, 0) << base.out << base.err;

  TempDir dir;
  make(dir.File("txt_in"));
  args = {"-c", "ulimit -n 70 && exec \"$0\" \"$@\"", DOCBASE_EXE};
  for (const std::string& a : Unattended(dir.path())) args.push_back(a);
  args.insert(args.end(), options.begin(), options.end());
  Running run(args, kNoInput, "/bin/sh");
  RunResult r = run.Wait();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(MaskedDocumentBase(plain.File("htm_out")),
                        MaskedDocumentBase(dir.File("htm_out"))),
            "");
}

// A limit too low for any run: the run ends naming the cause, with advice
// of its own (not the one about room or rights).
TEST(SortSettingsTest, TooFewOpenFilesGetAdviceOfTheirOwn) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer's runtime opens files of its own (the process maps, its
  // reports) and ends the process when it cannot, so at a limit this low
  // the run would test the runtime, not the program.
  GTEST_SKIP() << "an open-file limit of 8 leaves the sanitizer's runtime no room";
#endif
  TempDir dir;
  MakeTexts(dir.File("txt_in"), 30, 20, 300);
  std::vector<std::string> args = {"-c", "ulimit -n 8 && exec \"$0\" \"$@\"", DOCBASE_EXE};
  for (const std::string& a : Unattended(dir.path())) args.push_back(a);
  args.insert(args.end(), {"--sort-chunk-lines", "10"});
  Running run(args, kNoInput, "/bin/sh");
  RunResult r = run.Wait();
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(r.Says("Too many open files")) << r.out << r.err;
  EXPECT_TRUE(r.Says("raise the limit (ulimit -n) or give a smaller --sort-merge-width")) << r.out;
  EXPECT_FALSE(r.Says("Free some room")) << r.out;
}
#endif

// Texts that name keys (that exist, and that cannot), a word met many times
// and many groups: with the spools' budgets at one byte every spool goes to
// its file, and the run is the same.
void NamingCollection(const std::string& txt_in) {
  MakeTexts(txt_in, 11, 6, 40);
  std::string many;
  for (int i = 0; i < 300; ++i) many += i % 10 == 9 ? "zzz\n" : "zzz ";
  WriteFile(txt_in + "/many.txt", many);
  WriteFile(txt_in + "/naming.txt",
            "xid00000000 xid00000000 zid99999999 id00000002 aid00000010 bid00000010\n"
            "xid00000000 page_0003.htm id00000004 id00000040 Xid00000040 id4294967295\n");
  WriteFile(txt_in + "/other.txt", "id00000000 w3 id00000010 w3 zid99999999 xid00000040\n");
}

TEST(SortSettingsTest, SpoolsOnDiskGiveTheSameRun) {
  for (const char* size : {"2", "auto", "0"}) {
    SCOPED_TRACE(std::string("group size ") + size);
    std::vector<std::string> options = {"--group-size", size};
    if (std::string(size) == "0") options.clear();
    TempDir plain;
    NamingCollection(plain.File("txt_in"));
    std::vector<std::string> args = Unattended(plain.path());
    args.insert(args.end(), options.begin(), options.end());
    RunResult base = RunToEnd(args);
    ASSERT_EQ(base.status, 0) << base.out << base.err;

    TempDir dir;
    NamingCollection(dir.File("txt_in"));
    docbase_test::ScopedEnv budget("DOCBASE_SPOOL_BYTES", "1");
    args = Unattended(dir.path());
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--sort-chunk-lines", "1", "--sort-merge-width", "2"});
    RunResult r = RunToEnd(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Replaced(r.out, dir.path(), plain.path()), base.out);
    EXPECT_EQ(Differences(MaskedDocumentBase(plain.File("htm_out")),
                          MaskedDocumentBase(dir.File("htm_out"))),
              "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("wrd_24")));
  }
}

}  // namespace
}  // namespace docbase_e2e
