// Search pages. The group's sorted occurrence list is cut into lines: runs of
// consecutive records with the same line field (only the field is compared,
// so a page's last line and the next page's first line can join). Each line
// is written as its words linked to the key-word index page, then a row of
// links and ready-made web-search links whose query is made of the line's
// words, or of 28 of them drawn at random when the line is longer.
#include "site/search_page.h"

#include <string>
#include <string_view>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "services/commands.h"
#include "services/page_layout.h"
#include "site/blocks.h"
#include "site/fragments.h"

namespace docbase {
namespace {

// Words a query holds at most.
constexpr int kQueryWords = 28;

class SearchPageWriter {
 public:
  SearchPageWriter(RunState& state, LineWriter& out, long group)
      : state_(state), out_(out), blocks_(out, state.block_lines) {
    AppendDecimal(&group_, group);
  }

  void ContinueLine(std::string_view key, std::string_view occurrence,
                    std::string_view word, bool first_record);
  void StartLine(std::string_view key, std::string_view occurrence,
                 std::string_view word);
  /// Writes the pending line and its link rows; `page` is the page of the
  /// record that starts the next line, or of the last record.
  void CompleteLine(std::string_view page);
  /// Closes the last block of the page.
  void EndBlocks() { blocks_.End(); }

 private:
  void BuildQuery();
  void WriteSearchLink(std::string_view restriction);

  RunState& state_;
  LineWriter& out_;
  BlockCutter blocks_;
  std::string group_;

