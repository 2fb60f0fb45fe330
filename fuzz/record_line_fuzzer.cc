// Fuzzes the record line reader. Any bytes: the fields lie inside the line,
// none is longer than a field may be, and the count stays within the asked
// number. Fields without double quotes, written as a record line (each in
// quotes, joined by commas), read back as themselves, cut to the field
// limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/record.h"
#include "fuzz_check.h"

namespace {

bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() &&
          part.data() + part.size() <= whole.data() + whole.size());
}

void AnyLine(std::string_view line) {
  std::string_view fields[9];
  for (int max : {0, 1, 2, 5, 9}) {
    int n = docbase::ParseRecord(line, fields, max);
    FUZZ_CHECK(n >= 0 && n <= max);
    for (int k = 0; k < max; ++k) {
      FUZZ_CHECK(fields[k].size() <= docbase::kMaxFieldBytes);
      FUZZ_CHECK(Inside(fields[k], line));
      if (k >= n) FUZZ_CHECK(fields[k].empty());
    }
  }
  std::string_view input = docbase::ReadInputField(line);
  FUZZ_CHECK(input.size() <= docbase::kMaxFieldBytes);
  FUZZ_CHECK(Inside(input, line));
}

// The input split at its zero bytes gives the fields of a record line.
void RoundTrip(std::string_view data) {
  std::vector<std::string> written;
  size_t start = 0;
  for (;;) {
    size_t end = data.find('\0', start);
    std::string field(data.substr(start, end == std::string_view::npos ? end : end - start));
    std::erase(field, '"');  // writers keep double quotes out of fields
    written.push_back(std::move(field));
    if (end == std::string_view::npos || written.size() == 9) break;
    start = end + 1;
  }
  std::string line;
  for (size_t k = 0; k < written.size(); ++k) {
    if (k > 0) line += ',';
    line += '"';
    line += written[k];
    line += '"';
  }
  std::string_view fields[9];
  int n = docbase::ParseRecord(line, fields, 9);
  FUZZ_CHECK(n == static_cast<int>(written.size()));
  for (size_t k = 0; k < written.size(); ++k) {
    FUZZ_CHECK(fields[k] == std::string_view(written[k]).substr(0, docbase::kMaxFieldBytes));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AnyLine(bytes);
  RoundTrip(bytes);
  return 0;
}
