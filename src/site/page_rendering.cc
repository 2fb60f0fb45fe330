// Page rendering. The group word-position list drives everything: words are
// never searched for in the page text. Each record names a line and a byte
// column, so the renderer walks the page forwards, copying the text between
// words unchanged and wrapping each word in its span and occurrence block.
// The numbered pages come from the run's page store; each rendered page is
// written once, straight into htm_out.
#include "site/page_rendering.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/blob_store.h"
#include "common/io.h"
#include "common/line_sort.h"
#include "common/numbers.h"
#include "common/record.h"
#include "services/commands.h"
#include "site/fragments.h"

namespace docbase {
namespace {

// The neighbours of every page in the sorted page list, looked up by the
// lower-cased page name: a binary search of the list, so that no group
// pays for an index of all the pages.
class PageNeighbours {
 public:
  explicit PageNeighbours(const std::vector<std::string>& names) : names_(names) {}
  /// Sets `*before` and `*next` (views into the list, empty for none).
  void Find(const std::string& lower_page, std::string_view* before,
            std::string_view* next) const {
    *before = std::string_view();
    *next = std::string_view();
    // The first line with a given name wins, as a reading from the top would.
    auto it = std::lower_bound(names_.begin(), names_.end(), lower_page);
    if (it == names_.end() || *it != lower_page) return;
    size_t i = static_cast<size_t>(it - names_.begin());
    if (i > 0) *before = names_[i - 1];
    if (i + 1 < names_.size()) *next = names_[i + 1];
  }

 private:
  const std::vector<std::string>& names_;  // in byte order
};

// The bytes of `line` from 0-based `from` up to (not including) `to`, clipped
// to the line.
std::string_view Slice(std::string_view line, size_t from, size_t to) {
  if (to > line.size()) to = line.size();
  if (from >= to) return std::string_view();
  return line.substr(from, to - from);
}

// The body-start line: the first "body" of the lower-cased line is
// immediately preceded by "<".
bool IsBodyStart(std::string_view line) {
  size_t pos = FindIgnoreCase(line, "body");
  return pos != std::string_view::npos && pos > 0 && line[pos - 1] == '<';
}

class GroupRenderer {
 public:
  GroupRenderer(RunState& state, const PageGroups& groups, long group,
                BlobStore::Reader& pages, PageSizes* sizes)
      : state_(state), neighbours_(groups.sorted_names), sizes_(sizes), pages_(pages) {
    AppendDecimal(&group_text_, group);
  }

  void Record(std::string_view page, uint32_t page_number, long long line, long long column,
              std::string_view word, std::string_view key,
              std::string_view occurrence, long long number,
              std::string_view next_page, long long block_count);
  void FinishPage();
  /// True once a page could not be read, written or put in place: the
  /// failure is recorded and nothing more is rendered.
  bool failed() const { return failed_; }
  /// Records `failure` as the run's and stops the rendering.
  void Fail(const Status& failure) {
    RecordFailure(failure);
    failed_ = true;
  }

 private:
  void StartPage(std::string_view page, uint32_t number);
  void WriteNavigation();
  void WriteRestOfLine();
  void WriteWordSpan(std::string_view word, std::string_view key);
  void WriteOccurrenceBlock(std::string_view key, std::string_view occurrence,
                            long long r, std::string_view next_page, long long count);

  RunState& state_;
  std::string group_text_;
  PageNeighbours neighbours_;
  PageSizes* sizes_;
  BlobStore::Reader& pages_;

