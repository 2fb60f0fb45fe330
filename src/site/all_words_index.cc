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
#include "services/page_layout.h"
#include "services/progress.h"
#include "site/blocks.h"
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

namespace {

// The head of every part of the all-words index.
void WriteIndexHead(LineWriter& out, const RunState& state) {
  WritePageHead(out, state.params.code_page, "<title>index of key words</title>");
  out.Line("<br>");
  WriteIntroductionBlock(out);
  WriteDetailsBlock(out);
  WriteDateTimeLines(out);
  out.Line("<br><br>");
  out.Line("Use a combination of two keys (CTRL + F) to search.");
  out.Line("<br><br>");
}

// The links of an index part to the parts before and after it, as one line
// ending in <br>; nothing when the index is one page.
void WritePartLinks(LineWriter& out, size_t part, size_t parts) {
  if (parts < 2) return;
  if (part > 0) {
    out.Write("<a href=\"");
    out.Write(IndexPartFileName(part - 1));
    out.Write("\"> Before </a> ");
  }
  if (part + 1 < parts) {
    out.Write("<a href=\"");
    out.Write(IndexPartFileName(part + 1));
    out.Write("\"> Next </a> ");
  }
  out.Write("<br>");
  out.EndLine();
}

}  // namespace

void PlanAllWordsIndexParts(RunState& state, const IndexData& data, uint64_t budget) {
  state.index_part_keys.clear();
  // The head, the part links and the closing lines of a part.
  constexpr uint64_t kHeadBytes = 2000;
  const size_t groups = data.group_lines.size();
  uint64_t part_bytes = kHeadBytes;
  uint64_t part_lines = 0;  // lines since the last block edge
  std::string number;
  for (size_t k = 0; k < data.keys.size(); ++k) {
    const IndexData::KeySummary& key = data.keys[k];
    // The word line and the <br> line after its cross-links.
    uint64_t bytes = key.word_length + 2 + 6;
    uint64_t lines = 2;
    for (size_t g = 0; g < groups; ++g) {
      uint32_t count = k < data.group_lines[g].size() ? data.group_lines[g][k] : 0;
      if (count == 0) continue;
      ++lines;
      number.clear();
      AppendDecimal(&number, static_cast<long long>(g + 1));
      const uint64_t group_digits = number.size();
      number.clear();
      AppendDecimal(&number, count);
      bytes += std::string_view("&nbsp;&nbsp;<a href=\"i_.htm#\" id=\"\">(i_,&nbsp;&nbsp;)</a>\r\n")
                   .size() +
               2 * group_digits + 2 * key.key.size() + number.size();
    }
    // A block edge ("</div><div>" and CR LF) per so many lines.
    if (state.block_lines > 0) {
      part_lines += lines;
      bytes += 13 * (part_lines / static_cast<uint64_t>(state.block_lines));
      part_lines %= static_cast<uint64_t>(state.block_lines);
    }
    if (part_bytes > kHeadBytes && part_bytes + bytes > budget) {
      state.index_part_keys.push_back(key.key);
      part_bytes = kHeadBytes;
    }
    part_bytes += bytes;
  }
}

void WriteAllWordsIndex(RunState& state, const IndexData& data) {
  const size_t parts = IndexPartCount(state);
  size_t part = 0;
  LineWriter out;
  out.Open(IndexPartFileName(part));
  WriteIndexHead(out, state);
  WritePartLinks(out, part, parts);
  BlockCutter blocks(out, state.block_lines);

  // Ends the part being written and starts the next.
  auto next_part = [&] {
    blocks.End();
    out.Line("<br>");
    WritePartLinks(out, part, parts);
    out.Line("</body>");
    out.Line("</html>");
    state.NotePageSize(out.path(), out.bytes());
    out.Close();
    ++part;
    out.Open(IndexPartFileName(part));
    WriteIndexHead(out, state);
    WritePartLinks(out, part, parts);
  };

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
  // A word with its cross-links is one entry; the one before it ended with
  // a <br> line (or the head, before the first).
  blocks.Edge();
  out.Line(f[5]);
  blocks.Count(1);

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
      blocks.Count(2);
      if (part + 1 < parts && f[0] >= std::string_view(state.index_part_keys[part])) {
        next_part();
      }
      blocks.Edge();
      out.Line(f[5]);
      blocks.Count(1);
      current_key.assign(f[0]);
    } else if (f[1] != current_group) {
      links.CountCrossLink(current_key, current_group);
      blocks.Count(1);
    }
    current_group.assign(f[1]);
    have_line = in.Next(&line);
  }
  links.ClosingCrossLink(current_key, current_group);
  // The block ends after a <br>, where its edge adds no line break.
  if (parts > 1) out.Line("<br>");
  blocks.End();
  WritePartLinks(out, part, parts);
  out.Line("</body>");
  out.Line("</html>");
  state.NotePageSize(out.path(), out.bytes());
  out.Close();
  // Parts planned for keys that no record reached are still written, so that
  // every link to a part finds its page.
  while (part + 1 < parts) {
    ++part;
    out.Open(IndexPartFileName(part));
    WriteIndexHead(out, state);
    WritePartLinks(out, part, parts);
    out.Line("</body>");
    out.Line("</html>");
    out.Close();
  }
  Progress(state, 90);
}

}  // namespace docbase
