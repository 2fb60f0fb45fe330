// Key-word index pages and the contents page. A key-word index page lists
// one entry per word and page of its group (a pair), in key order; the entry
// counter runs over all pages of the run and brings the advertising block
// back after every 101st full entry. The last pair of a page is written as
// a single closing line that continues the previous entry's links.
#include "site/key_word_index.h"

#include <string>
#include <string_view>

#include "common/io.h"
#include "common/numbers.h"
#include "services/commands.h"
#include "services/page_layout.h"
#include "site/blocks.h"
#include "site/fragments.h"
#include "site/word_finder.h"

namespace docbase {
namespace {

constexpr std::string_view kIndexTitle = "<title>index of key words</title>";
// The advertising block and the <br> after it.
constexpr long kAdvertisingLines = 17;

// A run of consecutive records with the same key and page.
struct Pair {
  std::string key;
  std::string page;
  std::string word;
  std::string occurrence;
  long long count = 0;

  void Open(std::string_view k, std::string_view p, std::string_view w,
            std::string_view r) {
    key.assign(k);
    page.assign(p);
    word.assign(w);
    occurrence.assign(r);
    count = 1;
  }
};

// The pair line: the word linked to its page, then page name and count.
void WritePairLine(LineWriter& out, const Pair& pair, std::string* scratch) {
  out.Write("<a href=\"");
  out.Write(pair.page);
  out.Write('#');
  out.Write(pair.key);
  out.Write("\" id=\"");
  out.Write(pair.key);
  out.Write("\">");
  out.Write(pair.word);
  out.Write("</a>&nbsp;&nbsp;&nbsp; (");
  out.Write(pair.page);
  out.Write(", ");
  scratch->clear();
  AppendDecimal(scratch, pair.count);
  out.Write(*scratch);
  out.Write(')');
}

// An entry in full form: 5 lines, 6 with the web-search link. A block may
// end after its first line, the <br> that ends the previous entry's row.
void WriteFullEntry(LineWriter& out, const Pair& pair, std::string_view group,
                    const RunState& state, BlockCutter& blocks,
                    std::string* scratch) {
  const std::string_view target_site = state.target_site;
  out.Line("<br>");
  blocks.Edge();
  blocks.Count(target_site.empty() ? 5 : 6);
  WritePairLine(out, pair, scratch);
  out.EndLine();

  out.Write("&nbsp;&nbsp;<a href=\"s_");
  out.Write(group);
  out.Write(".htm#");
  out.Write(pair.key);
  out.Write('_');
  out.Write(pair.occurrence);
  out.Write("\">s_");
  out.Write(group);
  out.Write("</a>");
  out.EndLine();

  out.Write("&nbsp;&nbsp;<a href=\"");
  if (state.index_part_keys.empty()) {
    out.Write("index.htm");
  } else {
    out.Write(IndexPartFileNameOf(state, pair.key));
  }
  out.Write('#');
  out.Write(pair.key);
  out.Write("\"> index</a>");
  out.EndLine();

  out.Write("&nbsp;&nbsp;<a href=\"files_list.htm#");
  out.Write(pair.page);
  out.Write("\"> Content </a>");
  out.EndLine();

  if (!target_site.empty()) {
    out.Write("&nbsp;&nbsp; <a href=\"");
    out.Write(kSearchAddress);
    out.Write(pair.word);
    out.Write(" site:");
    out.Write(target_site);
    out.Write("\"> ");
    out.Write(target_site);
    out.Write("</a>");
    out.EndLine();
  }
}

}  // namespace

void WriteContentsPage(const RunState& state, const std::vector<std::string>& pages) {
  LineWriter out;
  out.Open("files_list.htm");
  WritePageHead(out, state.params.code_page, kIndexTitle);
  if (WordFinderOn(state.options)) WriteFinderHook(out);
  out.Line("<br>");
  WriteIntroductionBlock(out);
  WriteDetailsBlock(out);
  WriteDateTimeLines(out);
  out.Line("<br>");

  for (const std::string& page : pages) {
    out.Write("<a href=\"");
    out.Write(page);
    out.Write("\"><span id = \"");
    out.Write(page);
    out.Write("\" >");
    out.Write(page);
    out.Write("</span></a><br>");
    out.EndLine();
  }
  out.Line("<br><br>");
  out.Line("</body>");
  out.Line("</html>");
  out.Close();
}

void WriteKeyWordIndexPage(RunState& state, long group, GroupPairs::Reader& pairs,
                           const OccurrenceStore& store, PageSizes* sizes) {
  std::string group_text;
  AppendDecimal(&group_text, group);

  LineWriter out;
  const std::string page_name = "i_" + group_text + ".htm";
  out.Open(JoinPath("htm_out", page_name));
  WritePageHead(out, state.params.code_page, kIndexTitle);
  WriteAdvertisingBlock(out);
  out.Line("<br>");
  WriteIntroductionBlock(out);
  WriteDateTimeLines(out);
  out.Line("<br><br>");
  out.Line("<a href=\"files_list.htm\"> Content </a><br>");
  out.Line("<br>");

  BlockCutter blocks(out, state.block_lines);
  Pair held;
  bool holding = false;
  std::string scratch, key, number;
  PairRecord pair;
  pairs.Open(group);
  while (pairs.Next(&pair)) {
    key.clear();
    AppendKey(&key, pair.key);
    number.clear();
    AppendDecimal(&number, pair.number);
    const std::string& page = store.pages()[pair.page].name;
    if (holding) {
      WriteFullEntry(out, held, group_text, state, blocks, &scratch);
      if (++state.entry_counter == 101) {
        WriteAdvertisingBlock(out);
        out.Line("<br>");
        blocks.Count(kAdvertisingLines);
        state.entry_counter = 0;
      }
    }
    held.Open(key, page, pair.word, number);
    held.count = pair.count;
    holding = true;
  }
  if (!pairs.status().ok()) RecordFailure(pairs.status());
  // An empty group's page holds no entry at all.
  if (holding) {
    WritePairLine(out, held, &scratch);
    out.Write("<br>");
    out.EndLine();
  }
  blocks.End();
  out.Line("</body>");
  out.Line("</html>");
  sizes->Note(page_name, out.bytes());
  out.Close();
}

}  // namespace docbase
