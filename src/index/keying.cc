// Keying: one pass over the occurrences in word order.
//
// The occurrence lines of a key are its own occurrences in word order (they
// stand together, page after page), plus the lines of other words whose
// text holds the key's text, at their own places in word order. From those
// lines come two values per page of the key: the next page (the page met
// right after the first run of the page's lines that is followed by a
// greater page name) and the occurrence-block count (the lines up to the end
// of the first run of lines that name the page, as their page or in their
// word). A key that some word names is held back until every line is met:
// its own lines go to a file, the lines naming keys through a sort of their
// own, and a second pass meets both in key order.
#include "index/keying.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/spool_budget.h"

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

// Budgets of the keying's spools, in bytes.
constexpr size_t kKeyLineBytes = 8u << 20;    // the current key's occurrences
constexpr size_t kNamingSortBytes = 4u << 20;  // a run of the naming sort
constexpr size_t kNamedKeyBytes = 4u << 20;   // the named keys of the extraction
// The sort's memory per record, for the budgets of the small sorts.
constexpr size_t kSortBytesPerRecord = 80;
// Run files the small sorts merge at once.
constexpr size_t kSmallSortWidth = 16;
// Files the keying holds open besides the sorts' and the values' buckets:
// the pair, held-line, named-page, key-line and foreign-line files, the
// console's, the folder lock, with room to spare.
constexpr size_t kKeyingFiles = 32;

