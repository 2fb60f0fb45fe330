// The all-words index page. It walks the keys once, in key order: each word
// (as written at its first occurrence) on a line of its own, then one count
// cross-link per group that holds it, the count being the group's lines of
// the key: its occurrences there, and the occurrences of other words whose
// text holds the key's. The very last cross-link of the page carries no count.
#include "site/all_words_index.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "common/numbers.h"
#include "index/occurrences.h"
#include "services/progress.h"
#include "services/page_layout.h"
#include "site/blocks.h"
#include "site/fragments.h"
#include "site/word_finder.h"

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
  explicit AllWordsIndexWriter(LineWriter& out) : out_(out) {}
  /// The count cross-link of `key` in group `g`.
  void CountCrossLink(std::string_view key, uint32_t g, uint64_t count) {
    group_.clear();
    AppendDecimal(&group_, g);
    count_.clear();
    AppendDecimal(&count_, static_cast<long long>(count));
    WriteCrossLinkStart(out_, key, group_);
    out_.Write(",&nbsp;&nbsp;");
    out_.Write(count_);
    out_.Write(")</a>");
    out_.EndLine();
  }
  /// The last cross-link of the page: the same target, no count.
  void ClosingCrossLink(std::string_view key, uint32_t g) {
    group_.clear();
    AppendDecimal(&group_, g);
    WriteCrossLinkStart(out_, key, group_);
    out_.Write(")</a>");
    out_.EndLine();
  }

 private:
  LineWriter& out_;
  std::string group_;
  std::string count_;
};

}  // namespace

Flow RunAllGroupsKeyOrder(RunState& state, uint64_t occurrences) {
  state.occurrence_count = static_cast<long long>(occurrences);
  Progress(state, 70);
  return Flow::Go();
}

