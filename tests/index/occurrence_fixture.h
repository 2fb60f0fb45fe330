// Fixtures for the occurrence store and what is built on it: a store filled
// by hand with chosen occurrence values, pair files, page groups, and the
// indexing phases run on small numbered pages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/ascii.h"
#include "common/binary_io.h"
#include "common/io.h"
#include "common/numbers.h"
#include "index/keying.h"
#include "index/occurrences.h"
#include "index/page_groups.h"
#include "index/word_extraction.h"
#include "index/word_sort.h"
#include "services/commands.h"
#include "services/console.h"
#include "services/run_state.h"

namespace docbase_test {

/// One occurrence as a test gives it: where it stands and the values the
/// keying would have given it.
struct Occ {
  Occ(std::string page, uint32_t line, uint32_t column, std::string word, uint32_t key = 0,
      uint32_t number = 0, std::string next_page = "", uint32_t block_count = 0)
      : page(std::move(page)), line(line), column(column), word(std::move(word)), key(key),
        number(number), next_page(std::move(next_page)), block_count(block_count) {}
  std::string page;  ///< lower-case page name
  uint32_t line;
  uint32_t column;
  std::string word;
  uint32_t key;
  uint32_t number;
  std::string next_page;  ///< empty: no next page
  uint32_t block_count;
};

/// The index of the page named `name` in `store`; fails the test when absent.
inline uint32_t PageIndex(const docbase::OccurrenceStore& store, const std::string& name) {
  const auto& pages = store.pages();
  for (uint32_t i = 0; i < pages.size(); ++i) {
    if (pages[i].name == name) return i;
  }
  ADD_FAILURE() << "no page " << name;
  return 0;
}

/// A store in `folder` (created) holding `pages` in listing order, each with
/// its occurrences of `occs` in the order given, and their values as given.
/// More than `bucket_records` occurrences put the values into files.
inline std::unique_ptr<docbase::OccurrenceStore> MakeStore(
    const std::string& folder, const std::vector<std::string>& pages,
    const std::vector<Occ>& occs, size_t bucket_records = 1 << 20) {
  std::filesystem::create_directories(folder);
  auto store = std::make_unique<docbase::OccurrenceStore>(folder, bucket_records);
  EXPECT_TRUE(store->Begin().ok());
  std::vector<const Occ*> by_seq;
  for (const std::string& page : pages) {
    store->AddPage(page);
    for (const Occ& o : occs) {
      if (o.page != page) continue;
      store->AddWord(o.line, o.column, o.word);
      by_seq.push_back(&o);
    }
  }
  EXPECT_EQ(by_seq.size(), occs.size()) << "an occurrence on a page not listed";
  EXPECT_TRUE(store->EndExtraction().ok());
  EXPECT_TRUE(store->BeginValues().ok());
  for (uint32_t seq = 0; seq < by_seq.size(); ++seq) {
    const Occ& o = *by_seq[seq];
    docbase::OccurrenceValues v;
    v.key = o.key;
    v.number = o.number;
    v.next_page = o.next_page.empty() ? docbase::kNoPage : PageIndex(*store, o.next_page);
    v.block_count = o.block_count;
    store->SetValues(seq, v);
  }
  EXPECT_TRUE(store->EndValues().ok());
  return store;
}

/// Page groups made by hand: group g holds the pages named in groups[g - 1].
inline docbase::PageGroups MakeGroups(const docbase::OccurrenceStore& store,
                                      const std::vector<std::vector<std::string>>& groups) {
  docbase::PageGroups result;
  result.group_of_page.assign(store.pages().size(), 0);
  for (const auto& names : groups) {
    result.pages.emplace_back();
    for (const std::string& name : names) {
      uint32_t page = PageIndex(store, name);
      result.pages.back().push_back(page);
      result.group_of_page[page] = static_cast<uint32_t>(result.pages.size());
      result.sorted_names.push_back(name);
    }
  }
  std::sort(result.sorted_names.begin(), result.sorted_names.end());
  return result;
}

/// One pair as a test gives it.
struct PairSpec {
  uint32_t key = 0;
  uint32_t page = 0;  ///< page index
  uint32_t count = 0;
  uint32_t number = 0;
  std::string word;
};

/// Writes `pairs` in the given order to `path`.
inline void WritePairFile(const std::string& path, const std::vector<PairSpec>& pairs) {
  docbase::BinaryWriter out;
  out.Open(path);
  for (const PairSpec& p : pairs) docbase::WritePair(out, {p.key, p.page, p.count, p.number, p.word});
  EXPECT_TRUE(out.Close().ok());
}

/// Writes the foreign lines `lines` in the given order to `path`.
inline void WriteForeignFile(const std::string& path, const std::vector<docbase::ForeignLine>& lines) {
  docbase::BinaryWriter out;
  out.Open(path);
  for (const docbase::ForeignLine& f : lines) docbase::WriteForeignLine(out, f);
  EXPECT_TRUE(out.Close().ok());
}

/// The key text of `position` ("id00000003").
inline std::string Key(uint32_t position) {
  std::string key;
  docbase::AppendKey(&key, position);
  return key;
}

/// An occurrence read back, written out as
/// "page line:column word key #number >next_page [block_count]".
inline std::string Describe(const docbase::OccurrenceStore& store, const docbase::Occurrence& o) {
  std::string s = store.pages()[o.page].name + " " + std::to_string(o.line) + ":" +
                  std::to_string(o.column) + " " + std::string(o.word) + " " + Key(o.values.key) +
                  " #" + std::to_string(o.values.number);
  if (o.values.next_page != docbase::kNoPage) s += " >" + store.pages()[o.values.next_page].name;
  s += " [" + std::to_string(o.values.block_count) + "]";
  return s;
}

/// Every occurrence of `store` read back page by page (listing order) with
/// the page reader; each line's occurrences as one string joined by " | ".
inline std::vector<std::string> ReadLines(const docbase::OccurrenceStore& store) {
  std::vector<std::string> lines;
  docbase::OccurrenceStore::PageReader reader(store);
  std::vector<docbase::Occurrence> line;
  for (uint32_t page = 0; page < store.pages().size(); ++page) {
    reader.Open(page);
    while (reader.NextLine(&line)) {
      std::string text;
      for (const docbase::Occurrence& o : line) {
        if (!text.empty()) text += " | ";
        text += Describe(store, o);
      }
      lines.push_back(text);
    }
    EXPECT_TRUE(reader.status().ok()) << reader.status().message();
  }
  return lines;
}

/// Word extraction over the numbered pages page_*.htm of the current
/// folder, in listing order, each given whole as the page store gives it (a
/// page that cannot be read is empty).
inline docbase::Flow ExtractFromPageFiles(docbase::RunState& state,
                                          docbase::OccurrenceStore& store,
                                          docbase::WordSorter& sorter,
                                          docbase::KeyingInput* keying) {
  std::vector<std::string> files = docbase::MatchingEntries("", "page_*.htm");
  std::vector<std::string> names;
  for (const std::string& f : files) names.push_back(docbase::AsciiLower(f));
  size_t next = 0;
  std::string bytes;
  return docbase::RunWordExtraction(
      state, names,
      [&](std::string_view* page) {
        docbase::ReadSmallFile(files[next++], &bytes);
        *page = bytes;
        return docbase::Status();
      },
      store, sorter, keying);
}

/// The indexing phases up to the keying, run on the numbered pages in the
/// current folder: extraction, word sort and keying into `folder`.
struct Indexed {
  explicit Indexed(size_t bucket_records = 1 << 20, const std::string& folder = "wrd_24")
      : store(folder, bucket_records),
        sorter(folder, 1000, 8),
        pair_file(folder + "/pairs.bin"),
        foreign_file(folder + "/foreign.bin") {
    std::filesystem::create_directories(folder);
    state.console = &console;
  }
  /// Runs the phases; false (with a test failure) when one fails.
  bool Run() {
    docbase::Flow flow = ExtractFromPageFiles(state, store, sorter, &keying);
    if (flow.ended) {
      ADD_FAILURE() << "word extraction ended the run";
      return false;
    }
    docbase::Status s = sorter.Finish();
    if (s.ok()) s = docbase::KeyOccurrences(keying, sorter, store, pair_file, foreign_file);
    EXPECT_TRUE(s.ok()) << s.message();
    foreign.clear();
    docbase::ForeignLineReader in;
    docbase::ForeignLine line;
    if (s.ok() && in.Open(foreign_file)) {
      while (in.Next(&line)) foreign.push_back(line);
    }
    EXPECT_TRUE(in.status().ok()) << in.status().message();
    return s.ok();
  }
  docbase::ScriptedConsole console;
  docbase::RunState state;
  docbase::OccurrenceStore store;
  docbase::WordSorter sorter;
  docbase::KeyingInput keying;
  std::vector<docbase::ForeignLine> foreign;  ///< the foreign-line file, read back
  std::string pair_file;
  std::string foreign_file;
};

/// The pairs of a pair file, each as "key page count #number word".
inline std::vector<std::string> ReadPairs(const docbase::OccurrenceStore& store,
                                          const std::string& path) {
  std::vector<std::string> out;
  docbase::PairReader in;
  EXPECT_TRUE(in.Open(path));
  docbase::PairRecord p;
  while (in.Next(&p)) {
    out.push_back(Key(p.key) + " " + store.pages()[p.page].name + " " + std::to_string(p.count) +
                  " #" + std::to_string(p.number) + " " + std::string(p.word));
  }
  EXPECT_TRUE(in.status().ok());
  return out;
}

}  // namespace docbase_test