  std::string line_;           // the text line being built
  std::string phrase_;         // each word followed by one blank
  long word_count_ = 0;
  size_t before_last_ = 0;     // phrase length before its last word
  std::string first_key_;
  std::string query_;
};

void SearchPageWriter::ContinueLine(std::string_view key,
                                    std::string_view occurrence,
                                    std::string_view word, bool first_record) {
  line_ += " <span id=\"";
  line_ += key;
  line_ += '_';
  line_ += occurrence;
  line_ += "\"><a href=\"i_";
  line_ += group_;
  line_ += ".htm#";
  line_ += key;
  line_ += "\">";
  line_ += word;
  line_ += "</a></span>";

  before_last_ = phrase_.size();
  phrase_ += TrimBlanks(word);
  phrase_ += ' ';
  ++word_count_;
  if (first_record) first_key_.assign(key);
}

void SearchPageWriter::StartLine(std::string_view key,
                                 std::string_view occurrence,
                                 std::string_view word) {
  // The first word of a line stands twice: as text and as a link.
  line_ = "<span id=\"";
  line_ += key;
  line_ += '_';
  line_ += occurrence;
  line_ += "\">";
  line_ += word;
  line_ += " &nbsp </span>&nbsp <a href=\"i_";
  line_ += group_;
  line_ += ".htm#";
  line_ += key;
  line_ += "\">";
  line_ += word;
  line_ += "</a></span>";

  phrase_.assign(word);
  phrase_ += ' ';
  before_last_ = 0;
  word_count_ = 1;
  first_key_.assign(key);
}

// The query: the whole phrase up to 28 words; from 29 words, 28 draws of a
// blank and a word out of words 2 to n, each drawn word kept once in the
// order first drawn.
void SearchPageWriter::BuildQuery() {
  if (word_count_ <= kQueryWords) {
    query_ = phrase_;
    return;
  }
  std::string_view t = phrase_;
  double m = static_cast<double>(before_last_);
  std::string_view pieces[kQueryWords];
  for (int h = 0; h < kQueryWords; ++h) {
    double r = state_.NextRandom();
    // 1-based positions, as the selection is defined; p is at least 1.
    size_t p = static_cast<size_t>(r * m);
    if (p < 1) p = 1;
    size_t s = t.find(' ', p - 1);
    if (s == std::string_view::npos) continue;
    size_t e = t.find(' ', s + 1);
    if (e == std::string_view::npos) e = t.size();
    pieces[h] = t.substr(s, e - s);
  }
  for (int h = 0; h < kQueryWords - 1; ++h) {
    for (int k = h + 1; k < kQueryWords; ++k) {
      if (pieces[k] == pieces[h]) pieces[k] = std::string_view();
    }
  }
  query_.clear();
  for (std::string_view piece : pieces) query_ += piece;
}

void SearchPageWriter::WriteSearchLink(std::string_view restriction) {
  out_.Write("&nbsp <a href=\"");
  out_.Write(kSearchAddress);
  out_.Write(query_);
  out_.Write(" site:");
  out_.Write(restriction);
  out_.Write("\"> ");
  out_.Write(restriction);
  out_.Write("</a>");
  out_.EndLine();
}

void SearchPageWriter::CompleteLine(std::string_view page) {
  // A text line with its link rows is one entry; the one before it ended in
  // "<br><br>" (or the head, before the first).
  blocks_.Edge();
  blocks_.Count(6 + (state_.typed_address.empty() ? 0 : 1) +
                (state_.target_site.empty() ? 0 : 1));
  if (!ContainsIgnoreCase(line_, "</html>")) {
    out_.Write(line_);
    out_.Write("<br>");
    out_.EndLine();
  }
  out_.Write("<a href=\"i_");
  out_.Write(group_);
  out_.Write(".htm#");
  out_.Write(first_key_);
  out_.Write("\">i_");
  out_.Write(group_);
  out_.Write("</a>");
  out_.EndLine();

  out_.Write("&nbsp <a href=\"");
  if (state_.index_part_keys.empty()) {
    out_.Write("index.htm");
  } else {
    out_.Write(IndexPartFileNameOf(state_, first_key_));
  }
  out_.Write('#');
  out_.Write(first_key_);
  out_.Write("\">index</a>");
  out_.EndLine();

  out_.Write("&nbsp <a href=\"files_list.htm#");
  out_.Write(page);
  out_.Write("\"> Content (");
  out_.Write(page);
  out_.Write(")</a>");
  out_.EndLine();

  BuildQuery();
  if (!state_.typed_address.empty()) WriteSearchLink(state_.typed_address);
  if (!state_.target_site.empty()) WriteSearchLink(state_.target_site);
  out_.Write("&nbsp <a href=\"");
  out_.Write(kSearchAddress);
  out_.Write(query_);
  out_.Write("\"> web_search </a>");
  out_.EndLine();
  out_.Line("<br><br>");
}

}  // namespace

void WriteSearchPage(RunState& state, long group, const OccurrenceStore& store,
                     const PageGroups& groups, OccurrenceStore::PageReader& reader,
                     PageSizes* sizes) {
  std::string group_text;
  AppendDecimal(&group_text, group);
  LineWriter out;
  const std::string page_name = "s_" + group_text + ".htm";
  out.Open(JoinPath("htm_out", page_name));
  WritePageHead(out, state.params.code_page,
                "<title>search.htm, content (only words) from input *.htm "
                "files</title>");
  WriteHighlightScript(out, state.params);

  SearchPageWriter writer(state, out, group);
  // Only the line number is compared: a page's last line and the next
  // page's first line join when their numbers are equal.
  uint32_t previous_line = 0;
  std::string_view last_page;
  bool any = false;
  std::vector<Occurrence> line;
  std::string key, number;
  for (uint32_t page : groups.pages[static_cast<size_t>(group - 1)]) {
    std::string_view name = store.pages()[page].name;
    reader.Open(page);
    while (reader.NextLine(&line)) {
      for (const Occurrence& o : line) {
        key.clear();
        AppendKey(&key, o.values.key);
        number.clear();
        AppendDecimal(&number, o.values.number);
        if (!any) {
          // The first record's line opens the first line.
          previous_line = o.line;
          writer.ContinueLine(key, number, o.word, true);
          any = true;
        } else if (o.line == previous_line) {
          writer.ContinueLine(key, number, o.word, false);
        } else {
          writer.CompleteLine(name);
          writer.StartLine(key, number, o.word);
          previous_line = o.line;
        }
      }
      last_page = name;
    }
    if (!reader.status().ok()) RecordFailure(reader.status());
  }
  if (any) writer.CompleteLine(last_page);
  writer.EndBlocks();
  out.Line("</body> <br>");
  out.Line("</html> <br>");
  sizes->Note(page_name, out.bytes());
  out.Close();
}

}  // namespace docbase