// A key position as eight hexadecimal digits, which sort as the number.
void AppendHex(std::string* out, uint32_t v) {
  static const char kDigits[] = "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) out->push_back(kDigits[(v >> shift) & 15]);
}
uint32_t ReadHex(std::string_view text) {
  uint32_t v = 0;
  for (char c : text.substr(0, 8)) {
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return v;
}

// The occurrences of one key, extraction number and page, in number order:
// in memory up to the budget, the rest in a file.
class KeyLineBuffer {
 public:
  void Init(std::string path, size_t budget_bytes) {
    path_ = std::move(path);
    budget_ = std::max<size_t>(1, budget_bytes / sizeof(Entry));
  }
  Status Add(uint32_t seq, uint32_t page) {
    mem_.push_back({seq, page});
    if (mem_.size() < budget_) [[likely]] return Status();
    if (filed_ == 0) out_.Open(path_);
    out_.Write(mem_.data(), mem_.size() * sizeof(Entry));
    filed_ += mem_.size();
    mem_.clear();
    return out_.status();
  }
  /// Calls f(index, seq, page) for every occurrence, then empties the buffer.
  template <typename F>
  Status Drain(F&& f) {
    uint64_t i = 0;
    Status s;
    if (filed_ > 0) {
      s = out_.Close();
      BinaryReader in(64 * 1024);
      if (s.ok() && in.Open(path_)) {
        Entry e;
        for (uint64_t k = 0; k < filed_ && in.Read(&e, sizeof e); ++k) f(i++, e.seq, e.page);
        if (in.status().ok() && i < filed_) in.CutShort();
      }
      if (s.ok()) s = in.status();
      filed_ = 0;
    }
    for (const Entry& e : mem_) f(i++, e.seq, e.page);
    mem_.clear();
    return s;
  }
  void Remove() {
    out_.Close().IgnoreError();
    RemoveWorkFile(path_);
  }

 private:
  struct Entry {
    uint32_t seq, page;
  };
  std::string path_;
  size_t budget_ = 1;
  std::vector<Entry> mem_;
  uint64_t filed_ = 0;
  BinaryWriter out_{64 * 1024};
};

// A line naming a key, as the naming sort hands it back.
struct NamingLine {
  uint32_t key, position, page;
  uint64_t named_at;  // 1 + offset of its named pages, or 0
};

class Keying {
 public:
  Keying(KeyingInput& input, OccurrenceStore& store)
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
    key_lines_.Init(store.Path("key_lines.bin"), SpoolBudget(kKeyLineBytes));
    held_path_ = store.Path("held_lines.bin");
    named_path_ = store.Path("named_pages.bin");
    naming_ = std::make_unique<WordSorter>(
        store.folder(), std::max<size_t>(1, SpoolBudget(kNamingSortBytes) / kSortBytesPerRecord),
        kSmallSortWidth);
    naming_->set_file_prefix("naming_");
  }

  ~Keying() {
    key_lines_.Remove();
    held_out_.Close().IgnoreError();
    named_out_.Close().IgnoreError();
    RemoveWorkFile(held_path_);
    RemoveWorkFile(named_path_);
  }

  Status Run(WordSorter& sorter, const std::string& pair_file, const std::string& foreign_file) {
    if (!pairs_out_.Open(pair_file)) return pairs_out_.status();
    if (!held_out_.Open(held_path_)) return held_out_.status();
    if (!named_out_.Open(named_path_)) return named_out_.status();
    // The values' buckets are open beside the larger of the two sorts'
    // merges and the keying's own files.
    const size_t limit = OpenFileLimit();
    const size_t merging = std::max(sorter.EffectiveMergeWidth(), naming_->EffectiveMergeWidth());
    const size_t buckets = limit > merging + kKeyingFiles + 2 ? limit - merging - kKeyingFiles : 2;
    Status s = store_.BeginValues(buckets);
    if (!s.ok()) return s;
    records_total_ = store_.records();
    have_named_ = input_.named_keys.Next(&named_);
    WordRecord r;
    uint64_t position = 0;
    while (sorter.Next(&r)) {
      if (!have_key_ || !EqualsIgnoreCase(r.word, key_word_)) {
        if (have_key_) {
          s = EndKey();
          if (!s.ok()) return s;
        }
        StartKey(static_cast<uint32_t>(position), r.word);
      }
      s = Record(r, static_cast<uint32_t>(position));
      if (!s.ok()) return s;
      ++position;
    }
    if (!sorter.status().ok()) return sorter.status();
    if (!input_.named_keys.status().ok()) return input_.named_keys.status();
    if (have_key_) {
      s = EndKey();
      if (!s.ok()) return s;
    }
    sorter.Release();
    s = pairs_out_.Close();
    if (s.ok()) s = held_out_.Close();
    if (s.ok()) s = named_out_.Close();
    if (s.ok()) s = naming_->Finish();
    if (s.ok()) s = FinishHeldKeys(foreign_file);
    naming_.reset();
    if (!s.ok()) return s;
    return store_.EndValues();
  }

 private:
  void StartKey(uint32_t position, std::string_view word) {
    have_key_ = true;
    key_ = position;
    key_word_.assign(word);
    number_ = 0;
    pair_open_ = false;
    while (have_named_ && named_ < position) have_named_ = input_.named_keys.Next(&named_);
    held_ = have_named_ && named_ == position;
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

  Status Record(const WordRecord& r, uint32_t position) {
    const uint32_t page = input_.page_of_rank[r.page];
    const uint32_t number = ++number_;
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
      // A key that some word names waits for every line: its own go to the
      // held lines in number order.
      const uint32_t head[4] = {key_, r.seq, page, static_cast<uint32_t>(named.size())};
      held_out_.Write(head, sizeof head);
      held_out_.Write(named.data(), named.size() * sizeof(uint32_t));
    } else {
      Status s = key_lines_.Add(r.seq, page);
      if (!s.ok()) return s;
      ScanLine(page, named);
    }
    // A word that holds another key's text is a line of that key too; a key
    // beyond the last occurrence cannot exist.
    named_keys_.clear();
    ForEachKeyPosition(r.word, [&](uint32_t k) {
      if (k != key_ && k < records_total_ &&
          std::find(named_keys_.begin(), named_keys_.end(), k) == named_keys_.end()) {
        named_keys_.push_back(k);
      }
    });
    // A failed write of the held lines shows when they are closed.
    if (named_keys_.empty()) return Status();
    uint64_t named_at = 0;
    if (!named.empty()) {
      named_at = named_out_.offset() + 1;
      named_out_.Put32(static_cast<uint32_t>(named.size()));
      named_out_.Write(named.data(), named.size() * sizeof(uint32_t));
    }
    for (uint32_t k : named_keys_) {
      naming_word_.clear();
      AppendHex(&naming_word_, k);
      AppendHex(&naming_word_, position);
      Status s = naming_->Add({position, page, static_cast<uint32_t>(named_at),
                               static_cast<uint32_t>(named_at >> 32), naming_word_});
      if (!s.ok()) return s;
    }
    return Status();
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

  // The values of the key's own occurrences (those of the key-line buffer)
  // from the scans; the scans are then cleared for the next key.
  Status SetKeyValues(uint32_t key) {
    OccurrenceValues v;
    v.key = key;
    Status s = key_lines_.Drain([&](uint64_t i, uint32_t seq, uint32_t page) {
      v.number = static_cast<uint32_t>(i + 1);
      v.next_page = next_[page];
      v.block_count = run_state_[page] != 0 ? run_end_[page] : static_cast<uint32_t>(lines_);
      store_.SetValues(seq, v);
    });
    for (uint32_t p : touched_) {
      next_[p] = kNoPage;
      run_state_[p] = 0;
      run_end_[p] = 0;
    }
    touched_.clear();
    lines_ = 0;
    return s;
  }

  Status EndKey() {
    if (pair_open_) WritePairNow();
    pair_open_ = false;
    lines_ = 0;
    return held_ ? Status() : SetKeyValues(key_);
  }

  bool NextNaming(NamingLine* n) {
    WordRecord r;
    if (!naming_->Next(&r)) return false;
    n->key = ReadHex(r.word.substr(0, 8));
    n->position = ReadHex(r.word.substr(8, 8));
    n->page = r.page;
    n->named_at = static_cast<uint64_t>(r.column) << 32 | r.line;
    return true;
  }

  // The held keys, now that every line naming them is known: the naming
  // lines come in key and word order, the held lines in key order, so one
  // pass over both meets each key's lines in word order. Naming lines of a
  // key that does not exist meet no held line and are passed over.
  Status FinishHeldKeys(const std::string& foreign_file) {
    BinaryWriter foreign_out(256 * 1024);
    if (!foreign_out.Open(foreign_file)) return foreign_out.status();
    BinaryReader held_in(256 * 1024), named_in(64 * 1024);
    if (!held_in.Open(held_path_)) return held_in.status();
    if (!named_in.Open(named_path_)) return named_in.status();
    std::vector<uint32_t> line_named, naming_named;
    uint32_t head[4];
    auto next_held = [&] {
      if (!held_in.Read(head, sizeof head)) return false;
      line_named.resize(head[3]);
      if (!held_in.Read(line_named.data(), head[3] * sizeof(uint32_t))) return held_in.CutShort();
      return true;
    };
    NamingLine n;
    bool have_naming = NextNaming(&n);
    bool have_line = next_held();
    Status s;
    auto foreign = [&](uint32_t key) {
      naming_named.clear();
      uint32_t count = 0;
      if (n.named_at != 0 && named_in.ReadAt(n.named_at - 1, &count, sizeof count)) {
        naming_named.resize(count);
        if (!named_in.ReadAt(n.named_at + 3, naming_named.data(), count * sizeof(uint32_t))) {
          naming_named.clear();
        }
      }
      ScanLine(n.page, naming_named);
      WriteForeignLine(foreign_out, {key, n.page});
      have_naming = NextNaming(&n);
    };
    while (have_line && s.ok()) {
      const uint32_t key = head[0];
      while (have_naming && n.key < key) have_naming = NextNaming(&n);
      // Lines of other words before the key's own, then its own, then after.
      while (have_naming && n.key == key && n.position < key) foreign(key);
      while (have_line && head[0] == key && s.ok()) {
        ScanLine(head[2], line_named);
        s = key_lines_.Add(head[1], head[2]);
        have_line = next_held();
      }
      while (have_naming && n.key == key) foreign(key);
      if (s.ok()) s = SetKeyValues(key);
    }
    if (s.ok()) s = held_in.status();
    if (s.ok()) s = named_in.status();
    if (s.ok()) s = naming_->status();
    Status closed = foreign_out.Close();
    return s.ok() ? closed : s;
  }

  KeyingInput& input_;
  OccurrenceStore& store_;
  BinaryWriter pairs_out_;
  std::unordered_map<std::string, uint32_t> by_name_;
  std::vector<size_t> name_lengths_;
  std::vector<uint32_t> plain_rank_;
  uint64_t records_total_ = 0;

  bool have_key_ = false;
  uint32_t key_ = 0;
  std::string key_word_;
  uint32_t number_ = 0;
  KeyLineBuffer key_lines_;
  bool pair_open_ = false;
  uint32_t pair_page_ = 0;
  uint32_t pair_count_ = 0;
  PairFirst first_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> named_keys_;
  std::string naming_word_;

  // The scans of the current key.
  uint64_t lines_ = 0;
  uint32_t prev_page_ = 0;
  std::vector<uint32_t> next_;
  std::vector<uint8_t> run_state_;
  std::vector<uint32_t> run_end_;
  std::vector<uint32_t> touched_;

  // The keys that words name: the next of them, whether the current key is
  // one, their own lines and the lines that name them.
  bool have_named_ = false;
  uint32_t named_ = 0;
  bool held_ = false;
  std::string held_path_, named_path_;
  BinaryWriter held_out_{64 * 1024};
  BinaryWriter named_out_{16 * 1024};
  std::unique_ptr<WordSorter> naming_;
};

}  // namespace

