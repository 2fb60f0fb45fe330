// Page groups: the pages of wrd_07.txt in the order met, cut into groups of
// as many pages as there are input files, or of the size that --group-size
// sets or that --group-size auto works out from the pages' estimated bytes.
#include "index/page_groups.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/external_sort.h"
#include "index/group_size.h"
#include "services/page_layout.h"
#include "services/progress.h"

namespace docbase {
namespace {

std::string GroupFileName(long g) { return "group_search_" + Decimal(g) + ".txt"; }

}  // namespace

Flow RunPageGroups(RunState& state) {
  const RunOptions& options = state.options;
  const bool estimate = options.group_size_auto;

  // wrd_07.txt stands in page order, so every page is met once; the set only
  // guards against a page met again later.
  std::vector<std::string> pages;
  std::vector<PageBytes> page_bytes;
  {
    LineReader in;
    in.Open("wrd_07.txt");
    // Group numbers are at most as wide as the number of input pages.
    PageSizeEstimator estimator(state, static_cast<size_t>(state.input_files) + 1);
    std::unordered_set<std::string> seen;
    std::string_view line;
    std::string_view f[8];
    // Fields: reverse key, key, page, line, column, word, key, occurrence.
    bool have = in.Next(&line);
    // An empty list still gives a first record, with empty fields.
    if (!have) line = std::string_view();
    long current = -1;  // index into pages of the current page
    for (;;) {
      ParseRecord(line, f, 8);
      std::string_view page = f[2];
      if (current < 0 || (page != pages[static_cast<size_t>(current)] &&
                          seen.find(std::string(page)) == seen.end())) {
        if (estimate && current >= 0) page_bytes.push_back(estimator.EndPage());
        pages.emplace_back(page);
        seen.insert(pages.back());
        current = static_cast<long>(pages.size()) - 1;
        if (estimate) estimator.StartPage(page);
      }
      if (estimate && have) estimator.Occurrence(f[3], f[1], f[5], f[7]);
      if (!have || !in.Next(&line)) break;
    }
    if (estimate) page_bytes.push_back(estimator.EndPage());
  }

  long group_size = state.input_files;
  if (options.group_size_auto) {
    group_size = ChooseGroupSize(page_bytes, kPageHeadBytes, AutoPageBytes(options));
  } else if (options.group_size > 0) {
    group_size = options.group_size;
  }

  // The first page is counted without a size check, so a group closes when
  // a further page brings its count to the group size; a group that the
  // last page fills exactly is followed by an empty one.
  LineWriter all;
  all.Open("group_page_all.txt");
  long g = 1;
  long count = 0;
  LineWriter group;
  group.Open(GroupFileName(g));
  for (size_t i = 0; i < pages.size(); ++i) {
    all.Line(pages[i]);
    WriteRecord(group, {pages[i]});
    ++count;
    if (i > 0 && count == group_size) {
      group.Close();
      count = 0;
      ++g;
      group.Open(GroupFileName(g));
    }
  }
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
