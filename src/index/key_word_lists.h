// Key-word lists: splits the occurrences by page group into the lists the
// output pages are written from, writes one key occurrence file per key and
// the next page holding each word.
#pragma once

#include "index/index_data.h"
#include "services/run_state.h"

namespace docbase {

/// Writes wrd_11_G to wrd_14_G, wrd_15.txt, the key occurrence files,
/// wrd_24_G and the folder wrd_24; prints "processed 50%"; fills `data`.
void RunKeyWordLists(RunState& state, IndexData* data);

}  // namespace docbase
