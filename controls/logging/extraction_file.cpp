#include "controls/logging/extraction_file.h"

#include <charconv>
#include <map>

#include "common/locale_info.h"
#include "common/time_format.h"

namespace mv {
namespace {

std::string HeaderName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

std::string ValueText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string ExtractionText(const std::vector<ArchivedChannel>& channels, int64_t start,
                           int64_t stop) {
  std::string text = "Time";
  for (const ArchivedChannel& channel : channels) text += "\t" + HeaderName(channel.name);
  text += "\n";
  // Per time stamp, the cell text of each channel.
  std::map<int64_t, std::vector<std::string>> rows;
  for (size_t c = 0; c < channels.size(); ++c) {
    for (const ArchivedValue& v : channels[c].values) {
      if (v.time < start || v.time > stop) continue;
      auto& row = rows[v.time];
      row.resize(channels.size());
      row[c] = ValueText(v.value);
    }
  }
  const LocaleInfo locale;
  for (const auto& [time, cells] : rows) {
    text += FileTimeToText(static_cast<FileTime>(time), locale);
    for (const std::string& cell : cells) text += "\t" + cell;
    text += "\n";
  }
  return text;
}

bool IsValidDataName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string ExtractionFilePath(const std::string& folder, const std::string& data_name) {
  std::string path = folder.empty() ? "." : folder;
  if (path.back() != '/') path += '/';
  return path + data_name + ".txt";
}

}  // namespace mv
