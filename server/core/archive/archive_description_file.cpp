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

// Puts a file that does not exist yet in place whole, through a temporary
// and a rename, without syncing: like the channel's data files it survives
// the end of the server, and a channel's first description has no older
// one a power loss could take. Syncing each would cost a new channel a
// disk flush (milliseconds) where everything else costs microseconds.
bool WriteNewFileWhole(ArchiveFs& fs, const std::string& path, const std::string& content) {
  const std::string temp = path + ".tmp";
  std::unique_ptr<ArchiveFsFile> file = fs.OpenWrite(temp);
  if (file == nullptr) return false;
  const bool ok = file->Truncate(0) && file->WriteAt(0, content.data(), content.size());
  file.reset();
  if (!ok || !fs.Rename(temp, path)) {
    fs.Remove(temp);
    return false;
  }
  return true;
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
    return WriteFileAtomically(fs, path, content);
  }
  return WriteNewFileWhole(fs, path, content);
}

}  // namespace mv
