// Whole runs on small fixtures, compared byte for byte with document bases
// checked line by line by hand (the date and time lines masked). Setting
// DOCBASE_WRITE_GOLDEN=1 writes the current output as the expected files
// instead, for a reviewer to read through before they are committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using docbase_e2e::MaskedDocumentBase;
using docbase_e2e::RunToEnd;

struct Fixture {
  const char* name;
  std::vector<std::string> extra_args;
};

class GoldenRun : public testing::TestWithParam<Fixture> {};

std::string GoldenDir(const std::string& fixture) {
  return std::string(DOCBASE_SOURCE_DIR) + "/tests/e2e/golden/" + fixture;
}

TEST_P(GoldenRun, DocumentBaseMatchesTheExpectedFiles) {
  const Fixture& fx = GetParam();
  docbase_test::TempDir dir;
  fs::copy(GoldenDir(fx.name) + "/txt_in", dir.File("txt_in"), fs::copy_options::recursive);
  auto before = docbase_e2e::Snapshot(dir.File("txt_in"));

  std::vector<std::string> args = {"-C", dir.path(), "--yes"};
  args.insert(args.end(), fx.extra_args.begin(), fx.extra_args.end());
  docbase_e2e::RunResult run = RunToEnd(args);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // The progress lines come in order, none twice.
  size_t at = 0;
  for (int p : {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
    std::string line = "\r\nprocessed " + std::to_string(p) + "%\r\n";
    size_t found = run.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    EXPECT_EQ(run.out.find(line, found + 1), std::string::npos) << line;
    at = found;
  }

  // The program folder keeps the texts, the document base, the last listing
  // and the marker; every working file and folder is gone.
  EXPECT_EQ(docbase_test::ListDir(dir.path()),
            (std::vector<std::string>{".docbase", "dir_01.txt", "htm_out", "txt_in"}));
  EXPECT_EQ(docbase_e2e::Snapshot(dir.File("txt_in")), before);

  auto got = MaskedDocumentBase(dir.File("htm_out"));
  std::string expected_dir = GoldenDir(fx.name) + "/htm_out";
  if (std::getenv("DOCBASE_WRITE_GOLDEN") != nullptr) {
    fs::remove_all(expected_dir);
    fs::create_directories(expected_dir);
    for (const auto& [name, text] : got) docbase_test::WriteFile(expected_dir + "/" + name, text);
    GTEST_SKIP() << "expected files written to " << expected_dir;
  }
  auto want = MaskedDocumentBase(expected_dir);
  ASSERT_FALSE(want.empty()) << "no expected files in " << expected_dir;
  EXPECT_EQ(docbase_e2e::Differences(want, got), "");
  for (const auto& [name, text] : want) {
    auto it = got.find(name);
    if (it != got.end() && it->second != text) {
      // The first differing line, to make a failure readable.
      size_t i = 0;
      while (i < text.size() && i < it->second.size() && text[i] == it->second[i]) ++i;
      size_t from = text.rfind('\n', i);
      from = from == std::string::npos ? 0 : from + 1;
      ADD_FAILURE() << name << " differs at byte " << i << ":\n  want: "
                    << text.substr(from, text.find('\n', i) - from) << "\n  got:  "
                    << it->second.substr(from, it->second.find('\n', i) - from);
    }
  }
}

// two_groups: two texts and the promotional page in groups of two and one; a
// word on all three pages; a 30-word line; an indented line; a table; "<",
// ">" and "&"; non-ASCII words; a word in two letter cases; a typed address
// beside the target site. empty_group: a folder named like a text counts as
// an input file, so the one page group fills exactly and an empty one follows.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenRun,
    testing::Values(Fixture{"two_groups", {"--address", "www.shop.example"}},
                    Fixture{"empty_group", {"--address", ""}}),
    [](const testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

}  // namespace
