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

// Whether `file` holds exactly `content`.
bool HoldsExactly(ArchiveFsFile& file, const std::string& content) {
  if (file.Size() != static_cast<int64_t>(content.size())) return false;
  std::string held(content.size(), '\0');
  return file.ReadAt(0, held.data(), held.size()) == static_cast<int64_t>(held.size()) &&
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
  if (std::unique_ptr<ArchiveFsFile> existing = fs.OpenRead(path)) {
    if (HoldsExactly(*existing, content)) return true;
    existing.reset();
    // A changed description replaces the one on disk: synced first, so a
    // power loss cannot leave the channel with an empty one.
    return fs.Replace(path, content, /*synced=*/true);
  }
  // A first description has no older one a power loss could take: like the
  // channel's data files it is not synced. Syncing each would cost a new
  // channel a disk flush (milliseconds) where everything else costs
  // microseconds.
  return fs.Replace(path, content, /*synced=*/false);
}

}  // namespace mv
