#include "server/core/archive/archive_description_file.h"
#include "platform/ascii.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "server/core/archive/archive_file_names.h"

namespace mv {
namespace {

std::string OneLine(const std::string& text) {
  return Blanked(text, kLineBreaks);
}

// "%f" of the value, independent of the process locale.
std::string FixedSix(float value) {
  const double v = static_cast<double>(value);
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatDescriptionFile(const ChannelDefinition& d) {
  std::string out;
  out += OneLine(d.name) + "\n";
  out += OneLine(d.description) + "\n";
  out += OneLine(d.units) + "\n";
  out += std::to_string(d.data_type) + "\n";
  out += std::to_string(d.exponent) + "\n";
  out += FixedSix(d.lower_limit) + "\n";
  out += FixedSix(d.upper_limit) + "\n";
  out += std::to_string(d.digits) + "\n";
  out += std::to_string(d.post_comma_digits) + "\n";
  return out;
}

namespace {

// Whether `path` holds exactly `content`.
bool HoldsExactly(ArchiveFs& fs, const std::string& path, const std::string& content) {
  const std::unique_ptr<ArchiveFsFile> file = fs.OpenRead(path);
  if (file == nullptr || file->Size() != static_cast<int64_t>(content.size())) return false;
  std::string held(content.size(), '\0');
  return file->ReadAt(0, held.data(), held.size()) == static_cast<int64_t>(held.size()) &&
         held == content;
}

}  // namespace

bool WriteDescriptionFile(ArchiveFs& fs, const std::string& directory, ChannelID id,
                          const ChannelDefinition& d) {
  if (!IsArchiveDataType(d.data_type)) return false;
  const std::string path = directory + DescriptionFileName(d.data_type, id);
  const std::string content = FormatDescriptionFile(d);
  // A channel defined again as it was (a restart, a restored set of virtual
  // channels) finds its file as it would write it: reading it back costs
  // far less than a synced replacement.
  if (HoldsExactly(fs, path, content)) return true;
  return WriteFileAtomically(fs, path, content);
}

}  // namespace mv
