// Keying: one pass over the occurrences in word order.
//
// The occurrence lines of a key are its own occurrences in word order (they
// stand together, page after page), plus the lines of other words whose
// text holds the key's text, at their own places in word order. From those
// lines come two values per page of the key: the next page (the page met
// right after the first run of the page's lines that is followed by a
// greater page name) and the occurrence-block count (the lines up to the end
// of the first run of lines that name the page, as their page or in their
// word). A key that some word names is held back until every line is met.
#include "index/keying.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ascii.h"
#include "common/numbers.h"

namespace docbase {
namespace {

// The first occurrence of a page's pair: the least by line, column field,
// word and occurrence number.
struct PairFirst {
  uint32_t line, column, number;
  std::string word;
};
bool PairFirstLess(uint32_t line, uint32_t column, std::string_view word, uint32_t number,
                   const PairFirst& held) {
  if (line != held.line) return line < held.line;
  if (column != held.column) return ColumnFieldLess(column, held.column);
  int c = CompareQuotedFields(word, held.word);
  if (c != 0) return c < 0;
  return CompareQuotedFields(Decimal(number), Decimal(held.number)) < 0;
}

// One line of a key's occurrence lines, as the two scans need it.
struct KeyLine {
  uint64_t position;          // in word order
  uint32_t page;
  std::vector<uint32_t> named;  // further pages its word names
};

class Keying {
 public:
  Keying(const KeyingInput& input, OccurrenceStore& store)
      : input_(input), store_(store) {
    const auto& pages = store.pages();
    size_t n = pages.size();
    next_.assign(n, kNoPage);
    run_state_.assign(n, 0);
    run_end_.assign(n, 0);
    // "Greater page name" is plain byte order.
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return pages[a].name < pages[b].name; });
    plain_rank_.assign(n, 0);
    for (uint32_t r = 0; r < n; ++r) plain_rank_[order[r]] = r;
    for (uint32_t i = 0; i < n; ++i) {
      by_name_.emplace(pages[i].name, i);
      if (std::find(name_lengths_.begin(), name_lengths_.end(), pages[i].name.size()) ==
          name_lengths_.end()) {
        name_lengths_.push_back(pages[i].name.size());
      }
    }
  }

  Status Run(WordSorter& sorter, const std::string& pair_file,
             std::vector<ForeignLine>* foreign) {
    pairs_out_.Open(pair_file);
    if (!pairs_out_.status().ok()) return pairs_out_.status();
    Status s = store_.BeginValues();
    if (!s.ok()) return s;
    WordRecord r;
    uint64_t position = 0;
    while (sorter.Next(&r)) {
      if (!have_key_ || !EqualsIgnoreCase(r.word, key_word_)) {
        if (have_key_) EndKey();
        StartKey(static_cast<uint32_t>(position), r.word);
      }
      Record(r, position);
      ++position;
    }
    if (!sorter.status().ok()) return sorter.status();
    if (have_key_) EndKey();
    FinishHeldKeys(foreign);
    s = pairs_out_.Close();
    if (!s.ok()) return s;
    return store_.EndValues();
  }

 private:
  void StartKey(uint32_t position, std::string_view word) {
    have_key_ = true;
    key_ = position;
    key_word_.assign(word);
    number_ = 0;
    records_.clear();
    pair_open_ = false;
    held_ = std::binary_search(input_.named_keys.begin(), input_.named_keys.end(), position);
    if (held_) held_lines_.clear();
    lines_ = 0;
  }

  // Pages a word names: at each "page_" in it, every page name that stands
  // there whole.
  void NamedPages(std::string_view word, uint32_t own, std::vector<uint32_t>* named) {
    named->clear();
    size_t at = word.find("page_");
    while (at != std::string_view::npos) {
      for (size_t len : name_lengths_) {
        if (at + len > word.size()) continue;
        auto it = by_name_.find(std::string(word.substr(at, len)));
        if (it != by_name_.end() && it->second != own &&
            std::find(named->begin(), named->end(), it->second) == named->end()) {
          named->push_back(it->second);
        }
      }
      at = word.find("page_", at + 1);
    }
  }

