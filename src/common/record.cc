// Record line writer and reader.
#include "common/record.h"

namespace docbase {

void WriteRecord(LineWriter& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out.Write(',');
    first = false;
    out.Write('"');
    out.Write(f);
    out.Write('"');
  }
  out.EndLine();
}

namespace {

// Reads the field that starts at `*pos` and moves `*pos` past its comma (or
// past the line's end). Short fields are the rule, so the scans are plain
// loops rather than library searches.
std::string_view NextField(std::string_view line, size_t* pos) {
  const char* p = line.data();
  const size_t n = line.size();
  size_t i = *pos;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
  std::string_view value;
  size_t j;
  if (i < n && p[i] == '"') {
    j = i + 1;
    while (j < n && p[j] != '"') ++j;
    value = std::string_view(p + i + 1, j - i - 1);
    // Whatever stands between the closing quote and the next comma is
    // passed over.
    while (j < n && p[j] != ',') ++j;
  } else {
    j = i;
    while (j < n && p[j] != ',') ++j;
    value = std::string_view(p + i, j - i);
  }
  *pos = j < n ? j + 1 : n + 1;
  if (value.size() > kMaxFieldBytes) value = value.substr(0, kMaxFieldBytes);
  return value;
}

}  // namespace

int ParseRecord(std::string_view line, std::string_view* fields, int max_fields) {
  size_t pos = 0;
  int n = 0;
  for (int k = 0; k < max_fields; ++k) {
    if (pos > line.size()) {
      fields[k] = std::string_view();
      continue;
    }
    fields[k] = NextField(line, &pos);
    ++n;
  }
  return n;
}

std::string_view ReadInputField(std::string_view text) {
  size_t pos = 0;
  return NextField(text, &pos);
}

}  // namespace docbase
