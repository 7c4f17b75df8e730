#pragma once

// Taking one field out of a separated line (name lists, schedules, imported events).
//
// Pure function; any thread.

#include <string>

// The longest field kept; the rest of a longer field is skipped.
constexpr size_t kMaxCsvFieldLength = 32767;

// Field number index (from 0) of line, fields separated by separator. Before a field, spaces,
// carriage returns, line feeds and no-break spaces are skipped. A field that starts with the
// quote character runs to the next lone quote character (a doubled one stands for one quote
// and the line's end also ends it); blanks after the closing quote and then one separator
// are skipped. Any other field runs to the next separator or the line's end. The field is
// returned without spaces and no-break spaces at both ends; "" for a field beyond the last.
// A no-break space is the UTF-8 pair C2 A0 or a lone byte A0 (Latin-1) that is not the end of
// a UTF-8 character.
std::string GetCsvField(const std::string& line, int index, char separator, char quote);

// The number of fields of line as GetCsvField reads them: 1 for a line without a separator
// (also an empty one); a separator at the line's end starts no further field. The line is
// given without its line end.
int CountCsvFields(const std::string& line, char separator, char quote);
