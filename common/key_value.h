#ifndef MV_COMMON_KEY_VALUE_H_
#define MV_COMMON_KEY_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace mv {

// Key = value text, the body of a channel-settings file (".tvsch"): one line
// per setting, each ended by CR LF, found by its key wherever it stands.
//   Description = "left bridge"      a text, between double quotes
//   ScanInterval = 1000              a number: "." as decimal point in every
//   Offset =-.25                     locale, a blank before it unless negative
// The first line names the channel family: Type = "TX2B".

// Turns a file's text into the form ReadKeyValue searches: every line feed
// becomes a carriage return and one carriage return is added at both ends,
// so that every key line, the first and the last included, is preceded and
// ended by a carriage return.
std::string PrepareKeyValueText(std::string_view file_text);

// Looks up `key` (exact, case included) in `text` prepared by
// PrepareKeyValueText: the first line that starts with the key followed by a
// blank, "=" or a tab and that holds "=" and a line end after the key. Lines
// of a longer key ("RangeUnit" when asking for "Range") never qualify.
//
// Number form: *value = the number after "=" (blanks ignored, "." as decimal
// point, reading stops at the first character that is not part of a number,
// so "1,5" gives 1; no number gives 0). The int32_t form rounds halves to the
// even neighbour and treats a number beyond 32 bits like a missing key.
//
// Text form: the characters between the first double quote after "=" and the
// next one (a text that itself held a double quote is cut there); without
// any double quote the line's number written back as text ("12abc" -> "12",
// "abc" -> "0", 0.5 -> ".5"); a quote without its closing quote counts as
// missing.
//
// Returns true when the key was found with a usable value; otherwise *value
// = default_value and false. Needs a non-null `value`. An empty key is never
// found.
bool ReadKeyValue(std::string_view text, std::string_view key, double* value,
                  double default_value);
bool ReadKeyValue(std::string_view text, std::string_view key, int32_t* value,
                  int32_t default_value);
bool ReadKeyValue(std::string_view text, std::string_view key, std::string* value,
                  std::string_view default_value);

// Appends one key line to *out: key & " = " & quoted text, or key & " =" &
// the number's standard text (StandardNumberText), then CR LF. The caller
// writes *out to the file as a whole (temporary file and rename).
//
// Refuses, appending nothing and returning false: an empty key or one holding
// a blank, tab, "=", CR or LF (it could not be found again), a text holding
// CR or LF (its tail would read as further key lines), and a number that is
// not finite.
bool WriteKeyValue(std::string* out, std::string_view key, std::string_view text);
bool WriteKeyNumber(std::string* out, std::string_view key, double number);
template <typename Number>
  requires(std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool>)
bool WriteKeyValue(std::string* out, std::string_view key, Number number) {
  return WriteKeyNumber(out, key, static_cast<double>(number));
}

}  // namespace mv

#endif  // MV_COMMON_KEY_VALUE_H_