  void Record(const WordRecord& r, uint64_t position) {
    const uint32_t page = input_.page_of_rank[r.page];
    const uint32_t number = ++number_;
    records_.push_back({r.seq, page});
    // The pair of this page: its count and its first occurrence.
    if (!pair_open_ || pair_page_ != page) {
      if (pair_open_) WritePairNow();
      pair_open_ = true;
      pair_page_ = page;
      pair_count_ = 0;
      SetFirst(r, number);
    } else if (PairFirstLess(r.line, r.column, r.word, number, first_)) {
      SetFirst(r, number);
    }
    ++pair_count_;

    std::vector<uint32_t>& named = scratch_;
    if (r.word.find("page_") != std::string_view::npos) {
      NamedPages(r.word, page, &named);
    } else {
      named.clear();
    }
    if (held_) {
      held_lines_.push_back({position, page, named});
    } else {
      ScanLine(page, named);
    }
    // A word that holds another key's text is a line of that key too.
    named_keys_.clear();
    ForEachKeyPosition(r.word, [&](uint32_t k) {
      if (k != key_ && std::find(named_keys_.begin(), named_keys_.end(), k) == named_keys_.end()) {
        named_keys_.push_back(k);
      }
    });
    if (!named_keys_.empty()) naming_.push_back({position, page, named, named_keys_});
  }

  void SetFirst(const WordRecord& r, uint32_t number) {
    first_.line = r.line;
    first_.column = r.column;
    first_.number = number;
    first_.word.assign(r.word);
  }

  void WritePairNow() {
    WritePair(pairs_out_, {key_, pair_page_, pair_count_, first_.number, first_.word});
  }

  // One occurrence line of the current key, fed to the two scans.
  void ScanLine(uint32_t page, const std::vector<uint32_t>& named) {
    ++lines_;
    if (lines_ > 1 && page != prev_page_) {
      if (next_[prev_page_] == kNoPage && plain_rank_[page] > plain_rank_[prev_page_]) {
        next_[prev_page_] = page;
        touched_.push_back(prev_page_);
      }
    }
    prev_page_ = page;
    const uint32_t i = static_cast<uint32_t>(lines_);
    auto contain = [&](uint32_t c) {
      uint8_t& st = run_state_[c];
      if (st == 0) {
        st = 1;
        run_end_[c] = i;
        touched_.push_back(c);
      } else if (st == 1) {
        if (run_end_[c] + 1 == i) run_end_[c] = i;
        else st = 2;
      }
    };
    contain(page);
    for (uint32_t c : named) contain(c);
  }

  // The values of the key's own occurrences from the scans; the scans are
  // then cleared for the next key.
  void SetKeyValues(uint32_t key, const std::vector<std::pair<uint32_t, uint32_t>>& records) {
    OccurrenceValues v;
    v.key = key;
    for (size_t i = 0; i < records.size(); ++i) {
      const uint32_t page = records[i].second;
      v.number = static_cast<uint32_t>(i + 1);
      v.next_page = next_[page];
      v.block_count = run_state_[page] != 0 ? run_end_[page] : static_cast<uint32_t>(lines_);
      store_.SetValues(records[i].first, v);
    }
    for (uint32_t p : touched_) {
      next_[p] = kNoPage;
      run_state_[p] = 0;
      run_end_[p] = 0;
    }
    touched_.clear();
    lines_ = 0;
  }

  void EndKey() {
    if (pair_open_) WritePairNow();
    pair_open_ = false;
    if (!held_) {
      SetKeyValues(key_, records_);
      return;
    }
    HeldKey h;
    h.key = key_;
    h.records = records_;
    h.lines = std::move(held_lines_);
    held_lines_ = {};
    held_keys_.push_back(std::move(h));
    lines_ = 0;
  }

