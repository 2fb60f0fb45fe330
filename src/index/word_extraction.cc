// Word extraction: one pass over the page list and each page's lines. Lines
// inside script and style blocks, links to numbered anchors above 2000 and
// lines marked "look_at:" are skipped; the rest are cut at the spaces that
// lie outside tags.
#include "index/word_extraction.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/keying.h"
#include "services/commands.h"
#include "services/progress.h"

namespace docbase {
namespace {

// A link whose target reads as a number above this is a link to a numbered
// anchor of the rendered page, not text.
constexpr double kHighestTextAnchor = 2000;

}  // namespace

bool WordCutter::PassesFilters(std::string_view line, LineScanState* st) {
  // Script keywords count in exact case only.
  if (!st->script_opened && !st->script_closed && IsTagLed(line, "script")) {
    st->script_opened = true;
  }
  if (st->script_opened && !st->script_closed && IsTagLed(line, "/script")) {
    st->script_closed = true;
  }
  if (st->script_opened) {
    // The line that closes the block yields nothing either.
    if (st->script_closed) st->script_opened = st->script_closed = false;
    return false;
  }

  // Style keywords count in any case; a "style=" attribute opens no block.
  if (!st->style_opened && !st->style_closed && !Contains(line, "style=") &&
      IsTagLed(lower_, "style")) {
    st->style_opened = true;
  }
  if (st->style_opened && !st->style_closed && IsTagLed(lower_, "/style")) {
    st->style_closed = true;
  }
  if (st->style_opened) {
    if (st->style_closed) st->style_opened = st->style_closed = false;
    return false;
  }

  // A link's target is read from the third byte after its keyword, which
  // passes over the opening quote and the "#" of an anchor.
  std::string_view lower = lower_;
  size_t link = lower.find("href=");
  size_t keyword_size = 5;
  if (link == std::string_view::npos) {
    link = lower.find("href =");
    keyword_size = 6;
  }
  if (link == std::string_view::npos) return true;
  size_t target = link + keyword_size + 2;
  std::string_view rest = target < lower.size() ? lower.substr(target) : "";
  if (ReadNumber(rest) > kHighestTextAnchor) return false;
  size_t marker = lower.find("look_at:");
  return marker == std::string_view::npos || marker >= link;
}

bool WordCutter::BuildSpans(std::string_view line, bool* carried_tag) {
  spans_.clear();
  const long n = static_cast<long>(line.size());
  size_t scan = 0;  // 0-based index of the first byte after the scan position
  if (*carried_tag) {
    size_t close = line.find('>');
    if (close == std::string_view::npos) return false;  // wholly inside the tag
    spans_.push_back({1, static_cast<long>(close) + 1});
    *carried_tag = false;
    scan = close + 1;
  }
  for (;;) {
    size_t open = line.find('<', scan);
    if (open == std::string_view::npos) break;
    size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) {
      spans_.push_back({static_cast<long>(open) + 1, n});
      *carried_tag = true;
      break;
    }
    spans_.push_back({static_cast<long>(open) + 1, static_cast<long>(close) + 1});
    scan = close + 1;
  }
  // A line that is nothing but the start of an unclosed tag is skipped.
  return !(*carried_tag && spans_.size() == 1 && spans_[0].start == 1 &&
           spans_[0].end == n);
}

void WordCutter::Candidate(std::string_view line, long first, long last,
                           long scan_pos) {
  if (last < first) return;
  std::string_view w = line.substr(static_cast<size_t>(first - 1),
                                   static_cast<size_t>(last - first + 1));
  long column = first;
  if (w.front() == '"') {
    w.remove_prefix(1);
    ++column;
  }
  if (!w.empty() && w.back() == '"') w.remove_suffix(1);
  if (w.size() < 3) return;
  size_t offset = text_.size();
  text_.append(w);
  for (size_t i = offset; i < text_.size(); ++i) {
    if (text_[i] == '"') text_[i] = '\'';
  }
  cuts_.push_back({offset, w.size(), column, scan_pos});
}

