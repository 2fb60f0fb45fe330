// Fuzzes the text encodings: any bytes, behind each byte-order mark (none,
// UTF-8, UTF-16 LE, UTF-16 BE) and read with each code page (or none). A
// text that is valid UTF-8 keeps its bytes; whatever is converted (UTF-16,
// or a code page the system has) comes out as valid UTF-8; a note is made
// exactly when the text is not UTF-8 or not wholly converted, and a text is
// never longer than its bytes can make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "pages/text_encoding.h"

namespace {

constexpr int kCodePages[] = {0, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 54936};
constexpr std::string_view kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
constexpr size_t npos = std::string_view::npos;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the mark and the code page.
  std::string_view mark = kMarks[data[0] & 3];
  int code_page = kCodePages[(data[0] >> 2) % std::size(kCodePages)];
  std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string raw(mark);
  raw.append(body);

  // The text as it stands once a UTF-8 mark at its start is left out.
  std::string_view text = body;
  if (mark.empty() && text.starts_with(kMarks[1])) text.remove_prefix(kMarks[1].size());

  std::string buffer;
  docbase::PageInput input = docbase::PageInputOf(raw, code_page, "t.txt", &buffer);
  // A UTF-16 mark may also stand at the start of the bytes themselves.
  std::string_view start(raw);
  if (start.starts_with(kMarks[2]) || start.starts_with(kMarks[3])) {
    std::string_view units = start.substr(2);
    FUZZ_CHECK(docbase::FirstBadUtf8Byte(input.bytes) == npos);
    FUZZ_CHECK(input.bytes.size() <= units.size() / 2 * 3);
    if (units.size() % 2 != 0) FUZZ_CHECK(!input.note.empty());
    // Without a fault each unit gives one to three bytes, a pair four.
    if (input.note.empty()) FUZZ_CHECK(input.bytes.size() >= units.size() / 2);
  } else if (docbase::FirstBadUtf8Byte(text) == npos) {
    // Valid UTF-8 is never converted and never named.
    FUZZ_CHECK(input.bytes == text);
    FUZZ_CHECK(input.note.empty());
  } else {
    FUZZ_CHECK(!input.note.empty());
    if (code_page == 0) {
      FUZZ_CHECK(input.bytes == text);
    } else if (input.bytes.data() == buffer.data()) {
      FUZZ_CHECK(docbase::FirstBadUtf8Byte(input.bytes) == npos);
      FUZZ_CHECK(input.bytes.size() <= body.size() * 4);
    }
  }

  // The code pages on their own, whatever the bytes.
  if (code_page != 0) {
    std::string out;
    size_t undefined = 0;
    docbase::CodePageResult result =
        docbase::AppendCodePageAsUtf8(body, code_page, &out, &undefined);
    if (result != docbase::CodePageResult::kNoConverter) {
      FUZZ_CHECK(docbase::FirstBadUtf8Byte(out) == npos);
      FUZZ_CHECK((result == docbase::CodePageResult::kUndefined) == (undefined != npos));
      FUZZ_CHECK(undefined == npos || undefined < body.size());
    }
  }
  long line = docbase::LineOfByte(body, body.size() / 2);
  FUZZ_CHECK(line >= 1 && static_cast<size_t>(line) <= body.size() / 2 + 1);
  return 0;
}
