/*
 * Converts between log text and lists of time ranges, with times held as integers in
 * ten-thousandths of a unit. The two readers go through a stream line by line, carry the latest
 * start time forward and append a range when a stop line arrives; the manual log writer emits
 * lines in the order its reader needs. Choosing activity logs takes two steps: the folder is
 * listed in sorted order, then file sizes decide where in that list reading begins. Nothing is
 * kept between calls, so results depend on the arguments and the file system alone.
 */
#include "app/shell/manual_log_ranges.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>


namespace mv {
namespace {

// Splits `line` at `separator` into at most `max_parts` parts (the last
// part takes the rest); 0 for no limit.
std::vector<std::string> Split(const std::string& line, char separator, size_t max_parts = 0) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    // The limit is checked before searching, so the last part keeps its separators: "0 5 123 My
    // range" with a limit of 3 gives "0", "5" and "123 My range".
    if (max_parts != 0 && parts.size() + 1 == max_parts) {
      parts.push_back(line.substr(from));
      break;
    }
    const size_t at = line.find(separator, from);
    // Adjacent separators give empty parts, and an empty line gives one empty part, so callers
    // must cope with empty text.
    parts.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12a" stops before the end and is refused, as are a leading
  // blank or plus sign and a value beyond 32 bits.
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A line without its carriage return.
std::string Chomp(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// Works on digits instead of floating point so that no precision is lost. With a comma as the
// locale's separator, "12,5" and "12.5" both give 125000.
std::optional<int64_t> ParseCurrencyText(std::string_view text, const LocaleInfo& locale) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::string_view whole = text, fraction;
  const std::string& separator = locale.decimal_separator;
  size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  size_t separator_size = separator.size();
  // The full stop is tried only when the locale's separator does not occur in the text.
  if (at == std::string_view::npos) {
    at = text.find('.');
    separator_size = 1;
  }
  if (at != std::string_view::npos) {
    whole = text.substr(0, at);
    fraction = text.substr(at + separator_size);
  }
  // At least one digit must precede the separator, so ".5" is refused. A fifth decimal place is
  // refused too, not rounded.
  if (whole.empty() || fraction.size() > 4) return std::nullopt;
  uint64_t units = 0;
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), units);
  if (ec != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
  uint64_t parts = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Missing places count as zeros, so a fraction of "25" becomes 2500.
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    parts = parts * 10 + static_cast<uint64_t>(c - '0');
  }
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Tested before multiplying, because units * 10000 + parts could otherwise exceed the signed
  // 64-bit range.
  if (units > (kMax - parts) / 10000) return std::nullopt;
  const int64_t raw = static_cast<int64_t>(units * 10000 + parts);
  return negative ? -raw : raw;
}

std::string CurrencyText(int64_t raw, const LocaleInfo& locale) {
  const bool negative = raw < 0;
  // The lowest 64-bit value has no positive counterpart, so one is added before negating and added
  // back after the change to unsigned.
  const uint64_t magnitude =
      negative ? static_cast<uint64_t>(-(raw + 1)) + 1 : static_cast<uint64_t>(raw);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  // Adding 10000 keeps the leading zeros of the fraction: a remainder of 50 becomes "10050", then
  // "0050", and "005" once trailing zeros are dropped.
  std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += locale.decimal_separator + fraction;
  return text;
}

bool ReadManualLogRanges(std::istream& in, const LocaleInfo& locale,
                         std::vector<LogRange>* ranges) {
  int64_t current_start = 0;
  std::string current_channels;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> parts = Split(Chomp(line), ' ', 3);
    if (parts.size() < 3) continue;
    const std::optional<int32_t> kind = ParseInt(parts[0]);
    const std::optional<int32_t> rule = ParseInt(parts[1]);
    // Both numbers are checked before the kind is looked at, so even a line of an unknown kind
    // ends the reading when one of them does not parse.
    if (!kind || !rule) return false;
    if (*kind == 2) {
      current_channels = parts[2];
      continue;
    }
    if (*kind != 0 && *kind != 1) continue;
    const size_t blank = parts[2].find(' ');
    if (blank == std::string::npos) return false;
    const std::optional<int64_t> time = ParseCurrencyText(parts[2].substr(0, blank), locale);
    if (!time) return false;
    if (*kind == 1) {
      current_start = *time;
    } else if (current_start > 0) {
      ranges->push_back(
          LogRange{current_start, *time, current_channels, *rule, parts[2].substr(blank + 1)});
    }
  }
  // Reaching the end of the file also ends the loop, so only a real stream error counts as
  // failure.
  return !in.bad();
}

