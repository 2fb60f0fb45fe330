// Page groups: the pages met in page order, cut into groups. The first page
// is counted without a size check, so a group closes when a further page
// brings its count to the group size; a group that the last page fills
// exactly is followed by an empty one.
#include "index/page_groups.h"

#include <algorithm>

#include "common/numbers.h"
#include "index/group_size.h"
#include "index/keying.h"
#include "services/page_layout.h"
#include "services/progress.h"

namespace docbase {
namespace {

// What each page adds to its group's index and search pages: the index
// entries from the pairs (one per key and page), the search lines from the
// occurrences in page position order.
Status EstimatePages(const RunState& state, const OccurrenceStore& store,
                     const std::string& pair_file, std::vector<PageBytes>* bytes) {
  PageSizeEstimator estimator(state, static_cast<size_t>(state.input_files) + 1);
  if (store.ordered_pages().empty()) {
    // A run without words has one page without a name.
    estimator.StartPage("");
    bytes->push_back(estimator.EndPage(IndexTally()));
    return Status();
  }
  std::vector<IndexTally> index(store.pages().size());
  PairReader pairs;
  pairs.Open(pair_file);
  PairRecord pair;
  std::string key, number;
  while (pairs.Next(&pair)) {
    if (pair.page >= index.size()) continue;
    key.clear();
    AppendKey(&key, pair.key);
    number.clear();
    AppendDecimal(&number, pair.number);
    estimator.IndexEntry(store.pages()[pair.page].name, key, pair.word, pair.count, number,
                         &index[pair.page]);
  }
  if (!pairs.status().ok()) return pairs.status();
  OccurrenceStore::PageReader reader(store);
  std::vector<Occurrence> line;
  std::string line_field;
  for (uint32_t page : store.ordered_pages()) {
    estimator.StartPage(store.pages()[page].name);
    reader.Open(page);
    while (reader.NextLine(&line)) {
      line_field.clear();
      AppendRightAligned(&line_field, line.front().line, 10);
      for (const Occurrence& o : line) {
        key.clear();
        AppendKey(&key, o.values.key);
        number.clear();
        AppendDecimal(&number, o.values.number);
        estimator.Occurrence(line_field, key, o.word, number);
      }
    }
    if (!reader.status().ok()) return reader.status();
    bytes->push_back(estimator.EndPage(index[page]));
  }
  return Status();
}

}  // namespace

Flow RunPageGroups(RunState& state, const OccurrenceStore& store, const std::string& pair_file,
                   PageGroups* groups) {
  const RunOptions& options = state.options;
  long group_size = state.input_files;
  if (options.group_size_auto) {
    std::vector<PageBytes> bytes;
    Status s = EstimatePages(state, store, pair_file, &bytes);
    if (!s.ok()) return EndRun(s);
    group_size = ChooseGroupSize(bytes, kPageHeadBytes, AutoPageBytes(options));
  } else if (options.group_size > 0) {
    group_size = options.group_size;
  }

  *groups = PageGroups();
  groups->group_of_page.assign(store.pages().size(), 0);
  const std::vector<uint32_t>& pages = store.ordered_pages();
  // Without words the one group holds a page without a name.
  const size_t listed = std::max<size_t>(pages.size(), 1);
  groups->pages.emplace_back();
  long count = 0;
  for (size_t i = 0; i < listed; ++i) {
    if (i < pages.size()) {
      groups->pages.back().push_back(pages[i]);
      groups->group_of_page[pages[i]] = static_cast<uint32_t>(groups->pages.size());
      groups->sorted_names.push_back(store.pages()[pages[i]].name);
    } else {
      groups->sorted_names.emplace_back();
    }
    ++count;
    if (i > 0 && count == group_size) {
      count = 0;
      groups->pages.emplace_back();
    }
  }
  std::sort(groups->sorted_names.begin(), groups->sorted_names.end());
  state.page_groups = groups->count();
  Progress(state, 40);
  return Flow::Go();
}

}  // namespace docbase
