// Word list consolidation: the lower-cased copy of the occurrences, the
// sorted word list, keys and occurrence numbers (one pass writes wrd_03.txt
// and wrd_04.txt), the page order, the filtered copy (wrd_06.txt) and the
// records led by their reverse keys (wrd_07.txt), and the order by falling
// occurrence number. Every step streams its file, one record at a time.
#include "index/word_lists.h"

#include <string>
#include <string_view>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "common/record.h"
#include "index/external_sort.h"
#include "services/commands.h"
#include "services/progress.h"

namespace docbase {
namespace {

// Reverse keys count down from here, so that byte order puts the highest
// occurrence numbers first.
constexpr long long kReverseBase = 100000000;

Flow Sort(RunState& state, const char* input, const char* output) {
  state.sort_input = input;
  state.sort_output = output;
  return ExternalSort(state);
}

// wrd_01.txt into wrd_01_01.txt: the lower-cased word in front, for the
// sort; words holding the "&nbsp;" entity are indentation, not text.
void WriteLowerCasedCopy() {
  LineReader in;
  in.Open("wrd_01.txt");
  LineWriter out;
  out.Open("wrd_01_01.txt");
  std::string lower;
  std::string_view line;
  std::string_view f[5];  // word, page, line, column, word
  while (in.Next(&line)) {
    ParseRecord(line, f, 5);
    lower.assign(f[0]);
    AsciiLowerInPlace(&lower);
    if (Contains(lower, "&nbsp;")) continue;
    WriteRecord(out, {lower, f[1], f[2], f[4], f[3], f[4]});
  }
  out.Close();
}

// The sorted word list into wrd_03.txt (keys) and wrd_04.txt (occurrence
// numbers). A key is the list position of its word's first record; records
// of one key stand together, so the occurrence number counts up within the
// run of records that share the key.
void WriteKeysAndOccurrences() {
  LineReader in;
  in.Open("wrd_01_02.txt");
  LineWriter keyed;
  keyed.Open("wrd_03.txt");
  LineWriter numbered;
  numbered.Open("wrd_04.txt");

  std::string word;  // the lower-cased word that started the current key
  std::string key;
  std::string number;
  long long position = 0;
  long long occurrence = 0;
  std::string_view line;
  std::string_view f[6];  // F, P, L, W, C, W
  // An empty list still gives one record, with empty fields.
  bool have = in.Next(&line);
  if (!have) line = std::string_view();
  for (;;) {
    ParseRecord(line, f, 6);
    if (position == 0 || f[0] != word) {
      word.assign(f[0]);
      key.assign("id");
      key.append(ZeroPadded(position, 8));
      occurrence = 0;
    }
    ++occurrence;
    WriteRecord(keyed, {f[1], f[2], f[4], f[3], key});
    // A record left out here still counts for the numbering.
    if (Contains(f[1], "page_") && Contains(key, "id")) {
      number.clear();
      AppendDecimal(&number, occurrence);
      WriteRecord(numbered, {f[1], f[2], f[4], f[3], key, number});
    }
    ++position;
    if (!have || !in.Next(&line)) break;
  }
  numbered.Close();
  keyed.Close();
}

// Appends the reverse key of the occurrence number `number` to `out`.
void AppendReverseKey(std::string* out, std::string_view number) {
  long long n = 0;
  bool plain = !number.empty() && number.size() <= 9;
  for (char c : number) {
    if (c < '0' || c > '9') {
      plain = false;
      break;
    }
    n = n * 10 + (c - '0');
  }
  if (!plain) n = static_cast<long long>(ReadNumber(number));
  if (n >= kReverseBase) {
    out->append(number);
    return;
  }
  size_t start = out->size();
  AppendDecimal(out, kReverseBase - n);
  size_t digits = out->size() - start;
  if (digits < 8) out->insert(start, 8 - digits, '0');
}

// The records of wrd_05.txt that belong to numbered pages and carry a key.
bool KeepRecord(const std::string_view* f) {
  return ContainsIgnoreCase(f[0], "page_") && Contains(f[4], "id");
}

// wrd_05.txt into wrd_07.txt: the kept records led by their reverse key.
// wrd_06.txt holds the kept records unchanged; when every record is kept it
// is wrd_05.txt itself, so it shares that file's bytes instead of being
// written again.
void WriteReverseKeys() {
  LineReader in;
  in.Open("wrd_05.txt");
  LineWriter reversed;
  reversed.Open("wrd_07.txt");
  std::string reverse;
  std::string_view line;
  std::string_view f[6];  // P, L, C, W, K, N
  bool all_kept = true;
  while (in.Next(&line)) {
    ParseRecord(line, f, 6);
    if (!KeepRecord(f)) {
      all_kept = false;
      continue;
    }
    reverse.clear();
    AppendReverseKey(&reverse, f[5]);
    WriteRecord(reversed, {reverse, f[4], f[0], f[1], f[2], f[3], f[4], f[5]});
  }
  reversed.Close();
  in.Close();

  // Where the shared copy cannot be made, the kept records are written out.
  if (all_kept && LinkOrCopy("wrd_05.txt", "wrd_06.txt").ok()) return;
  in.Open("wrd_05.txt");
  LineWriter filtered;
  filtered.Open("wrd_06.txt");
  while (in.Next(&line)) {
    ParseRecord(line, f, 6);
    if (KeepRecord(f)) filtered.Line(line);
  }
  filtered.Close();
}

}  // namespace

std::string ReverseKey(std::string_view number) {
  std::string key;
  AppendReverseKey(&key, number);
  return key;
}

Flow RunWordListConsolidation(RunState& state) {
  WriteLowerCasedCopy();
  Flow flow = Sort(state, "wrd_01_01.txt", "wrd_01_02.txt");
  if (flow.ended) return flow;
  Progress(state, 20);

  WriteKeysAndOccurrences();
  flow = Sort(state, "wrd_04.txt", "wrd_05.txt");
  if (flow.ended) return flow;

  WriteReverseKeys();
  flow = Sort(state, "wrd_07.txt", "wrd_08.txt");
  if (flow.ended) return flow;
  Progress(state, 30);
  return Flow::Go();
}

}  // namespace docbase
