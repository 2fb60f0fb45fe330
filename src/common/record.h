// Record lines: quoted fields joined by commas, one record a line. Nothing is
// escaped, so writers keep double quotes out of fields.
#pragma once

#include <initializer_list>
#include <string_view>

#include "common/io.h"

namespace docbase {

/// Longest field a reader keeps; the rest of a longer field is dropped.
constexpr size_t kMaxFieldBytes = 4096;

/// Writes `fields` as one record line: each field in double quotes, joined
/// by single commas, ended by CR LF.
void WriteRecord(LineWriter& out, std::initializer_list<std::string_view> fields);

/// Splits a record line into at most `max_fields` fields (views into `line`).
/// A field that begins with a double quote runs to the next double quote,
/// commas kept; any other runs to the next comma or the line end; blanks and
/// tabs before a field are skipped; each field is cut to kMaxFieldBytes.
/// Fields the line does not hold read empty. Returns the number of fields
/// actually present.
int ParseRecord(std::string_view line, std::string_view* fields, int max_fields);

/// Reads one input field the way a typed answer is read: blanks and tabs
/// skipped, a quoted value runs to the next quote, any other to the first
/// comma; at most kMaxFieldBytes.
std::string_view ReadInputField(std::string_view text);

}  // namespace docbase