  bool has_page_ = false;
  std::string page_;        // the current page, as the list names it
  std::string text_;        // the numbered page's bytes
  LineCursor in_{std::string_view()};
  std::string out_path_;
  std::string lower_page_;
  std::string_view before_;
  std::string_view next_;
  LineWriter out_;
  long long lines_read_ = 0;
  std::string_view current_line_;  // valid until in_ reads again
  long long last_column_ = 0;      // 0: no word written on this line yet
  size_t last_length_ = 0;
  bool body_started_ = false;
  bool failed_ = false;
  std::string number_;             // scratch for target numbers
};

void GroupRenderer::StartPage(std::string_view page, uint32_t number) {
  page_.assign(page);
  lower_page_.assign(page);
  AsciiLowerInPlace(&lower_page_);
  neighbours_.Find(lower_page_, &before_, &next_);

  if (!pages_.Read(number, &text_)) return Fail(pages_.status());
  in_ = LineCursor(text_);
  // The rendered page goes straight into the document base.
  out_path_ = JoinPath("htm_out", page_);
  out_.Open(out_path_);

  has_page_ = true;
  lines_read_ = 0;
  current_line_ = std::string_view();
  last_column_ = 0;
  last_length_ = 0;
  body_started_ = false;
}

void GroupRenderer::WriteNavigation() {
  out_.Line("<br>");
  if (!before_.empty()) {
    out_.Write("<a href=\"");
    out_.Write(before_);
    out_.Write("\"> Before </a> ");
    out_.EndLine();
  }
  if (!next_.empty()) {
    out_.Write("<a href=\"");
    out_.Write(next_);
    out_.Write("\"> Next </a> ");
    out_.EndLine();
  }
  out_.Line("<a href=\"files_list.htm\"> Content </a><br>");
}

void GroupRenderer::WriteRestOfLine() {
  size_t from = static_cast<size_t>(last_column_ - 1) + last_length_;
  out_.Line(Slice(current_line_, from, current_line_.size()));
}

void GroupRenderer::WriteWordSpan(std::string_view word, std::string_view key) {
  out_.Write("<span id=\"");
  out_.Write(key);
  out_.Write("\" type = \"text/javascript\"ondblclick = \"window.open('");
  out_.Write(page_);
  out_.Write('#');
  out_.Write(key);
  out_.Write("'); window.event.cancelbubble = true;\">");
  out_.Write(word);
  out_.Write("</span>");
  out_.EndLine();
}

void GroupRenderer::WriteOccurrenceBlock(std::string_view key,
                                         std::string_view occurrence, long long r,
                                         std::string_view next_page,
                                         long long count) {
  bool later_on_page = r < count;

  out_.Write("<span hidden id=\"");
  out_.Write(key);
  out_.Write("\">");
  out_.EndLine();

  number_.clear();
  AppendDecimal(&number_, later_on_page ? r + 1 : r);
  out_.Write('(');
  out_.Write(occurrence);
  out_.Write(")(<a href=\"#");
  out_.Write(key);
  out_.Write('_');
  out_.Write(number_);
  out_.Write("\">");
  out_.Write(later_on_page ? std::string_view("&gt;</a>,") : std::string_view("</a>"));
  out_.EndLine();

  out_.Write("<a href=\"i_");
  out_.Write(group_text_);
  out_.Write(".htm#");
  out_.Write(key);
  out_.Write("\">i</a>,");
  out_.EndLine();

  out_.Write("<a href=\"s_");
  out_.Write(group_text_);
  out_.Write(".htm#");
  out_.Write(key);
  out_.Write('_');
  out_.Write(occurrence);
  out_.Write("\">s</a>,");
  out_.EndLine();

  if (next_page.empty()) {
    out_.Line("<a href=\"files_list.htm\">c)</a></span>");
  } else {
    out_.Line("<a href=\"files_list.htm\">c</a>,");
    out_.Write("<a href=\"");
    out_.Write(next_page);
    out_.Write('#');
    out_.Write(key);
    out_.Write("\">&gt;&gt;)</a></span>");
    out_.EndLine();
  }

  out_.Write("<span id=\"");
  out_.Write(key);
  out_.Write('_');
  out_.Write(occurrence);
  out_.Write("\"></span>");
  out_.EndLine();
}

void GroupRenderer::Record(std::string_view page, uint32_t page_number, long long line,
                           long long column, std::string_view word,
                           std::string_view key, std::string_view occurrence,
                           long long number, std::string_view next_page,
                           long long block_count) {
  if (!has_page_ || page != page_) {
    FinishPage();
    if (failed_) return;
    StartPage(page, page_number);
    if (failed_) return;
  } else if (line > lines_read_ && last_column_ != 0) {
    WriteRestOfLine();
  }

  while (lines_read_ < line) {
    if (!in_.Next(&current_line_)) {
      // The page ends before the record's line: nothing more to copy.
      current_line_ = std::string_view();
      lines_read_ = line;
      last_column_ = 0;
      break;
    }
    ++lines_read_;
    last_column_ = 0;
    if (!body_started_ && IsBodyStart(current_line_)) {
      body_started_ = true;
      WriteHighlightScript(out_, state_.params);
      WriteNavigation();
    }
    if (lines_read_ < line) out_.Line(current_line_);
  }

  // The text before the word; an empty piece still gives an empty line.
  size_t to = column > 0 ? static_cast<size_t>(column - 1) : 0;
  size_t from = last_column_ == 0
                    ? 0
                    : static_cast<size_t>(last_column_ - 1) + last_length_;
  out_.Line(Slice(current_line_, from, to));

  WriteWordSpan(word, key);
  // "Pages_list" (exactly so) names the contents page's own links and
  // carries no block.
  if (state_.params.find_word && word != "Pages_list") {
    WriteOccurrenceBlock(key, occurrence, number, next_page, block_count);
  }
  last_column_ = column;
  last_length_ = word.size();
}

void GroupRenderer::FinishPage() {
  if (!has_page_) return;
  if (last_column_ != 0) WriteRestOfLine();
  std::string_view line;
  while (in_.Next(&line)) {
    if (ContainsIgnoreCase(line, "</body>")) WriteNavigation();
    out_.Line(line);
  }
  has_page_ = false;
  // A page that is not written whole would stay unrendered in the document
  // base.
  sizes_->Note(page_, out_.bytes());
  out_.Close();
  Status s = out_.status();
  if (!s.ok()) Fail(s);
}

// The renderer walks each line forwards, so a line's words go in column
// order: a column past 999999 is written whole in its field, which sorts it
// among the narrow ones as text; such words follow the line's narrow ones.
void ColumnOrder(std::vector<Occurrence>* line) {
  bool wide = false;
  for (const Occurrence& o : *line) wide = wide || o.column >= 1000000;
  if (!wide) return;
  std::stable_sort(line->begin(), line->end(), [](const Occurrence& a, const Occurrence& b) {
    bool wa = a.column >= 1000000, wb = b.column >= 1000000;
    if (wa != wb) return !wa;
    return wa && a.column < b.column;
  });
}

}  // namespace

void RenderGroup(RunState& state, const OccurrenceStore& store, const PageGroups& groups,
                 long group, OccurrenceStore::PageReader& reader,
                 BlobStore::Reader& pages, PageSizes* sizes) {
  GroupRenderer renderer(state, groups, group, pages, sizes);
  std::vector<Occurrence> line;
  std::string key, number;
  for (uint32_t page : groups.pages[static_cast<size_t>(group - 1)]) {
    const std::string& name = store.pages()[page].name;
    reader.Open(page);
    while (!renderer.failed() && reader.NextLine(&line)) {
      ColumnOrder(&line);
      for (const Occurrence& o : line) {
        key.clear();
        AppendKey(&key, o.values.key);
        number.clear();
        AppendDecimal(&number, o.values.number);
        std::string_view next = o.values.next_page == kNoPage
                                    ? std::string_view()
                                    : std::string_view(store.pages()[o.values.next_page].name);
        renderer.Record(name, page, o.line, o.column, o.word, key, number, o.values.number, next,
                        o.values.block_count);
        if (renderer.failed()) return;
      }
    }
    if (!reader.status().ok()) return RecordFailure(reader.status());
  }
  if (!renderer.failed()) renderer.FinishPage();
}

}  // namespace docbase
