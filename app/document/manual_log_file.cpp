#include "app/document/manual_log_file.h"
#include "platform/ascii.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "common/number_text.h"
#include "platform/file_util.h"

namespace mv {
namespace {

constexpr size_t kMaxManualLogBytes = 256u << 20;

// The lines of `text` as they stand, each with its own end (CR LF, LF or
// none for an unterminated last line), so that a rewrite keeps them byte
// for byte.
std::vector<std::string_view> SplitRawLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

// Splits `text` into lines without their CR LF or LF; a final line without
// an end counts too. Line i here is line i of SplitRawLines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines = SplitRawLines(text);
  for (std::string_view& line : lines) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return lines;
}

// Cuts the text before the first blank off *rest; false when there is none.
bool TakeField(std::string_view* rest, std::string_view* field) {
  const size_t blank = rest->find(' ');
  if (blank == std::string_view::npos) return false;
  *field = rest->substr(0, blank);
  rest->remove_prefix(blank + 1);
  return true;
}

}  // namespace

std::string CurrencyText(int64_t raw, std::string_view decimal) {
  const bool negative = raw < 0;
  // Work in unsigned so the most negative value has a magnitude.
  const uint64_t magnitude =
      negative ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string text = negative ? "-" : "";
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += decimal;
    text += digits;
  }
  return text;
}

bool ParseCurrencyText(std::string_view text, int64_t* raw) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  size_t sep = text.find_first_of(".,");
  std::string_view whole = text.substr(0, sep);
  std::string_view fraction = sep == std::string_view::npos ? "" : text.substr(sep + 1);
  if (sep != std::string_view::npos && fraction.empty()) return false;
  if (fraction.size() > 4) return false;
  uint64_t w = 0;
  uint64_t f = 0;
  if (!ParseInteger(whole, &w)) return false;
  if (!fraction.empty() && !ParseInteger(fraction, &f)) return false;
  for (size_t i = fraction.size(); i < 4; ++i) f *= 10;
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (w > (kLimit - f) / 10000) return false;
  const uint64_t magnitude = w * 10000 + f;
  *raw = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

std::string ManualLogStartLine(int32_t rule, int64_t time, std::string_view decimal) {
  return "1 " + std::to_string(rule) + " " + CurrencyText(time, decimal) + " Start\r\n";
}

std::string ManualLogChannelLine(int32_t rule, std::span<const int32_t> ids) {
  std::string line = "2 " + std::to_string(rule);
  for (const int32_t id : ids) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(id));
    line += ' ';
    line += hex;
  }
  return line + "\r\n";
}

std::string ManualLogStopLine(int32_t rule, int64_t time, std::string_view name,
                              std::string_view decimal) {
  std::string line = "0 " + std::to_string(rule) + " " + CurrencyText(time, decimal) + " ";
  // The name ends the line: a line break in it would forge a line of its
  // own, an escape sequence would redraw the screen of whoever reads it.
  line += BlankedControls(std::string(name));
  return line + "\r\n";
}

bool AppendToManualLog(const std::string& path, std::string_view lines) {
  return AppendToFile(path, lines, nullptr, 0644);
}

bool ParseManualLog(std::string_view text, std::vector<ManualLogRange>* ranges) {
  ranges->clear();
  int64_t start = 0;
  int32_t start_line = -1;
  std::string channels;
  int32_t channel_line = -1;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    std::string_view kind_text;
    std::string_view rule_text;
    // Fewer than three fields, or a kind or rule that is no number: not a
    // line of ours, skipped (and kept by a rewrite).
    if (!TakeField(&rest, &kind_text) || !TakeField(&rest, &rule_text)) continue;
    int32_t kind = 0;
    int32_t rule = 0;
    if (!ParseInteger(kind_text, &kind) || !ParseInteger(rule_text, &rule)) continue;
    const auto line = static_cast<int32_t>(i);
    if (kind == 2) {
      channels = std::string(rest);
      channel_line = line;
      continue;
    }
    if (kind != 0 && kind != 1) continue;
    std::string_view time_text;
    int64_t time = 0;
    if (!TakeField(&rest, &time_text) || !ParseCurrencyText(time_text, &time)) continue;
    if (kind == 1) {
      start = time;
      start_line = line;
    } else if (start > 0) {
      ranges->push_back(ManualLogRange{start, time, channels, rule, std::string(rest), start_line,
                                       channel_line, line});
    }
  }
  return true;
}

bool ReadManualLog(const std::string& path, std::vector<ManualLogRange>* ranges) {
  ranges->clear();
  std::string text;
  std::string error;
  if (ReadWholeFile(path, kMaxManualLogBytes, &text, &error) != ReadResult::kOk) return false;
  return ParseManualLog(text, ranges);
}

bool ParseChannelText(std::string_view text, std::vector<int32_t>* ids) {
  ids->clear();
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t blank = rest.find(' ');
    const std::string_view part = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    if (part.empty()) continue;
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
    if (ec != std::errc() || ptr != part.data() + part.size()) return false;
    ids->push_back(static_cast<int32_t>(value));
  }
  return true;
}

bool RemoveManualLogRanges(const std::string& path, const std::vector<bool>& remove,
                           std::string* error) {
  std::string text;
  if (ReadWholeFile(path, kMaxManualLogBytes, &text, error) != ReadResult::kOk) return false;
  std::vector<ManualLogRange> ranges;
  if (!ParseManualLog(text, &ranges)) {
    *error = path + ": a line cannot be read";
    return false;
  }
  if (ranges.size() != remove.size()) {
    *error = path + ": the file changed since it was listed";
    return false;
  }
  const std::vector<std::string_view> lines = SplitRawLines(text);
  // 0 untouched, 1 read by removed ranges only, 2 read by a kept range.
  std::vector<int> use(lines.size(), 0);
  auto mark = [&](int32_t line, bool keep) {
    if (line < 0) return;
    int& u = use[static_cast<size_t>(line)];
    u = keep ? 2 : (u == 2 ? 2 : 1);
  };
  for (size_t i = 0; i < ranges.size(); ++i) {
    const bool keep = !remove[i];
    mark(ranges[i].start_line, keep);
    mark(ranges[i].channel_line, keep);
    mark(ranges[i].stop_line, keep);
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (use[i] == 1) continue;
    out += lines[i];
  }
  return WriteFileAtomically(path, out, error);
}

}  // namespace mv
