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

// Reads the field that starts at `*pos` and moves `*pos` past its comma.
std::string_view NextField(std::string_view line, size_t* pos) {
  size_t i = *pos;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string_view value;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) close = line.size();
    value = line.substr(i + 1, close - i - 1);
    i = close;
    size_t comma = line.find(',', i);
    i = comma == std::string_view::npos ? line.size() : comma + 1;
    if (comma == std::string_view::npos) *pos = line.size() + 1;
    else *pos = i;
  } else {
    size_t comma = line.find(',', i);
    if (comma == std::string_view::npos) {
      value = line.substr(i);
      *pos = line.size() + 1;
    } else {
      value = line.substr(i, comma - i);
      *pos = comma + 1;
    }
  }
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