// Walks the line with the cursors S (last outside space), L (last span
// start) and R (last span end). Only span starts, span ends, outside spaces
// and the last position can yield a word, so the walk jumps from one of
// those to the next; positions strictly inside a span do nothing.
void WordCutter::CutWords(std::string_view line) {
  const long n = static_cast<long>(line.size());
  size_t href = lower_.find("href=");
  const long href_pos = href == std::string::npos ? 0 : static_cast<long>(href) + 1;
  long L = 0, R = 0, S = 0;

  auto at_space = [&](long h) {
    long P = S;
    S = h;
    if (L == 0 && R == 0) Candidate(line, P + 1, h - 1, h);  // no tag yet
    if (L < R && P < L) Candidate(line, R + 1, h - 1, h);    // a tag closed since
    if (L < R && R < P) Candidate(line, P + 1, h - 1, h);    // the space came later
  };
  auto at_last = [&](long h) {
    if (S < L && L < R) Candidate(line, R + 1, n, h);
    if (R < S && S < n) Candidate(line, S + 1, n, h);
    if (L == 0 && R == 0 && S == 0) Candidate(line, 1, n, h);
  };
  // The spaces among positions from..to, which lie outside every span.
  auto spaces = [&](long from, long to) {
    while (from <= to) {
      const char* base = line.data();
      const void* hit = std::memchr(base + from - 1, ' ', static_cast<size_t>(to - from + 1));
      if (hit == nullptr) break;
      long h = static_cast<long>(static_cast<const char*>(hit) - base) + 1;
      at_space(h);
      from = h + 1;
    }
  };

  long next = 1;
  for (const Span& span : spans_) {
    spaces(next, span.start - 1);
    const long h = span.start;
    L = h;
    if (span.end == h) R = h;
    if (R < L && S < R) {
      // Text standing between two tags on a link line is a one-word link
      // text: the rest of the line is left alone.
      if (href_pos != 0 && href_pos < R) return;
      Candidate(line, R + 1, h - 1, h);
    }
    if (R < S && S < h) Candidate(line, S + 1, h - 1, h);
    if (h == n) at_last(h);
    if (span.end != h) {
      R = span.end;
      if (span.end == n) at_last(n);
    }
    next = span.end + 1;
  }
  spaces(next, n);
  if (next <= n) at_last(n);
}

bool WordCutter::CutLine(std::string_view line, LineScanState* state,
                         std::vector<CutWord>* words) {
  words->clear();
  cuts_.clear();
  text_.clear();
  lower_.assign(line);
  AsciiLowerInPlace(&lower_);
  if (!PassesFilters(line, state)) return false;
  if (!BuildSpans(line, &state->carried_tag)) return false;
  CutWords(line);
  for (const Cut& c : cuts_) {
    words->push_back({std::string_view(text_.data() + c.offset, c.size),
                      c.column, c.scan_pos});
  }
  return true;
}

Status CutIndexedWords(std::string_view page, WordCutter& cutter, LineScanState* scan,
                       const std::function<Status(uint32_t, uint32_t, std::string_view)>& f) {
  std::vector<CutWord> words;
  std::string lower;
  scan->StartPage();
  uint32_t line_number = 0;
  LineCursor lines(page);
  std::string_view line;
  while (lines.Next(&line)) {
    ++line_number;
    if (!cutter.CutLine(line, scan, &words)) continue;
    for (const CutWord& w : words) {
      // Every later step reads a word as a list field: at most so many
      // bytes, and none that holds the entity of a blank.
      std::string_view word = w.word.substr(0, std::min(w.word.size(), kMaxFieldBytes));
      lower.assign(word);
      AsciiLowerInPlace(&lower);
      if (lower.find("&nbsp;") != std::string::npos) continue;
      Status s = f(line_number, static_cast<uint32_t>(w.column), word);
      if (!s.ok()) return s;
    }
  }
  return Status();
}

Flow RunWordExtraction(RunState& state, const std::vector<std::string>& names,
                       const NextPage& next_page, OccurrenceStore& store, WordSorter& sorter,
                       KeyingInput* keying) {
  // The page list that publishing reads.
  LineWriter list(64 * 1024);
  list.Open("dir_02.txt");
  for (const std::string& name : names) list.Line(name);
  if (!list.Close()) return Flow::Go();

  // The sort sees pages by their rank in page-name order.
  std::vector<uint32_t> rank(names.size());
  keying->page_of_rank.resize(names.size());
  for (uint32_t i = 0; i < names.size(); ++i) keying->page_of_rank[i] = i;
  std::stable_sort(keying->page_of_rank.begin(), keying->page_of_rank.end(),
                   [&](uint32_t a, uint32_t b) { return PageNameLess(names[a], names[b]); });
  for (uint32_t r = 0; r < names.size(); ++r) rank[keying->page_of_rank[r]] = r;

  keying->named_keys.set_folder(store.folder());
  Status s = store.Begin();
  if (!s.ok()) return EndRun(s);
  std::string_view page;
  WordCutter cutter;
  LineScanState scan;  // the carried tag crosses from page to page
  for (uint32_t p = 0; p < names.size(); ++p) {
    store.AddPage(names[p]);
    s = next_page(&page);
    if (!s.ok()) return EndRun(s);
    s = CutIndexedWords(page, cutter, &scan, [&](uint32_t line, uint32_t column,
                                                 std::string_view word) {
      const uint32_t seq = static_cast<uint32_t>(store.records());
      if (!store.AddWord(line, column, word)) {
        return Status::Failed(FailureCause::kTooLarge,
                              "a run indexes at most " + std::to_string(store.most_records()) +
                                  " words; these texts hold more");
      }
      Status named;
      ForEachKeyPosition(word, [&](uint32_t k) {
        if (named.ok()) named = keying->named_keys.Add(k);
      });
      if (!named.ok()) return named;
      return sorter.Add({seq, rank[p], line, column, word});
    });
    if (!s.ok()) return EndRun(s);
  }
  s = store.EndExtraction();
  if (!s.ok()) return EndRun(s);
  s = keying->named_keys.Finish(store.records());
  if (!s.ok()) return EndRun(s);
  Progress(state, 10);
  return Flow::Go();
}

}  // namespace docbase
