// Fuzzes the line reader: any bytes, read through a buffer of any size,
// give the lines that a plain split gives, a line ending at LF, CR LF or a
// lone CR, also where a CR and its LF fall into different buffer fills.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/io.h"
#include "fuzz_check.h"

namespace {

std::vector<std::string> PlainSplit(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      lines.emplace_back(bytes.substr(start, i - start));
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the buffer: tiny ones put line ends at every edge.
  size_t buffer = 1 + data[0] % 64;
  if (data[0] >= 192) buffer = 4096;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> expected = PlainSplit(bytes);

  // fmemopen wants room for at least one byte.
  std::string room = bytes.empty() ? std::string(1, '\0') : bytes;
  FILE* f = fmemopen(room.data(), room.size(), "rb");
  if (f == nullptr) return 0;
  if (bytes.empty()) std::fgetc(f);  // at the end: an empty file
  docbase::LineReader reader(buffer);
  reader.Attach(f);
  std::string_view line;
  size_t k = 0;
  while (reader.Next(&line)) {
    FUZZ_CHECK(k < expected.size());
    FUZZ_CHECK(line == expected[k]);
    ++k;
  }
  FUZZ_CHECK(k == expected.size());
  FUZZ_CHECK(!reader.failed());
  FUZZ_CHECK(!reader.Next(&line));  // the end stays the end
  reader.Close();
  std::fclose(f);
  return 0;
}