Status KeyOccurrences(KeyingInput& input, WordSorter& sorter, OccurrenceStore& store,
                      const std::string& pair_file, const std::string& foreign_file) {
  return Keying(input, store).Run(sorter, pair_file, foreign_file);
}

void WriteForeignLine(BinaryWriter& out, const ForeignLine& line) {
  const uint32_t v[2] = {line.key, line.page};
  out.Write(v, sizeof v);
}

bool ForeignLineReader::Next(ForeignLine* line) {
  uint32_t v[2];
  if (!in_.Read(v, sizeof v)) return false;
  line->key = v[0];
  line->page = v[1];
  return true;
}

NamedKeys::NamedKeys()
    : budget_(std::max<size_t>(2, SpoolBudget(kNamedKeyBytes) / sizeof(uint32_t))) {}

NamedKeys::~NamedKeys() = default;

void NamedKeys::Compact() {
  std::sort(keys_.begin(), keys_.end());
  keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

// The keys held go to the sort as words of eight hexadecimal digits.
Status NamedKeys::Spill() {
  if (!spilled_) {
    spilled_ = std::make_unique<WordSorter>(
        folder_, std::max<size_t>(1, budget_ * sizeof(uint32_t) / kSortBytesPerRecord),
        kSmallSortWidth);
    spilled_->set_file_prefix("named_");
  }
  std::string word;
  for (uint32_t k : keys_) {
    word.clear();
    AppendHex(&word, k);
    Status s = spilled_->Add({0, 0, 0, 0, word});
    if (!s.ok()) return s;
  }
  keys_.clear();
  return Status();
}

Status NamedKeys::Add(uint32_t key) {
  if (!status_.ok()) return status_;
  keys_.push_back(key);
  if (keys_.size() < budget_) return Status();
  // Repeats go first; the keys go to the sort only when most are distinct.
  Compact();
  if (keys_.size() > budget_ / 2) status_ = Spill();
  return status_;
}

Status NamedKeys::Finish(uint64_t records) {
  if (!status_.ok()) return status_;
  records_ = records;
  Compact();
  keys_.erase(std::lower_bound(keys_.begin(), keys_.end(),
                               static_cast<uint32_t>(std::min<uint64_t>(records, UINT32_MAX))),
              keys_.end());
  if (spilled_) {
    status_ = Spill();
    if (status_.ok()) status_ = spilled_->Finish();
  }
  return status_;
}

bool NamedKeys::Next(uint32_t* key) {
  if (!status_.ok()) return false;
  if (!spilled_) {
    if (cursor_ >= keys_.size()) return false;
    *key = keys_[cursor_++];
    return true;
  }
  WordRecord r;
  while (spilled_->Next(&r)) {
    const uint32_t k = ReadHex(r.word);
    if (k >= records_) break;
    if (have_last_ && k == last_) continue;
    have_last_ = true;
    last_ = k;
    *key = k;
    return true;
  }
  status_ = spilled_->status();
  spilled_.reset();
  keys_.clear();
  return false;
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
