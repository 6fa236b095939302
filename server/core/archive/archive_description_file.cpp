#include "server/core/archive/archive_description_file.h"

#include <charconv>
#include <cmath>

#include "server/core/archive/archive_file_names.h"

namespace mv {
namespace {

std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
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

bool WriteDescriptionFile(ArchiveFs& fs, const std::string& directory, ChannelID id,
                          const ChannelDefinition& d) {
  if (!IsArchiveDataType(d.data_type)) return false;
  return WriteFileAtomically(fs, directory + DescriptionFileName(d.data_type, id),
                             FormatDescriptionFile(d));
}

}  // namespace mv
