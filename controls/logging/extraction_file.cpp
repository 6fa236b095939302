/*
 * Builds the text of an extraction file and checks and composes its name; writing the file is left
 * to the caller. ExtractionText merges the channels' separate value lists into one table keyed by
 * time stamp, then prints it with the separator, line end and quoting rule that LayoutOf picks for
 * the format.
 */
#include "controls/logging/extraction_file.h"

#include <charconv>
#include <map>

#include "common/locale_info.h"
#include "common/time_format.h"

namespace mv {
namespace {

// Tab text has no quoting, so a tab or line break left in a name would shift columns or split the
// header line.
std::string HeaderName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

std::string ValueText(double value) {
  char buffer[32];
  // Gives the shortest digits that read back as the same double, with "." in every locale. No
  // terminating zero is written, so the end comes from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// How the fields of a line are joined.
struct Layout {
  char separator;
  const char* line_end;
  bool quote;  // quote fields that hold the separator or a quote
};

Layout LayoutOf(ExtractionFormat format) {
  if (format == ExtractionFormat::kCsv) return Layout{',', "\r\n", true};
  return Layout{'\t', "\n", false};
}

std::string Field(std::string_view text, const Layout& layout) {
  // The comma is fixed here because the one layout that quotes is CSV. A name such as a"b,c
  // becomes "a""b,c".
  if (!layout.quote || text.find_first_of(",\"") == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::optional<ExtractionFormat> ExtractionFormatOf(int32_t file_type) {
  switch (file_type) {
    case static_cast<int32_t>(ExtractionFormat::kTabText): return ExtractionFormat::kTabText;
    case static_cast<int32_t>(ExtractionFormat::kCsv): return ExtractionFormat::kCsv;
    default: return std::nullopt;
  }
}

std::string ExtractionText(const std::vector<ArchivedChannel>& channels, int64_t start,
                           int64_t stop, ExtractionFormat format) {
  const Layout layout = LayoutOf(format);
  std::string text = "Time";
  for (const ArchivedChannel& channel : channels) {
    text += layout.separator;
    text += Field(HeaderName(channel.name), layout);
  }
  text += layout.line_end;
  // Per time stamp, the cell text of each channel.
  std::map<int64_t, std::vector<std::string>> rows;
  for (size_t c = 0; c < channels.size(); ++c) {
    for (const ArchivedValue& v : channels[c].values) {
      // Both bounds are inclusive.
      if (v.time < start || v.time > stop) continue;
      auto& row = rows[v.time];
      // Gives each channel a cell, empty until filled, so that every line has the same number of
      // columns. A second value of one channel at the same stamp replaces the first.
      row.resize(channels.size());
      row[c] = ValueText(v.value);
    }
  }
  const LocaleInfo locale;
  for (const auto& [time, cells] : rows) {
    // The stamp is formatted by locale and may hold a comma, so it goes through Field; the number
    // cells hold neither comma nor quote and are added as they are.
    text += Field(FileTimeToText(static_cast<FileTime>(time), locale), layout);
    for (const std::string& cell : cells) {
      text += layout.separator;
      text += cell;
    }
    text += layout.line_end;
  }
  return text;
}

bool IsValidDataName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
    // control characters.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string ExtractionFilePath(const std::string& folder, const std::string& data_name,
                               ExtractionFormat format) {
  // An empty folder means the current directory; without this the path would start at the root,
  // and back() would be called on an empty string.
  std::string path = folder.empty() ? "." : folder;
  if (path.back() != '/') path += '/';
  return path + data_name + (format == ExtractionFormat::kCsv ? ".csv" : ".txt");
}

}  // namespace mv
