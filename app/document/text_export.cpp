/*
 * Builds a tab-separated text of the whole configuration and writes it to one file. ExportAsText
 * collects the loggers' parts first, then those of the devices in the other family tables, then
 * the virtual channels, all appended to one string. The file is written only after that string is
 * complete.
 */
#include "app/document/text_export.h"

#include <cmath>
#include <cstdio>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "platform/file_util.h"

namespace mv {

std::string ExportNumberText(double value, std::string_view decimal_separator) {
  // NaN and the infinities have no numeric text in the export, so they come out as "0".
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  // %G keeps the sign of a negative zero, which is dropped here.
  if (text == "-0") text = "0";
  const size_t point = text.find('.');
  // With "," as separator, 0.5 becomes "0,5"; a whole number such as 20 has no point and stays
  // "20".
  if (point != std::string::npos) text.replace(point, 1, decimal_separator);
  return text;
}

void ExportVirtualChannels(const VChannelControl& control, std::string_view decimal_separator,
                           std::string* out) {
  const int32_t count = control.ChannelCount();
  if (count <= 0) return;
  std::string header = "Name\tUnits\tFormula\tDescription\t";
  for (int t = 1; t <= 4; ++t) {
    const std::string n = std::to_string(t);
    header += "TripName_" + n + "\tTripType_" + n + "\tTripLevel_" + n + "\tTripHysteresis_" + n +
              "\tTripTimeout_" + n + " (msec.)\t";
  }
  *out += header + "\r\n";
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t id = control.ChannelId(k);
    std::string line = control.Name(k) + "\t" + control.Units(k) + "\t" + control.Formula(id) +
                       "\t" + control.Description(k) + "\t";
    std::vector<VirtualTrip> trips = control.QueryTrips(id);
    // Pads missing trips with default ones and cuts off any beyond the fourth, so each line has
    // the header's 4 + 4 × 5 = 24 items.
    trips.resize(4);
    for (const VirtualTrip& trip : trips) {
      line += trip.name + "\t" + std::to_string(trip.type) + "\t" +
              ExportNumberText(trip.level, decimal_separator) + "\t" +
              ExportNumberText(trip.hysteresis, decimal_separator) + "\t" +
              ExportNumberText(trip.timeout_ms, decimal_separator) + "\t";
    }
    *out += line + "\r\n";
  }
}

bool clsSettings::ExportAsText(const std::string& path, std::string* error) {
  std::string text;
  for (const LoggerPtr& logger : loggers_) {
    if (logger) logger->ExportAsText(&text);
  }
  for (const auto& [family, table] : tables_) {
    // Places inside the count can be empty and are skipped.
    for (int16_t i = 0; i < table.count; ++i) {
      if (const auto& device = table.places[static_cast<size_t>(i)]) device->ExportAsText(&text);
    }
  }
  ExportVirtualChannels(VChn(), Program().locale.decimal_separator, &text);
  std::string why;
  if (!WriteFileAtomically(path, text, &why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  return true;
}

}  // namespace mv
