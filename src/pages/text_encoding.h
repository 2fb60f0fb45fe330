// Text encodings: whether a text's bytes are UTF-8, and the conversions of a
// text saved as UTF-16 (with its byte-order mark) or in a Windows code page
// into the UTF-8 bytes its page is made of. Pure functions on bytes; the
// code pages go through the system's own converter (iconv, or
// MultiByteToWideChar on Windows) under one rule, so that both builds give
// the same bytes.
#pragma once

#include <string>
#include <string_view>

namespace docbase {

/// The code page of a name: 1250 ... 1258 for "windows-1250" ...
/// "windows-1258", 54936 for "windows-54936"; letter case is ignored, and
/// "windows1252", "cp1252" and "gb18030" are read too. 0 for any other name.
int CodePageOfName(std::string_view name);

/// The name of a code page that CodePageOfName reads ("windows-1252").
std::string CodePageName(int code_page);

/// The names CodePageOfName reads, for a message: "windows-1250,
/// windows-1251, ..., windows-54936".
std::string CodePageNames();

/// The offset of the first byte of `bytes` that does not begin a valid UTF-8
/// sequence (an overlong form, a surrogate, a code point above U+10FFFF or a
/// sequence cut short all count as bad), or npos when all of it is UTF-8.
size_t FirstBadUtf8Byte(std::string_view bytes);

/// The line of `bytes` that holds the byte at `offset`, counted from 1; a
/// line ends at LF, CR LF or a lone CR, as the pages' lines do.
long LineOfByte(std::string_view bytes, size_t offset);

/// Appends the UTF-8 form of UTF-16 `units` (without a byte-order mark),
/// little-endian unless `big_endian`. An unpaired surrogate becomes U+FFFD;
/// a last byte without its partner is left out. Returns the offset in `out`
/// (from where it stood before) at which the first such fault lies, or npos
/// when every unit was converted.
size_t AppendUtf16AsUtf8(std::string_view units, bool big_endian, std::string* out);

/// The outcome of a code page conversion.
enum class CodePageResult {
  kConverted,      ///< every byte had its character
  kUndefined,      ///< some bytes have no character there; each became U+FFFD
  kNoConverter,    ///< the system cannot convert from the code page; `out` unchanged
};

/// Appends the UTF-8 form of `bytes` read in `code_page` (one that
/// CodePageOfName gives). A byte (or in windows-54936 a byte sequence) that
/// the code page leaves undefined becomes U+FFFD, on every system alike: in
/// the single-byte pages a byte without a character or that the system maps
/// to a control character of U+0080 ... U+009F or to the private use area;
/// in windows-54936 a byte that cannot begin or continue a sequence of the
/// code page, or a sequence the system does not map. `*first_undefined` is
/// set to the offset in `bytes` of the first such byte, or npos.
CodePageResult AppendCodePageAsUtf8(std::string_view bytes, int code_page,
                                    std::string* out, size_t* first_undefined);

/// What a text's bytes give its page.
struct PageInput {
  /// The bytes the page is made of: a part of the raw bytes, or `*buffer`.
  std::string_view bytes;
  /// A console line about the text, or empty when there is nothing to say.
  std::string note;
};

/// The bytes that the page of a text is made of, from the text's raw bytes.
/// A UTF-8 byte-order mark at the start is left out. A text that begins with
/// a UTF-16 byte-order mark (FF FE or FE FF) is converted from UTF-16, as far
/// as it can be. Any other text that is not valid UTF-8 is converted from
/// `code_page` when one is given (not 0); without one its bytes stay as they
/// are. `shown_name` names the text in the note, which is made whenever a
/// text is not UTF-8 or not wholly convertible. `buffer` holds a converted
/// text (reused from text to text).
PageInput PageInputOf(std::string_view raw, int code_page, std::string_view shown_name,
                      std::string* buffer);

}  // namespace docbase
