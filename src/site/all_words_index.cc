// The all-groups key order and the all-words index page. wrd_15.txt holds
// the occurrences of every group; sorted by whole lines it stands by key,
// then group. index.htm walks it once: each word on a line of its own, then
// one count cross-link per group that holds it, the count being the number
// of lines of that group's occurrence list that contain the key's text.
// The very last cross-link of the page carries no count.
#include "site/all_words_index.h"

#include <string>
#include <string_view>

#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/external_sort.h"
#include "run/progress.h"
#include "site/fragments.h"

namespace docbase {
namespace {

// The start of a cross-link: the link to the key's entry on the group's
// key-word index page, up to "(i_" and the group number.
void WriteCrossLinkStart(LineWriter& out, std::string_view key,
                         std::string_view group) {
  out.Write("&nbsp;&nbsp;<a href=\"i_");
  out.Write(group);
  out.Write(".htm#");
  out.Write(key);
  out.Write("\" id=\"");
  out.Write(key);
  out.Write("\">(i_");
  out.Write(group);
}

class AllWordsIndexWriter {
 public:
  AllWordsIndexWriter(LineWriter& out, const IndexData& data)
      : out_(out), data_(data) {}

  /// The count cross-link of `key` and the group field `group_field`.
  void CountCrossLink(std::string_view key, std::string_view group_field) {
    long long g = ReadListNumber(group_field);
    group_.clear();
    AppendDecimal(&group_, g);
    count_.clear();
    AppendDecimal(&count_, data_.GroupLinesWithKey(key, static_cast<long>(g)));
    WriteCrossLinkStart(out_, key, group_);
    out_.Write(",&nbsp;&nbsp;");
    out_.Write(count_);
    out_.Write(")</a>");
    out_.EndLine();
  }

  /// The last cross-link of the page: the same target, no count.
  void ClosingCrossLink(std::string_view key, std::string_view group_field) {
    group_.clear();
    AppendDecimal(&group_, ReadListNumber(group_field));
    WriteCrossLinkStart(out_, key, group_);
    out_.Write(")</a>");
    out_.EndLine();
  }

 private:
  LineWriter& out_;
  const IndexData& data_;
  std::string group_;
  std::string count_;
};

}  // namespace

Flow RunAllGroupsKeyOrder(RunState& state) {
  state.sort_input = "wrd_15.txt";
  state.sort_output = "wrd_16.txt";
  Flow flow = ExternalSort(state);
  if (flow.ended) return flow;

  long long records = 0;
  LineReader in;
  in.Open("wrd_16.txt");
  std::string_view line;
  while (in.Next(&line)) ++records;
  in.Close();
  state.occurrence_count = records;

  // A second sort of the same input gives the same file and the same
  // leftover chunk files, so it is not run again.
  Progress(state, 70);
  return Flow::Go();
}

void WriteAllWordsIndex(RunState& state, const IndexData& data) {
  LineWriter out;
  out.Open("index.htm");
  WritePageHead(out, state.params.code_page, "<title>index of key words</title>");
  out.Line("<br>");
  WriteIntroductionBlock(out);
  WriteDetailsBlock(out);
  WriteDateTimeLines(out);
  out.Line("<br><br>");
  out.Line("Use a combination of two keys (CTRL + F) to search.");
  out.Line("<br><br>");

  LineReader in;
  in.Open("wrd_16.txt");
  std::string_view line;
  std::string_view f[7];
  // Fields: key, group field, page, line, column, word, occurrence number.
  // The first record opens the first word; an empty list gives empty fields.
  std::string current_key;
  std::string current_group;
  bool have_line = in.Next(&line);
  ParseRecord(have_line ? line : std::string_view(), f, 7);
  current_key.assign(f[0]);
  current_group.assign(f[1]);
  out.Line(f[5]);

  AllWordsIndexWriter links(out, data);
  long long records_read = 0;
  bool shown_80 = false;
  while (have_line) {
    ParseRecord(line, f, 7);
    ++records_read;
    // The occurrence count over the records read exceeds 2.
    if (!shown_80 && state.occurrence_count > 2 * records_read) {
      Progress(state, 80);
      shown_80 = true;
    }
    if (f[0] != current_key) {
      links.CountCrossLink(current_key, current_group);
      out.Line("<br>");
      out.Line(f[5]);
      current_key.assign(f[0]);
    } else if (f[1] != current_group) {
      links.CountCrossLink(current_key, current_group);
    }
    current_group.assign(f[1]);
    have_line = in.Next(&line);
  }
  links.ClosingCrossLink(current_key, current_group);
  out.Line("</body>");
  out.Line("</html>");
  out.Close();
  Progress(state, 90);
}

}  // namespace docbase
