// Key-word lists: the per-group occurrence lists, the all-groups key list,
// one key occurrence file per key and the group word-position lists with
// the next page that holds each word.
//
// The lists come from a few sequential passes instead of one search per page
// or per record: wrd_06.txt once (it already holds the group occurrence lines
// in sorted order, and tells each page's share of every list), wrd_08.txt
// once (every record written straight to its place in its group's lists),
// wrd_03.txt twice (keys, then every key occurrence file in one go). While a key occurrence file is
// written, the next page and the occurrence-block count of every page of the
// key are worked out from its lines and kept in IndexData.
#include "index/key_word_lists.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/io.h"
#include "common/line_sort.h"
#include "common/numbers.h"
#include "common/record.h"
#include "services/commands.h"
#include "services/folders.h"
#include "services/progress.h"

namespace docbase {
namespace {

std::string GroupList(int number, long g) {
  return "wrd_" + Decimal(number) + "_" + Decimal(g) + ".txt";
}

// Calls f(text) for every key text ("id" and eight or more digits; a longer
// run of digits also holds the shorter key texts) that stands in `text`.
template <typename F>
void ForEachKeyText(std::string_view text, F&& f) {
  size_t at = text.find("id");
  while (at != std::string_view::npos) {
    size_t digits = 0;
    while (at + 2 + digits < text.size() && text[at + 2 + digits] >= '0' &&
           text[at + 2 + digits] <= '9') {
      ++digits;
    }
    for (size_t d = 8; d <= digits; ++d) f(text.substr(at, 2 + d));
    at = text.find("id", at + 1);
  }
}

// A line of wrd_03.txt that holds the text of a key other than its own: the
// text search puts it into that key's occurrence file too.
struct ForeignLine {
  uint64_t seq;
  std::string line;
};
struct ForeignEntry {
  uint32_t key;
  uint32_t line;  // index into the foreign lines
};

// Random-access output: the records of each page land at the page's own
// place in the file, through a small buffer per page. Like every writer of
// the run it never writes through a link at its name.
class PlacedOutput {
 public:
  bool Open(const std::string& path) {
    path_ = path;
    f_ = OpenForWriting(path);
    if (f_ == nullptr) Failed("create");
    return f_ != nullptr;
  }
  void Put(uint64_t offset, const std::string& bytes) {
    if (f_ == nullptr || bytes.empty()) return;
#ifdef _WIN32
    int rc = _fseeki64(f_, static_cast<long long>(offset), SEEK_SET);
#else
    int rc = fseeko(f_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (rc != 0 || std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
      Failed("write");
    }
    CountBytesWritten(bytes.size());
  }
  void Close() {
    if (f_ != nullptr && std::fclose(f_) != 0) Failed("write");
    f_ = nullptr;
  }

 private:
  // Records the failure with its reason, as every writer of the run does.
  void Failed(const char* what) {
    RecordFailure(Status::FromErrno(std::string("cannot ") + what + " " + path_, errno));
  }

  FILE* f_ = nullptr;
  std::string path_;
};

// Page name to page index without building a string per look-up.
class PageIndexMap {
 public:
  void Build(const std::vector<std::string>* names) {
    names_ = names;
    size_t cap = 16;
    while (cap < names->size() * 2) cap *= 2;
    slots_.assign(cap, kEmpty);
    for (size_t i = 0; i < names->size(); ++i) {
      size_t h = Hash((*names)[i]) & (cap - 1);
      while (slots_[h] != kEmpty) h = (h + 1) & (cap - 1);
      slots_[h] = static_cast<uint32_t>(i);
    }
  }
  long Find(std::string_view name) const {
    if (slots_.empty()) return -1;
    size_t mask = slots_.size() - 1;
    for (size_t h = Hash(name) & mask;; h = (h + 1) & mask) {
      uint32_t v = slots_[h];
      if (v == kEmpty) return -1;
      if ((*names_)[v] == name) return v;
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xffffffffu;
  static size_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  const std::vector<std::string>* names_ = nullptr;
  std::vector<uint32_t> slots_;
};

struct PageSlot {
  int group = 0;            // 1-based
  uint64_t size[3] = {0, 0, 0};
  uint64_t offset[3] = {0, 0, 0};
  std::string buf[3];
};

class KeyWordLists {
 public:
  KeyWordLists(RunState& state, IndexData* data) : state_(state), data_(*data) {}

  void Run() {
    ReadGroups();
    ReadKeys();
    // The key occurrence files (one small file per key) are written on a
    // second thread while this one writes the group lists; the two share
    // only read-only data until the join.
    std::thread key_files([this] { WriteKeyFiles(); });
    MeasurePages();
    WriteGroupLists();
    // The sort of the key-ordered lists runs beside the position lists once
    // the key files are done.
    key_files.join();
    std::thread sorter([this] { SortKeyOrderedLists(); });
    for (size_t k = 0; k < data_.keys.size(); ++k) {
      data_.keys[k].first_pair = key_summaries_[k].first_pair;
      data_.keys[k].pair_count = key_summaries_[k].pair_count;
      data_.keys[k].total_lines = key_summaries_[k].total_lines;
    }
    data_.pairs = std::move(pairs_);
    WritePositionLists();
    sorter.join();
    Progress(state_, 50);
    RecordFailure(PlaceWrd24Folder());
  }

 private:
  long PageIndex(std::string_view page) const { return page_index_.Find(page); }

  void ReadGroups() {
    groups_ = state_.page_groups;
    std::vector<std::pair<std::string, int>> found;
    std::string_view line, f[1];
    for (long g = 1; g <= groups_; ++g) {
      LineReader in;
      in.Open("group_search_" + Decimal(g) + ".txt");
      while (in.Next(&line)) {
        ParseRecord(line, f, 1);
        found.emplace_back(std::string(f[0]), static_cast<int>(g));
      }
    }
    group_pages_.assign(static_cast<size_t>(groups_), {});
    for (auto& [name, g] : found) data_.pages.push_back(name);
    std::sort(data_.pages.begin(), data_.pages.end());
    data_.pages.erase(std::unique(data_.pages.begin(), data_.pages.end()),
                      data_.pages.end());
    page_index_.Build(&data_.pages);
    for (const std::string& name : data_.pages) name_lengths_.push_back(name.size());
    std::sort(name_lengths_.begin(), name_lengths_.end());
    name_lengths_.erase(std::unique(name_lengths_.begin(), name_lengths_.end()),
                        name_lengths_.end());
    slots_.resize(data_.pages.size());
    for (auto& [name, g] : found) {
      uint32_t p = static_cast<uint32_t>(PageIndex(name));
      if (slots_[p].group != 0) continue;  // a page stands in one group only
      slots_[p].group = g;
      group_pages_[static_cast<size_t>(g - 1)].push_back(p);
    }
  }

  // First pass over wrd_03.txt: the keys, and the lines that hold the text
  // of another key.
  void ReadKeys() {
    LineReader in;
    in.Open("wrd_03.txt");
    std::string_view line, f[5];
    std::string last_key;
    std::vector<std::pair<std::string, uint32_t>> candidates;
    uint64_t seq = 0;
    while (in.Next(&line)) {
      ParseRecord(line, f, 5);
      std::string_view key = f[4];
      if (key != last_key && f[0].find("page_") != std::string_view::npos) {
        IndexData::KeySummary s;
        s.key.assign(key);
        s.word_length = static_cast<uint32_t>(f[3].size());
        data_.keys.push_back(std::move(s));
        last_key.assign(key);
      }
      bool stored = false;
      ForEachKeyText(line, [&](std::string_view text) {
        if (text == key) return;
        if (!stored) {
          foreign_lines_.push_back({seq, std::string(line)});
          stored = true;
        }
        candidates.emplace_back(std::string(text),
                                static_cast<uint32_t>(foreign_lines_.size() - 1));
      });
      ++seq;
    }
    std::sort(data_.keys.begin(), data_.keys.end(),
              [](const IndexData::KeySummary& a, const IndexData::KeySummary& b) {
                return a.key < b.key;
              });
    data_.IndexKeys();
    for (auto& [text, index] : candidates) {
      long k = data_.FindKey(text);
      if (k >= 0) foreign_.push_back({static_cast<uint32_t>(k), index});
    }
    // By key, then in the order of wrd_03.txt; a line that names a key twice
    // goes into its file once.
    std::sort(foreign_.begin(), foreign_.end(),
              [&](const ForeignEntry& a, const ForeignEntry& b) {
                if (a.key != b.key) return a.key < b.key;
                return foreign_lines_[a.line].seq < foreign_lines_[b.line].seq;
              });
    foreign_.erase(std::unique(foreign_.begin(), foreign_.end(),
                               [](const ForeignEntry& a, const ForeignEntry& b) {
                                 return a.key == b.key && a.line == b.line;
                               }),
                   foreign_.end());
  }

  // wrd_11_G, wrd_13_G and wrd_15.txt: page by page in group order, within a
  // page in the order of wrd_08.txt. A first pass measures every page's share
  // of each list; the second writes each record at its page's place.
  // wrd_11_G, wrd_13_G and wrd_15.txt: page by page in group order, within a
  // page in the order of wrd_08.txt. MeasurePages has found every page's
  // share of each list, so each record is written straight to its place.
  void WriteGroupLists() {
    std::string_view line, f[8];
    uint64_t all = 0;
    for (long g = 1; g <= groups_; ++g) {
      uint64_t at[2] = {0, 0};
      for (uint32_t p : group_pages_[static_cast<size_t>(g - 1)]) {
        PageSlot& slot = slots_[p];
        slot.offset[0] = at[0];
        slot.offset[1] = at[1];
        slot.offset[2] = all;
        at[0] += slot.size[0];
        at[1] += slot.size[1];
        all += slot.size[2];
      }
    }

    // Small groups make many groups: the group lists are written a batch of
    // groups per pass over wrd_08.txt, so that the open files stay few.
    constexpr long kGroupsPerPass = 100;
    PlacedOutput out15;
    out15.Open("wrd_15.txt");
    std::vector<PlacedOutput> out11(static_cast<size_t>(std::min(groups_, kGroupsPerPass)));
    std::vector<PlacedOutput> out13(out11.size());
    size_t pages = std::max<size_t>(1, slots_.size());
    size_t cap = std::clamp<size_t>((24u << 20) / (3 * pages), 1024, 65536);
    long first = 1;  // the first group of the pass
    auto flush = [&](PageSlot& slot, int which) {
      std::string& b = slot.buf[which];
      if (b.empty()) return;
      PlacedOutput& o = which == 2 ? out15
                        : which == 0 ? out11[static_cast<size_t>(slot.group - first)]
                                     : out13[static_cast<size_t>(slot.group - first)];
      o.Put(slot.offset[which], b);
      slot.offset[which] += b.size();
      b.clear();
    };
    auto quoted = [](std::string& b, std::string_view v, bool last) {
      b += '"';
      b += v;
      b += last ? "\"\r\n" : "\",";
    };
    for (; first <= groups_; first += kGroupsPerPass) {
      const long last = std::min(groups_, first + kGroupsPerPass - 1);
      for (long g = first; g <= last; ++g) {
        out11[static_cast<size_t>(g - first)].Open(GroupList(11, g));
        out13[static_cast<size_t>(g - first)].Open(GroupList(13, g));
      }
      LineReader in;
      in.Open("wrd_08.txt");
      while (in.Next(&line)) {
        ParseRecord(line, f, 8);
        long p = PageIndex(f[2]);
        if (p < 0) continue;
        PageSlot& slot = slots_[static_cast<size_t>(p)];
        if (slot.group < first || slot.group > last) continue;
        std::string_view P = f[2], L = f[3], C = f[4], W = f[5], K = f[1], N = f[7];
        for (int which = 0; which < 3; ++which) {
          std::string& b = slot.buf[which];
          if (b.capacity() < cap) b.reserve(cap);
          if (which == 1) quoted(b, K, false);
          if (which == 2) {
            quoted(b, K, false);
            b += '"';
            AppendRightAligned(&b, slot.group, 5);
            b += "\",";
          }
          quoted(b, P, false);
          quoted(b, L, false);
          quoted(b, C, false);
          quoted(b, W, false);
          if (which != 2) quoted(b, K, false);
          quoted(b, N, true);
          if (b.size() >= cap - 512) flush(slot, which);
        }
      }
      for (PageSlot& slot : slots_) {
        if (slot.group < first || slot.group > last) continue;
        for (int which = 0; which < 3; ++which) {
          flush(slot, which);
          std::string().swap(slot.buf[which]);
        }
      }
      for (long g = first; g <= last; ++g) {
        out11[static_cast<size_t>(g - first)].Close();
        out13[static_cast<size_t>(g - first)].Close();
      }
    }
    out15.Close();
  }

  // wrd_12_G is wrd_11_G in byte order: the same lines as wrd_06.txt, which
  // stands in that order already. The same pass measures each page's share
  // of wrd_11_G (the same line), wrd_13_G (the key in front) and wrd_15.txt
  // (key and group field in front), and counts the lines that hold a key's
  // text, for the count cross-links.
  void MeasurePages() {
    data_.group_lines.assign(static_cast<size_t>(groups_),
                             std::vector<uint32_t>(data_.keys.size(), 0));
    // The groups follow one another in wrd_06.txt, so one list is open at a
    // time; a group without lines still gets its (empty) list.
    LineWriter out;
    long open_group = 0;
    auto open_up_to = [&](long g) {
      while (open_group < g) {
        out.Close();
        out.Open(GroupList(12, ++open_group));
      }
    };
    LineReader in;
    in.Open("wrd_06.txt");
    std::string_view line, f[6];
    std::string last_page;
    long page = -1;
    std::vector<long> named;
    while (in.Next(&line)) {
      ParseRecord(line, f, 6);
      if (f[0] != last_page) {
        last_page.assign(f[0]);
        page = PageIndex(f[0]);
      }
      if (page < 0) continue;
      PageSlot& slot = slots_[static_cast<size_t>(page)];
      if (slot.group < open_group) {
        // Not expected: a page out of group order. Its line goes to the end
        // of its group's list all the same.
        LineWriter late;
        late.Open(GroupList(12, slot.group), true);
        late.Line(line);
        late.Close();
      } else {
        open_up_to(slot.group);
        out.Line(line);
      }
      const uint64_t length = line.size() + 2;
      const uint64_t g5 = slot.group < 100000 ? 5 : Decimal(slot.group).size();
      slot.size[0] += length;
      slot.size[1] += length + f[4].size() + 3;
      slot.size[2] += length + g5 + 3;
      // A line of wrd_11_G holds its own key, and any key text its word holds.
      std::vector<uint32_t>& counts = data_.group_lines[static_cast<size_t>(slot.group - 1)];
      long own = data_.FindKey(f[4]);
      if (own >= 0) ++counts[static_cast<size_t>(own)];
      named.clear();
      auto note = [&](std::string_view text) {
        long k = data_.FindKey(text);
        if (k < 0 || k == own) return;
        if (std::find(named.begin(), named.end(), k) != named.end()) return;
        named.push_back(k);
        ++counts[static_cast<size_t>(k)];
      };
      ForEachKeyText(f[3], note);
      if (f[4].size() > 10) ForEachKeyText(f[4], note);
    }
    open_up_to(groups_);
    out.Close();
  }

  // wrd_14_G is wrd_13_G sorted.
  void SortKeyOrderedLists() {
    for (long g = 1; g <= groups_; ++g) {
      Status s = SortLinesBounded(GroupList(13, g), GroupList(14, g), false, 24u << 20);
      if (!s.ok()) return RecordFailure(s);
    }
  }

  // Second pass over wrd_03.txt: each key's own lines stand together; the
  // lines of other keys that hold its text join them in file order.
  void WriteKeyFiles() {
    key_summaries_.assign(data_.keys.size(), KeyCounts());
    const size_t pages = data_.pages.size();
    run_end_.assign(pages, 0);
    run_state_.assign(pages, 0);
    next_.assign(pages, IndexData::kNoPage);

    LineReader in;
    in.Open("wrd_03.txt");
    std::string_view line, f[5];
    uint64_t seq = 0;
    long key = -1;
    size_t foreign_at = 0;
    std::string last_key;
    while (in.Next(&line)) {
      ParseRecord(line, f, 5);
      if (f[4] != last_key) {
        if (key >= 0) EndKey(key, &foreign_at);
        last_key.assign(f[4]);
        key = data_.FindKey(f[4]);
        if (key >= 0) StartKey(key, &foreign_at, seq);
      }
      if (key >= 0) {
        long p = PageIndex(f[0]);
        if (p >= 0 && (own_pages_.empty() || own_pages_.back() != static_cast<uint32_t>(p))) {
          own_pages_.push_back(static_cast<uint32_t>(p));
        }
        KeyLine(line, f[0]);
      }
      ++seq;
    }
    if (key >= 0) EndKey(key, &foreign_at);
  }

  void StartKey(long key, size_t* foreign_at, uint64_t seq) {
    key_file_.Open(data_.keys[static_cast<size_t>(key)].key + ".txt");
    lines_ = 0;
    prev_page_.clear();
    own_pages_.clear();
    while (*foreign_at < foreign_.size() &&
           foreign_[*foreign_at].key < static_cast<uint32_t>(key)) {
      ++*foreign_at;
    }
    while (*foreign_at < foreign_.size() &&
           foreign_[*foreign_at].key == static_cast<uint32_t>(key) &&
           foreign_lines_[foreign_[*foreign_at].line].seq < seq) {
      ForeignKeyLine(foreign_lines_[foreign_[*foreign_at].line].line);
      ++*foreign_at;
    }
  }

  void EndKey(long key, size_t* foreign_at) {
    while (*foreign_at < foreign_.size() &&
           foreign_[*foreign_at].key == static_cast<uint32_t>(key)) {
      ForeignKeyLine(foreign_lines_[foreign_[*foreign_at].line].line);
      ++*foreign_at;
    }
    key_file_.Close();
    KeyCounts& s = key_summaries_[static_cast<size_t>(key)];
    s.first_pair = static_cast<uint32_t>(pairs_.size());
    s.total_lines = static_cast<uint32_t>(lines_);
    std::sort(own_pages_.begin(), own_pages_.end());
    own_pages_.erase(std::unique(own_pages_.begin(), own_pages_.end()), own_pages_.end());
    for (uint32_t p : own_pages_) {
      IndexData::PagePair pair;
      pair.page = p;
      pair.block_count = run_state_[p] != 0 ? run_end_[p] : static_cast<uint32_t>(lines_);
      pair.next_page = next_[p];
      pairs_.push_back(pair);
    }
    s.pair_count = static_cast<uint32_t>(pairs_.size() - s.first_pair);
    for (uint32_t p : touched_) {
      run_end_[p] = 0;
      run_state_[p] = 0;
      next_[p] = IndexData::kNoPage;
    }
    touched_.clear();
  }

  void ForeignKeyLine(const std::string& line) {
    std::string_view f[1];
    ParseRecord(line, f, 1);
    KeyLine(line, f[0]);
  }

  // One line of the current key's occurrence file: written out, and fed to
  // the two scans that the rendering needs.
  void KeyLine(std::string_view line, std::string_view page) {
    key_file_.Line(line);
    ++lines_;
    // Next page: the page met right after the first run of a page's lines
    // that is followed by a greater page name.
    if (lines_ > 1 && page != prev_page_) {
      long prev = PageIndex(prev_page_);
      if (prev >= 0 && next_[static_cast<size_t>(prev)] == IndexData::kNoPage &&
          page > std::string_view(prev_page_)) {
        long p = PageIndex(page);
        if (p >= 0) {
          next_[static_cast<size_t>(prev)] = static_cast<uint32_t>(p);
          touched_.push_back(static_cast<uint32_t>(prev));
        }
      }
    }
    prev_page_.assign(page);
    // Block count: the end of the first run of lines that contain a page's
    // name anywhere (normally as the page field; a word may name a page too).
    contained_.clear();
    long p = PageIndex(page);
    if (p >= 0) contained_.push_back(static_cast<uint32_t>(p));
    size_t at = line.find("page_", page.size() + 2);
    while (at != std::string_view::npos) {
      for (size_t len : name_lengths_) {
        if (at + len > line.size()) continue;
        long q = PageIndex(line.substr(at, len));
        if (q >= 0 && std::find(contained_.begin(), contained_.end(),
                                static_cast<uint32_t>(q)) == contained_.end()) {
          contained_.push_back(static_cast<uint32_t>(q));
        }
      }
      at = line.find("page_", at + 1);
    }
    const uint32_t i = static_cast<uint32_t>(lines_);
    for (uint32_t c : contained_) {
      uint8_t& st = run_state_[c];
      if (st == 0) {
        st = 1;
        run_end_[c] = i;
        touched_.push_back(c);
      } else if (st == 1) {
        if (run_end_[c] + 1 == i) run_end_[c] = i;
        else st = 2;
      }
    }
  }

  // wrd_24_G: the sorted group list with the next page of every record.
  void WritePositionLists() {
    LineWriter out;
    std::string_view line, f[6];
    std::string last_page;
    long page = -1;
    for (long g = 1; g <= groups_; ++g) {
      LineReader in;
      in.Open(GroupList(12, g));
      out.Open("wrd_24_" + Decimal(g) + ".txt");
      while (in.Next(&line)) {
        ParseRecord(line, f, 6);
        if (f[0] != last_page) {
          last_page.assign(f[0]);
          page = PageIndex(f[0]);
        }
        std::string_view next;
        long k = data_.FindKey(f[4]);
        if (k >= 0 && page >= 0) {
          const IndexData::PagePair* pair = data_.FindPair(k, static_cast<uint32_t>(page));
          if (pair != nullptr && pair->next_page != IndexData::kNoPage) {
            next = data_.pages[pair->next_page];
          }
        }
        WriteRecord(out, {f[0], f[1], f[2], f[3], f[4], f[5], next});
      }
      out.Close();
    }
  }

  // A copy of the group word-position lists in the folder wrd_24, as the
  // clean-up expects to find it. A link in its place that stays, a folder
  // that cannot be made or a copy that fails ends the run, as a failed
  // copy does; an old list that stays in it is only complained about.
  Status PlaceWrd24Folder() {
    Status s = RemoveFolderLink("wrd_24");  // never written through
    if (!s.ok()) return s;
    if (FolderPresent("wrd_24", PresenceListing::kBareDir01)) {
      ListFull("wrd_24", "", JoinPath("wrd_24", "f_01.txt")).IgnoreError();
      DeleteFiles("wrd_24", "*.txt").IgnoreError();
    } else {
      s = MakeFolder("wrd_24");
      if (!s.ok()) return s;
    }
    for (const std::string& name : MatchingEntries("", "wrd_24*.txt")) {
      if (IsFolder(name)) continue;
      s = LinkOrCopy(name, JoinPath("wrd_24", name));
      if (!s.ok()) return s;
    }
    // Copying them back into the program folder would change no byte.
    return Status();
  }

  RunState& state_;
  IndexData& data_;
  long groups_ = 0;
  PageIndexMap page_index_;
  std::vector<size_t> name_lengths_;
  std::vector<PageSlot> slots_;
  std::vector<std::vector<uint32_t>> group_pages_;
  std::vector<ForeignLine> foreign_lines_;
  std::vector<ForeignEntry> foreign_;

  // Written by the key-file thread only, until the join.
  struct KeyCounts {
    uint32_t first_pair = 0;
    uint32_t pair_count = 0;
    uint32_t total_lines = 0;
  };
  std::vector<KeyCounts> key_summaries_;
  std::vector<IndexData::PagePair> pairs_;
  LineWriter key_file_{64 * 1024};
  uint64_t lines_ = 0;
  std::string prev_page_;
  std::vector<uint32_t> own_pages_;
  std::vector<uint32_t> run_end_;
  std::vector<uint8_t> run_state_;
  std::vector<uint32_t> next_;
  std::vector<uint32_t> touched_;
  std::vector<uint32_t> contained_;
};

}  // namespace

void RunKeyWordLists(RunState& state, IndexData* data) {
  *data = IndexData();
  KeyWordLists(state, data).Run();
}

}  // namespace docbase