  // The held keys, now that every line naming them is known.
  void FinishHeldKeys(std::vector<ForeignLine>* foreign) {
    std::vector<uint32_t> keys;
    for (const HeldKey& h : held_keys_) keys.push_back(h.key);
    // Key starts that are held are exactly the named keys that exist.
    struct Foreign {
      uint32_t key;
      size_t naming;
    };
    std::vector<Foreign> lines;
    for (size_t i = 0; i < naming_.size(); ++i) {
      for (uint32_t k : naming_[i].keys) {
        if (std::binary_search(keys.begin(), keys.end(), k)) lines.push_back({k, i});
      }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Foreign& a, const Foreign& b) { return a.key < b.key; });
    foreign->clear();
    for (const Foreign& f : lines) foreign->push_back({f.key, naming_[f.naming].page});
    size_t at = 0;
    for (HeldKey& h : held_keys_) {
      while (at < lines.size() && lines[at].key < h.key) ++at;
      size_t end = at;
      while (end < lines.size() && lines[end].key == h.key) ++end;
      const uint64_t own_first = h.lines.empty() ? 0 : h.lines.front().position;
      size_t f = at;
      // Lines of other words before the key's own, then its own, then after.
      for (; f < end && naming_[lines[f].naming].position < own_first; ++f) {
        const Named& n = naming_[lines[f].naming];
        ScanLine(n.page, n.named_pages);
      }
      for (const KeyLine& l : h.lines) ScanLine(l.page, l.named);
      for (; f < end; ++f) {
        const Named& n = naming_[lines[f].naming];
        ScanLine(n.page, n.named_pages);
      }
      SetKeyValues(h.key, h.records);
      at = end;
    }
  }

  struct Named {
    uint64_t position;
    uint32_t page;
    std::vector<uint32_t> named_pages;
    std::vector<uint32_t> keys;  // keys other than its own that it names
  };
  struct HeldKey {
    uint32_t key;
    std::vector<std::pair<uint32_t, uint32_t>> records;
    std::vector<KeyLine> lines;
  };

  const KeyingInput& input_;
  OccurrenceStore& store_;
  BinaryWriter pairs_out_;
  std::unordered_map<std::string, uint32_t> by_name_;
  std::vector<size_t> name_lengths_;
  std::vector<uint32_t> plain_rank_;

  bool have_key_ = false;
  uint32_t key_ = 0;
  std::string key_word_;
  uint32_t number_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> records_;  // seq, page
  bool pair_open_ = false;
  uint32_t pair_page_ = 0;
  uint32_t pair_count_ = 0;
  PairFirst first_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> named_keys_;

  // The scans of the current key.
  uint64_t lines_ = 0;
  uint32_t prev_page_ = 0;
  std::vector<uint32_t> next_;
  std::vector<uint8_t> run_state_;
  std::vector<uint32_t> run_end_;
  std::vector<uint32_t> touched_;

  bool held_ = false;
  std::vector<KeyLine> held_lines_;
  std::vector<HeldKey> held_keys_;
  std::vector<Named> naming_;
};

}  // namespace

Status KeyOccurrences(const KeyingInput& input, WordSorter& sorter, OccurrenceStore& store,
                      const std::string& pair_file, std::vector<ForeignLine>* foreign) {
  return Keying(input, store).Run(sorter, pair_file, foreign);
}

void AppendPair(std::string* out, const PairRecord& pair) {
  uint32_t head[4] = {pair.key, pair.page, pair.count, pair.number};
  uint16_t size = static_cast<uint16_t>(pair.word.size());
  out->append(reinterpret_cast<const char*>(head), sizeof head);
  out->append(reinterpret_cast<const char*>(&size), sizeof size);
  out->append(pair.word);
}

void WritePair(BinaryWriter& out, const PairRecord& pair) {
  thread_local std::string bytes;
  bytes.clear();
  AppendPair(&bytes, pair);
  out.Write(bytes.data(), bytes.size());
}

bool PairReader::Next(PairRecord* pair) {
  uint32_t head[4];
  uint16_t size;
  if (!in_.Read(head, sizeof head)) return false;
  if (!in_.Read(&size, sizeof size) || !in_.View(size, &pair->word)) return in_.CutShort();
  pair->key = head[0];
  pair->page = head[1];
  pair->count = head[2];
  pair->number = head[3];
  return true;
}

}  // namespace docbase
