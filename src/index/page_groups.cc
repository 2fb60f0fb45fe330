// Page groups: the pages of wrd_07.txt in the order met, cut into groups of
// as many pages as there are input files.
#include "index/page_groups.h"

#include <string>
#include <unordered_set>

#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/external_sort.h"
#include "run/progress.h"

namespace docbase {
namespace {

std::string GroupFileName(long g) { return "group_search_" + Decimal(g) + ".txt"; }

}  // namespace

Flow RunPageGroups(RunState& state) {
  const long group_size = state.input_files;
  long g = 1;
  long count = 0;

  LineReader in;
  in.Open("wrd_07.txt");
  LineWriter all;
  all.Open("group_page_all.txt");
  LineWriter group;
  group.Open(GroupFileName(g));

  // wrd_07.txt stands in page order, so every page is met once; the set only
  // guards against a page met again later.
  std::unordered_set<std::string> seen;
  std::string current;
  std::string_view line;
  std::string_view f[8];
  bool first = true;
  bool have = in.Next(&line);
  // An empty list still gives a first record, with empty fields.
  if (!have) line = std::string_view();
  for (;;) {
    ParseRecord(line, f, 8);
    std::string_view page = f[2];
    if (first) {
      current.assign(page);
      seen.insert(current);
      all.Line(page);
      WriteRecord(group, {page});
      count = 1;
      first = false;
    } else if (page != current && seen.find(std::string(page)) == seen.end()) {
      current.assign(page);
      seen.insert(current);
      WriteRecord(group, {page});
      ++count;
      all.Line(page);
      if (count == group_size) {
        group.Close();
        count = 0;
        ++g;
        group.Open(GroupFileName(g));
      }
    }
    if (!have || !in.Next(&line)) break;
  }
  in.Close();
  group.Close();
  all.Close();
  state.page_groups = g;

  state.sort_input = "group_page_all.txt";
  state.sort_output = "group_page_all_sort.txt";
  Flow flow = ExternalSort(state);
  if (flow.ended) return flow;
  Progress(state, 40);
  return Flow::Go();
}

}  // namespace docbase
