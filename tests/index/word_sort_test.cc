#include "index/word_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "test_util.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace docbase {
namespace {

using docbase_test::ListDir;
using docbase_test::TempDir;
using docbase_test::WriteFile;

// A record that owns its word.
struct Rec {
  uint32_t seq = 0;
  uint32_t page = 0;
  uint32_t line = 1;
  uint32_t column = 1;
  std::string word;

  WordRecord View() const {
    WordRecord r;
    r.seq = seq;
    r.page = page;
    r.line = line;
    r.column = column;
    r.word = word;
    return r;
  }
  bool operator==(const Rec& o) const {
    return std::tie(seq, page, line, column, word) ==
           std::tie(o.seq, o.page, o.line, o.column, o.word);
  }
};

void PrintTo(const Rec& r, std::ostream* os) {
  *os << "{seq " << r.seq << ", page " << r.page << ", line " << r.line << ", column "
      << r.column << ", word \"";
  for (unsigned char c : r.word) {
    if (c >= 32 && c < 127) {
      *os << c;
    } else {
      *os << "\\x" << std::hex << int{c} << std::dec;
    }
  }
  *os << "\"}";
}

Rec R(std::string word, uint32_t page = 0, uint32_t line = 1, uint32_t column = 1,
      uint32_t seq = 0) {
  return Rec{seq, page, line, column, std::move(word)};
}

// The order as the record line defines it, written out field by field: the
// folded word and its quote, the page, the line as ten-wide text, the word
// and its quote, the column as six-wide text and its quote, the sequence.
std::string Folded(const std::string& w) {
  std::string f = w;
  for (char& c : f) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return f;
}
std::string RightAligned(uint32_t n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}
bool ReferenceLess(const Rec& a, const Rec& b) {
  auto fields = [](const Rec& r) {
    return std::make_tuple(Folded(r.word) + '"', r.page, RightAligned(r.line, 10),
                           r.word + '"', RightAligned(r.column, 6) + '"', r.seq);
  };
  return fields(a) < fields(b);  // std::string compares bytes as unsigned
}

TEST(WordOrderLessTest, TableOfCases) {
  const std::string nul("a\0b", 3);
  struct Case {
    const char* what;
    Rec a;
    Rec b;
    bool less;  // a before b
  };
  const Case cases[] = {
      {"folded word before page", R("abc", 1), R("abd", 0), true},
      {"same folded word: upper case first", R("Abc"), R("abc"), true},
      {"same folded word: page before the written word", R("Abc", 2), R("abc", 1), false},
      {"'!' sorts before the closing quote", R("hello!"), R("hello"), true},
      {"'#' sorts after the closing quote", R("hello#"), R("hello"), false},
      {"long words: '!' before the quote past the key", R("abcdefghij!"), R("abcdefghij"),
       true},
      {"long words: folded tail decides", R("ABCDEFGHIJK"), R("abcdefghijj"), false},
      {"long words: quote at the ninth byte", R("abcdefgh"), R("ABCDEFGH!"), false},
      {"long words equal when folded: written word decides", R("abcdefghiJ"),
       R("abcdefghij"), true},
      {"a 0 byte sorts before the quote", R(nul), R("a"), true},
      {"a 0 byte sorts before other bytes", R(std::string("a\0", 2)), R("a\x01"), true},
      {"UTF-8 bytes after ASCII", R("z"), R("\xc3\xa9"), true},
      {"UTF-8 letters are not folded", R("\xc3\x89"), R("\xc3\xa9"), true},
      {"folding comes before comparing: Z after [", R("Z"), R("["), false},
      {"the empty word before letters", R(""), R("a"), true},
      {"the empty word after '!'", R(""), R("!"), false},
      {"page before line", R("w", 1, 9), R("w", 2, 1), true},
      {"line numeric", R("w", 0, 9), R("w", 0, 10), true},
      {"line before the written word", R("ABC", 0, 2), R("abc", 0, 1), false},
      {"written word before column", R("Ab", 0, 1, 9), R("ab", 0, 1, 1), true},
      {"column numeric below a million", R("w", 0, 1, 2), R("w", 0, 1, 10), true},
      {"column 1000000 before 999999", R("w", 0, 1, 1000000), R("w", 0, 1, 999999), true},
      {"column 100000 before 1000000", R("w", 0, 1, 100000), R("w", 0, 1, 1000000), true},
      {"column 12345678 before 2000000", R("w", 0, 1, 12345678), R("w", 0, 1, 2000000),
       true},
      {"column 999 before 1000000 (blanks first)", R("w", 0, 1, 999), R("w", 0, 1, 1000000),
       true},
      {"equal records: seq decides", R("w", 0, 1, 1, 1), R("w", 0, 1, 1, 2), true},
      {"a record is not before itself", R("w", 0, 1, 1, 5), R("w", 0, 1, 1, 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReferenceLess(c.a, c.b), c.less) << "the table itself";
    EXPECT_EQ(WordOrderLess(c.a.View(), c.b.View()), c.less);
    if (c.less) {
      EXPECT_FALSE(WordOrderLess(c.b.View(), c.a.View()));
    }
  }
}

// Words from bytes that meet the prefix key's edge cases: case pairs, bytes
// either side of the quote, 0, UTF-8 lead and trail bytes, lengths around 8.
std::string RandomWord(std::mt19937& rng, size_t max_len) {
  static const char kBytes[] = {'a', 'A', 'b', 'B', 'z', 'Z', '[', '!', '#', ' ',
                                '\0', '\x01', '\xc3', '\xa9', '\x89', '\xff'};
  std::uniform_int_distribution<size_t> len(0, max_len);
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 1);
  std::string w(len(rng), 'a');
  for (char& c : w) c = kBytes[pick(rng)];
  return w;
}

TEST(WordOrderLessTest, AgreesWithTheRecordLineOnRandomPairs) {
  std::mt19937 rng(7);
  const uint32_t columns[] = {1, 2, 10, 99999, 100000, 999999, 1000000, 1000001, 20000000};
  std::uniform_int_distribution<size_t> col(0, std::size(columns) - 1);
  std::uniform_int_distribution<uint32_t> small(0, 2);
  for (int i = 0; i < 50000; ++i) {
    Rec a = R(RandomWord(rng, 12), small(rng), 9 + small(rng), columns[col(rng)], small(rng));
    // Often the same word, differently cased, so that later fields decide.
    Rec b = i % 2 ? R(RandomWord(rng, 12)) : a;
    if (i % 4 == 0) {
      for (char& c : b.word) {
        if (c >= 'a' && c <= 'z' && small(rng) == 0) c = static_cast<char>(c - 'a' + 'A');
      }
    }
    b.page = small(rng);
    b.line = 9 + small(rng);
    b.column = columns[col(rng)];
    b.seq = small(rng);
    ASSERT_EQ(WordOrderLess(a.View(), b.View()), ReferenceLess(a, b))
        << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
  }
}

// Random records with many repeated words (in several casings), as word
// extraction gives them; seq numbers unique and scrambled.
std::vector<Rec> RandomRecords(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 40; ++i) vocabulary.push_back(RandomWord(rng, 11));
  std::vector<uint32_t> seqs(n);
  std::iota(seqs.begin(), seqs.end(), 0u);
  std::shuffle(seqs.begin(), seqs.end(), rng);
  std::uniform_int_distribution<size_t> word(0, vocabulary.size() - 1);
  std::uniform_int_distribution<uint32_t> page(0, 3);
  std::uniform_int_distribution<uint32_t> line(1, 12);
  std::uniform_int_distribution<uint32_t> column(1, 12);
  std::vector<Rec> recs;
  for (size_t i = 0; i < n; ++i) {
    Rec r = R(vocabulary[word(rng)], page(rng), line(rng), column(rng), seqs[i]);
    if (column(rng) == 1) r.column = 1000000;
    if (column(rng) <= 2) {
      for (char& c : r.word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
    }
    recs.push_back(std::move(r));
  }
  return recs;
}

std::vector<Rec> Sorted(std::vector<Rec> recs) {
  std::sort(recs.begin(), recs.end(),
            [](const Rec& a, const Rec& b) { return WordOrderLess(a.View(), b.View()); });
  return recs;
}

std::vector<Rec> ReadAll(WordSorter& sorter) {
  std::vector<Rec> out;
  WordRecord r;
  while (sorter.Next(&r)) {
    out.push_back(Rec{r.seq, r.page, r.line, r.column, std::string(r.word)});
  }
  return out;
}

struct Setting {
  size_t run_records;
  size_t merge_width;
  size_t records;
};

class WordSorterTest : public ::testing::TestWithParam<Setting> {};

TEST_P(WordSorterTest, SortsLikeStdSort) {
  const Setting s = GetParam();
  TempDir dir;
  const std::vector<Rec> input = RandomRecords(s.records, static_cast<uint32_t>(s.records));
  WordSorter sorter(dir.path(), s.run_records, s.merge_width);
  for (const Rec& r : input) ASSERT_TRUE(sorter.Add(r.View()).ok());
  ASSERT_TRUE(sorter.Finish().ok()) << sorter.status().message();
  EXPECT_EQ(sorter.records(), input.size());

  const size_t runs = (s.records + s.run_records - 1) / s.run_records;
  const size_t width = std::min<size_t>(std::max<size_t>(s.merge_width, 2),
                                        sorter.EffectiveMergeWidth());
  if (runs <= 1) {
    EXPECT_EQ(sorter.bytes_written(), 0u);
    EXPECT_EQ(sorter.run_files_written(), 0u);
  } else {
    EXPECT_GT(sorter.bytes_written(), 0u);
    EXPECT_LE(sorter.peak_disk_bytes(), sorter.bytes_written());
    // Every full run went to a file; the last stays in memory.
    EXPECT_EQ(sorter.run_files_written(), runs - 1 + sorter.merge_passes());
    // What is left for the final merge: at most the merge width together
    // with the last run; all merged files are gone.
    EXPECT_LE(ListDir(dir.path()).size(), width - 1);
    if (runs > width) {
      EXPECT_GT(sorter.merge_passes(), 0u);
    }
  }
  EXPECT_EQ(ReadAll(sorter), Sorted(input));
  EXPECT_TRUE(sorter.status().ok()) << sorter.status().message();
  EXPECT_TRUE(ListDir(dir.path()).empty()) << "run files are removed once read";
  WordRecord r;
  EXPECT_FALSE(sorter.Next(&r)) << "the end stays the end";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WordSorterTest,
    ::testing::Values(Setting{1, 2, 200}, Setting{2, 2, 301}, Setting{3, 3, 500},
                      Setting{4, 3, 41}, Setting{5, 2, 1000}, Setting{6, 3, 997},
                      Setting{7, 2, 1000}, Setting{7, 3, 1000}, Setting{1, 3, 2},
                      Setting{3, 2, 3}, Setting{1, 1, 50}, Setting{100, 16, 1550},
                      Setting{1000, 2, 1000}, Setting{1000, 2, 1}),
    [](const ::testing::TestParamInfo<Setting>& info) {
      return "Run" + std::to_string(info.param.run_records) + "Width" +
             std::to_string(info.param.merge_width) + "Records" +
             std::to_string(info.param.records);
    });

// Records in extraction order (page, line and column rising, as word
// extraction gives them) leave long stretches already in order, which the
// sort takes a shorter way through; a few lines repeat a word in another
// case, out of order.
TEST(WordSorterOrderTest, InputInExtractionOrder) {
  std::vector<Rec> input;
  std::mt19937 rng(3);
  const char* words[] = {"the", "The", "THE", "a", "of", "documentation", "Documentation"};
  std::uniform_int_distribution<size_t> word(0, std::size(words) - 1);
  uint32_t seq = 0;
  for (uint32_t page = 0; page < 4; ++page) {
    for (uint32_t line = 1; line <= 200; ++line) {
      for (uint32_t column = 1; column <= 50; column += 7) {
        input.push_back(R(words[word(rng)], page, line, column, seq++));
      }
    }
  }
  for (size_t run : {size_t{700}, input.size()}) {
    SCOPED_TRACE(run);
    TempDir dir;
    WordSorter sorter(dir.path(), run, 3);
    for (const Rec& r : input) ASSERT_TRUE(sorter.Add(r.View()).ok());
    ASSERT_TRUE(sorter.Finish().ok());
    EXPECT_EQ(ReadAll(sorter), Sorted(input));
  }
}

TEST(WordSorterSingleRunTest, NeverTouchesTheDisk) {
  TempDir dir;
  // The folder does not exist: a single run must not need it.
  WordSorter sorter(dir.File("missing"), 5000, 4);
  const std::vector<Rec> input = RandomRecords(5000, 11);
  for (const Rec& r : input) ASSERT_TRUE(sorter.Add(r.View()).ok());
  ASSERT_TRUE(sorter.Finish().ok());
  EXPECT_EQ(ReadAll(sorter), Sorted(input));
  EXPECT_EQ(sorter.bytes_written(), 0u);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(WordSorterRunBytesTest, ARunEndsAtItsByteLimit) {
  TempDir dir;
  WordSorter sorter(dir.path(), 1000000, 3);
  sorter.set_max_run_bytes(40);
  const std::vector<Rec> input = RandomRecords(600, 5);
  size_t bytes = 0;
  for (const Rec& r : input) {
    ASSERT_TRUE(sorter.Add(r.View()).ok());
    bytes += r.word.size();
  }
  ASSERT_TRUE(sorter.Finish().ok());
  EXPECT_GE(sorter.run_files_written(), bytes / 40 - 1);
  EXPECT_EQ(ReadAll(sorter), Sorted(input));
  EXPECT_TRUE(sorter.status().ok());
}

TEST(WordSorterTest, EmptyInput) {
  TempDir dir;
  WordSorter sorter(dir.path(), 3, 2);
  ASSERT_TRUE(sorter.Finish().ok());
  WordRecord r;
  EXPECT_FALSE(sorter.Next(&r));
  EXPECT_TRUE(sorter.status().ok());
  EXPECT_EQ(sorter.records(), 0u);
  EXPECT_EQ(sorter.bytes_written(), 0u);
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(WordSorterTest, LongWordsAndZeroBytesSurviveTheRunFiles) {
  TempDir dir;
  std::vector<Rec> input;
  std::string zeros(300, '\0');
  for (uint32_t i = 0; i < 40; ++i) {
    std::string w(i % 3 == 0 ? kMaxSortedWordBytes : i * 7, static_cast<char>('a' + i % 26));
    if (i % 5 == 0) w = zeros.substr(0, i);
    input.push_back(R(w, i % 2, 1, 1, i));
  }
  WordSorter sorter(dir.path(), 3, 2);
  for (const Rec& r : input) ASSERT_TRUE(sorter.Add(r.View()).ok());
  ASSERT_TRUE(sorter.Finish().ok());
  EXPECT_EQ(ReadAll(sorter), Sorted(input));
  EXPECT_TRUE(sorter.status().ok());
}

TEST(WordSorterTest, DestructorRemovesTheRunFilesLeft) {
  TempDir dir;
  {
    WordSorter sorter(dir.path(), 2, 8);
    for (const Rec& r : RandomRecords(30, 3)) ASSERT_TRUE(sorter.Add(r.View()).ok());
    ASSERT_TRUE(sorter.Finish().ok());
    WordRecord r;
    ASSERT_TRUE(sorter.Next(&r));
    EXPECT_FALSE(ListDir(dir.path()).empty());
  }
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

TEST(WordSorterFailureTest, AnUnwritableFolderFailsInsteadOfLosingRecords) {
  TempDir dir;
  // A file where the folder should be: no run file can be made there,
  // whatever the user's rights.
  WriteFile(dir.File("plain"), "x");
  WordSorter sorter(dir.File("plain"), 2, 2);
  bool add_failed = false;
  for (const Rec& r : RandomRecords(50, 9)) {
    Status s = sorter.Add(r.View());
    if (!s.ok()) {
      add_failed = true;
      EXPECT_NE(s.message().find("run_"), std::string::npos) << s.message();
      break;
    }
  }
  EXPECT_TRUE(add_failed) << "the second spill sees the first one's failure";
  Status s = sorter.Finish();
  EXPECT_FALSE(s.ok());
  WordRecord r;
  EXPECT_FALSE(sorter.Next(&r));
  EXPECT_FALSE(sorter.status().ok());
}

TEST(WordSorterFailureTest, AFailureAtFinishIsReported) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  WordSorter sorter(dir.File("plain"), 2, 2);
  // Three records: one run goes to the writer, whose failure only Finish
  // can report.
  for (const Rec& r : RandomRecords(3, 9)) ASSERT_TRUE(sorter.Add(r.View()).ok());
  Status s = sorter.Finish();
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("run_1.bin"), std::string::npos) << s.message();
  EXPECT_EQ(s.message(), sorter.status().message());
}

// A run file that lost bytes (cut in a record, or cut whole) fails the merge
// instead of passing for a shorter run.
TEST(WordSorterFailureTest, ARunFileCutShortFailsTheMerge) {
  for (uintmax_t size : {uintmax_t{0}, uintmax_t{10}, uintmax_t{20}}) {
    SCOPED_TRACE(size);
    TempDir dir;
    WordSorter sorter(dir.path(), 1, 2);
    const std::vector<Rec> input = {R("alpha", 0, 1, 1, 0), R("beta", 0, 1, 1, 1),
                                    R("gamma", 0, 1, 1, 2)};
    for (const Rec& r : input) ASSERT_TRUE(sorter.Add(r.View()).ok());
    // The third Add waited for run 1 to be written whole.
    std::filesystem::resize_file(dir.File("run_1.bin"), size);
    Status s = sorter.Finish();
    EXPECT_FALSE(s.ok());
    WordRecord r;
    EXPECT_FALSE(sorter.Next(&r));
    EXPECT_FALSE(sorter.status().ok());
  }
}

#ifndef _WIN32
// With an open-file limit far below the merge width, the merges narrow to
// what the limit allows and still sort everything. Run in a child process,
// whose lowered limit leaves this one alone.
TEST(WordSorterOpenFileLimitTest, ALowLimitNarrowsTheMerge) {
  TempDir dir;
  const std::vector<Rec> input = RandomRecords(2000, 21);
  const std::vector<Rec> expected = Sorted(input);
  auto child = [&] {
    struct rlimit rl;
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = 136;  // 8 above the margin: merges of 7 files and an output
    if (setrlimit(RLIMIT_NOFILE, &rl) != 0) std::exit(3);
    WordSorter sorter(dir.path(), 2, 100);
    if (sorter.EffectiveMergeWidth() != 7) std::exit(4);
    for (const Rec& r : input) {
      if (!sorter.Add(r.View()).ok()) std::exit(5);
    }
    if (!sorter.Finish().ok()) {
      std::fprintf(stderr, "%s\n", sorter.status().message().c_str());
      std::exit(6);
    }
    if (sorter.merge_passes() == 0) std::exit(7);
    if (ReadAll(sorter) != expected || !sorter.status().ok()) std::exit(8);
    std::exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(ListDir(dir.path()).empty());
}
#endif

TEST(WordSorterOpenFileLimitTest, WidthIsAtLeastTwo) {
  WordSorter sorter("", 1, 0);
  EXPECT_GE(sorter.EffectiveMergeWidth(), 2u);
  WordSorter wide("", 1, 5);
  EXPECT_LE(wide.EffectiveMergeWidth(), 5u);
}

}  // namespace
}  // namespace docbase