namespace {

// The directory of the parts at the top of part `part`: every part with
// its first and last word, the part itself marked and not linked.
void WritePartDirectory(LineWriter& out, const RunState& state, size_t part) {
  const size_t parts = IndexPartCount(state);
  if (parts < 2 || state.index_part_words.size() != 2 * parts) return;
  out.Line("<nav id=\"index-parts\">Parts of the index:");
  for (size_t p = 0; p < parts; ++p) {
    if (p > 0) out.Write("&nbsp;| ");
    if (p == part) {
      out.Write("<b>");
    } else {
      out.Write("<a href=\"");
      out.Write(IndexPartFileName(p));
      out.Write("\">");
    }
    out.Write(state.index_part_words[2 * p]);
    out.Write(" &hellip; ");
    out.Write(state.index_part_words[2 * p + 1]);
    out.Write(p == part ? "</b>" : "</a>");
    out.EndLine();
  }
  out.Line("</nav>");
}

// The head of every part of the all-words index.
void WriteIndexHead(LineWriter& out, const RunState& state, size_t part) {
  WritePageHead(out, state.params.code_page, "<title>index of key words</title>");
  if (WordFinderOn(state.options)) WriteFinderHook(out);
  WritePartDirectory(out, state, part);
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

Status PlanAllWordsIndexParts(RunState& state, KeyGroupReader& keys, uint64_t budget) {
  state.index_part_keys.clear();
  state.index_part_words.clear();
  std::string last_word;
  // The head, the part links and the closing lines of a part.
  // The directory of the parts comes on top: a part keeps the words it has
  // without it.
  constexpr uint64_t kHeadBytes = 2000;
  uint64_t part_bytes = kHeadBytes;
  uint64_t part_lines = 0;  // lines since the last block edge
  std::string number, key_text;
  KeyGroups key;
  while (keys.Next(&key)) {
    key_text.clear();
    AppendKey(&key_text, key.key);
    // The word line and the <br> line after its cross-links.
    uint64_t bytes = key.word.size() + 2 + 6;
    uint64_t lines = 2;
    auto add = [&](uint32_t g, uint64_t count) {
      if (count == 0) return;
      ++lines;
      number.clear();
      AppendDecimal(&number, static_cast<long long>(g));
      const uint64_t group_digits = number.size();
      number.clear();
      AppendDecimal(&number, static_cast<long long>(count));
      bytes += std::string_view("&nbsp;&nbsp;<a href=\"i_.htm#\" id=\"\">(i_,&nbsp;&nbsp;)</a>\r\n")
                   .size() +
               2 * group_digits + 2 * key_text.size() + number.size();
    };
    for (const auto& [g, count] : key.groups) add(g, count);
    for (const auto& [g, count] : key.named_only) add(g, count);
    // A block edge ("</div><div>" and CR LF) per so many lines.
    if (state.block_lines > 0) {
      part_lines += lines;
      bytes += 13 * (part_lines / static_cast<uint64_t>(state.block_lines));
      part_lines %= static_cast<uint64_t>(state.block_lines);
    }
    if (state.index_part_words.empty()) state.index_part_words.push_back(key.word);
    if (part_bytes > kHeadBytes && part_bytes + bytes > budget) {
      state.index_part_keys.push_back(key_text);
      state.index_part_words.push_back(last_word);
      state.index_part_words.push_back(key.word);
      part_bytes = kHeadBytes;
    }
    part_bytes += bytes;
    last_word.assign(key.word);
  }
  if (state.index_part_words.empty()) state.index_part_words.emplace_back();
  state.index_part_words.push_back(last_word);
  return keys.status();
}

Status WriteAllWordsIndex(RunState& state, KeyGroupReader& keys) {
  const size_t parts = IndexPartCount(state);
  size_t part = 0;
  LineWriter out;
  out.Open(IndexPartFileName(part));
  WriteIndexHead(out, state, part);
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
    WriteIndexHead(out, state, part);
    WritePartLinks(out, part, parts);
  };
  AllWordsIndexWriter links(out);
  // Each word on a line of its own, then one cross-link per group that
  // holds it; a word with its cross-links is one entry, and the one before
  // it ended with a <br> line (or the head, before the first). Without any
  // word the page still gets an empty word line and a closing link.
  KeyGroups key, next;
  std::string key_text;
  bool have = keys.Next(&key);
  blocks.Edge();
  out.Line(have ? std::string_view(key.word) : std::string_view());
  blocks.Count(1);
  if (have && state.occurrence_count > 2) Progress(state, 80);
  // The finder's words, each with the part that holds its entry.
  const bool finder = WordFinderOn(state.options);
  WordFileWriter words("htm_out");
  while (have) {
    key_text.clear();
    AppendKey(&key_text, key.key);
    if (finder) {
      uint64_t count = 0;
      for (const auto& group : key.groups) count += group.second;
      words.Add(key.word, key.key, part, count);
    }
    for (size_t i = 0; i + 1 < key.groups.size(); ++i) {
      links.CountCrossLink(key_text, key.groups[i].first, key.groups[i].second);
      blocks.Count(1);
    }
    const auto& last = key.groups.back();
    if (!keys.Next(&next)) {
      links.ClosingCrossLink(key_text, last.first);
      break;
    }
    links.CountCrossLink(key_text, last.first, last.second);
    out.Line("<br>");
    blocks.Count(2);
    std::string next_text;
    AppendKey(&next_text, next.key);
    if (part + 1 < parts && !KeyTextLess(next_text, state.index_part_keys[part])) {
      next_part();
    }
    blocks.Edge();
    out.Line(next.word);
    blocks.Count(1);
    std::swap(key, next);
  }
  if (!have) links.ClosingCrossLink("", 0);
  if (!keys.status().ok()) return keys.status();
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
    WriteIndexHead(out, state, part);
    WritePartLinks(out, part, parts);
    out.Line("</body>");
    out.Line("</html>");
    out.Close();
  }
  if (finder) {
    std::vector<std::string> part_names;
    for (size_t p = 0; p < parts; ++p) part_names.push_back(IndexPartFileName(p));
    Status s = words.Finish(part_names);
    if (s.ok()) s = WriteFinderScript("htm_out");
    if (!s.ok()) return s;
  }
  Progress(state, 90);
  return Status();
}

}  // namespace docbase
