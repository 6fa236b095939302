/*
 * Turns daily log files into a list of logged periods. ReadActivityLogs drives the work: it lists
 * the matching files, picks the oldest one worth reading, then loads each from there to the newest
 * and lets ParseActivityLog append its periods to one shared vector. The remaining functions
 * format a period for display and join selected ones. A list holding one empty path means that no
 * file matched, and the reading functions stop at it.
 */
#include "app/document/activity_log_file.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <strings.h>

#include "common/number_text.h"
#include "common/time_format.h"
#include "platform/file_util.h"

namespace mv {
namespace {

constexpr uintmax_t kBytesPerLine = 80;
constexpr uintmax_t kLinesToRead = 10000;
// 256 × 2^20 = 268,435,456 bytes, the limit given to ReadWholeFile for each file.
constexpr size_t kMaxActivityLogBytes = 256u << 20;

}  // namespace

std::vector<std::string> ListActivityLogs(const std::string& pattern) {
  const std::filesystem::path full(pattern);
  const std::string name = full.filename().string();
  std::vector<std::string> files;
  std::error_code error;
  // With the error argument a folder that cannot be opened gives an empty iteration instead of an
  // exception, so it ends like a folder without matches. Only the file name is matched; wildcards
  // in the folder part are taken literally.
  for (const auto& entry : std::filesystem::directory_iterator(full.parent_path(), error)) {
    if (::fnmatch(name.c_str(), entry.path().filename().c_str(), 0) == 0) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  if (files.empty()) files.emplace_back();
  return files;
}

// With four files of 400,000 bytes, each counts as 5000 lines: index 3 makes 5000, index 2 makes
// 10000, which is not yet over the limit, and index 1 makes 15000, so 1 is returned and file 0 is
// left out. A file whose size cannot be read adds nothing.
size_t FirstActivityLogToRead(const std::vector<std::string>& files) {
  uintmax_t lines = 0;
  for (size_t i = files.size(); i-- > 0;) {
    if (files[i].empty()) return i;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(files[i], error);
    if (!error) lines += size / kBytesPerLine;
    if (lines > kLinesToRead || i == 0) return i;
  }
  return 0;
}

bool ParseActivityLog(std::string_view text, const std::function<std::string(int16_t)>& group_name,
                      const std::string& fallback, std::vector<ManualLogRange>* ranges) {
  std::map<int16_t, std::string> names;
  // 0 means that no start was seen. It begins anew with each text, so a stop in one file never
  // closes a start from another. It is kept after a stop: start 100, stop 200, stop 300 gives
  // 100-200 and 100-300.
  int64_t start = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string_view::npos ? line.npos : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    // Short and blank lines are skipped, whereas a line with enough fields but a bad number ends
    // the whole parse.
    if (fields.size() < 5) continue;
    int64_t time = 0;
    int32_t state = 0;
    int16_t group = 0;
    int32_t rule = 0;
    if (!ParseCurrencyText(fields[0], &time) || !ParseInteger(fields[1], &state) ||
        !ParseInteger(fields[2], &group) || !ParseInteger(fields[3], &rule)) {
      return false;
    }
    auto known = names.find(group);
    if (known == names.end()) {
      const auto number = static_cast<int16_t>(group + 1);
      std::string name = group_name ? group_name(number) : std::string();
      if (name.empty()) name = fallback + " " + std::to_string(number);
      known = names.emplace(group, std::move(name)).first;
    }
    if (state == 1) {
      start = time;
    } else if (state == 0 && start > 0 && time > 0) {
      ManualLogRange range;
      range.start = start;
      range.end = time;
      range.rule = rule;
      range.name = known->second;
      ranges->push_back(std::move(range));
    }
  }
  return true;
}

bool ReadActivityLogs(const std::string& pattern,
                      const std::function<std::string(int16_t)>& group_name,
                      const std::string& fallback, std::vector<ManualLogRange>* ranges) {
  ranges->clear();
  const std::vector<std::string> files = ListActivityLogs(pattern);
  // Names are asked once per group for the whole fill.
  std::map<int16_t, std::string> cache;
  // ParseActivityLog remembers names for one text only; this cache spans the files. Empty answers
  // are stored too, so an unknown group is not asked for again.
  auto cached = [&](int16_t number) {
    auto it = cache.find(number);
    if (it == cache.end()) it = cache.emplace(number, group_name ? group_name(number) : "").first;
    return it->second;
  };
  for (size_t i = FirstActivityLogToRead(files); i < files.size() && !files[i].empty(); ++i) {
    std::string text;
    std::string error;
    if (ReadWholeFile(files[i], kMaxActivityLogBytes, &text, &error) != ReadResult::kOk) {
      return false;
    }
    if (!ParseActivityLog(text, cached, fallback, ranges)) return false;
  }
  return true;
}

// The bounds go to FileTimeToText unscaled, so a range must already hold its times in FileTime
// units.
std::string RangeListText(const ManualLogRange& range, const LocaleInfo& locale) {
  return "'" + range.name + "' (" + FileTimeToText(static_cast<FileTime>(range.start), locale) +
         " - " + FileTimeToText(static_cast<FileTime>(range.end), locale) + ")";
}

// Gaps are swallowed: 10-20 and 40-50 become 10-50. Ranges without a flag count as not selected.
ManualLogRange MergeSelectedRanges(const std::vector<ManualLogRange>& ranges,
                                   const std::vector<bool>& selected) {
  ManualLogRange merged;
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
  // The line fields copied from the first range would not fit a joined period, so they become -1,
  // also when nothing was selected.
  merged.start_line = merged.channel_line = merged.stop_line = -1;
  return merged;
}

}  // namespace mv