std::string WriteManualLogRanges(const std::vector<LogRange>& ranges,
                                 const std::vector<bool>& removed, const LocaleInfo& locale) {
  std::string out;
  for (size_t i = 0; i < ranges.size(); ++i) {
    // Flags go by position in the list; a range beyond the end of `removed` is kept.
    if (i < removed.size() && removed[i]) continue;
    const LogRange& r = ranges[i];
    const std::string rule = std::to_string(r.rule);
    // The start and channel lines must come before the stop line, since the reader builds the
    // range from what it has seen when the stop arrives.
    out += "1 " + rule + " " + CurrencyText(r.start, locale) + " Start\n";
    if (!r.channels.empty()) out += "2 " + rule + " " + r.channels + "\n";
    out += "0 " + rule + " " + CurrencyText(r.end, locale) + " " + r.name + "\n";
  }
  return out;
}

std::vector<std::string> ListActivityLogs(const std::string& pattern) {
  const std::filesystem::path pattern_path(pattern);
  const std::string name_pattern = pattern_path.filename().string();
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(pattern_path.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    // Each "?" stands for exactly one character, so a name of another length cannot match.
    if (name.size() != name_pattern.size()) continue;
    bool match = true;
    for (size_t i = 0; i < name.size() && match; ++i) {
      match = name_pattern[i] == '?' || Lower(name[i]) == Lower(name_pattern[i]);
    }
    if (match && entry.is_regular_file(error)) paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return Lower(x) < Lower(y); });
  });
  if (paths.empty()) paths.push_back("");
  return paths;
}

// With four files of 400000 bytes, each counts as 5000 lines: the newest two total 10000, which is
// not yet over the limit, and the third brings 15000, so index 1 is returned.
size_t FirstActivityLogToRead(const std::vector<std::string>& paths,
                              const std::function<uint64_t(const std::string&)>& size_of) {
  constexpr uint64_t kLinesToRead = 10000;
  constexpr uint64_t kBytesPerLine = 80;
  uint64_t lines = 0;
  for (size_t i = paths.size(); i-- > 0;) {
    // The empty path stands for no log found, so its size is not asked for.
    if (paths[i].empty()) return i;
    lines += size_of(paths[i]) / kBytesPerLine;
    if (lines > kLinesToRead) return i;
  }
  return 0;
}

bool ReadActivityLogRanges(std::istream& in, const LocaleInfo& locale,
                           const std::function<std::string(int32_t group)>& group_name,
                           std::vector<LogRange>* ranges) {
  int64_t current_start = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(Chomp(line), '\t');
    if (fields.size() < 5) continue;
    const std::optional<int64_t> time = ParseCurrencyText(fields[0], locale);
    const std::optional<int32_t> state = ParseInt(fields[1]);
    const std::optional<int32_t> group = ParseInt(fields[2]);
    const std::optional<int32_t> rule = ParseInt(fields[3]);
    if (!time || !state || !group || !rule) return false;
    if (*state == 1) {
      // One start serves all groups: if group 1 starts at 100 and group 2 at 200, a stop of group
      // 1 at 300 gives the range 200 to 300.
      current_start = *time;
    } else if (*state == 0 && current_start > 0 && *time > 0) {
      ranges->push_back(LogRange{current_start, *time, "", *rule, group_name(*group)});
    }
  }
  return !in.bad();
}

std::string RangeItemText(const LogRange& range,
                          const std::function<std::string(int64_t)>& time_text) {
  return "'" + range.name + "' (" + time_text(range.start) + " - " + time_text(range.end) + ")";
}

// Gaps between ranges are swallowed: 100 to 200 and 500 to 600 merge into 100 to 600. The rule
// number also comes from the first selected range, and entries without a flag count as not
// selected.
LogRange MergeSelectedRanges(const std::vector<LogRange>& ranges,
                             const std::vector<bool>& selected) {
  LogRange merged;
  bool first = true;
  for (size_t i = 0; i < ranges.size() && i < selected.size(); ++i) {
    if (!selected[i]) continue;
    if (first) {
      merged = ranges[i];
      first = false;
      continue;
    }
    merged.start = std::min(merged.start, ranges[i].start);
    merged.end = std::max(merged.end, ranges[i].end);
  }
  return merged;
}

std::vector<int32_t> ChannelIdsOf(const std::string& channels) {
  std::vector<int32_t> ids;
  for (const std::string& part : Split(channels, ' ')) {
    uint32_t value = 0;
    // Parsed as unsigned so that eight-digit identifiers with the top bit set fit; "FFFFFFFF" then
    // becomes -1. A "0x" prefix is not accepted, and such a part is skipped.
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) continue;
    ids.push_back(static_cast<int32_t>(value));
  }
  return ids;
}

}  // namespace mv
