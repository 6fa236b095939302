// The bus network's block of the text export.
#include <cmath>
#include <cstdio>

#include "app/devices/busnet/nodrex_device.h"
#include "platform/ascii.h"
#include "app/document/document_context.h"

namespace mv {
namespace {

// A single-precision value in the general number form (at most seven
// significant digits) with the user's decimal separator.
std::string SingleText(float value) {
  // NaN and infinity are written as 0, so the column holds nothing but numbers.
  if (!std::isfinite(value)) return "0";
  char buffer[48];
  // Seven digits hide the noise of widening to double: 0.1f prints as 0.1, not 0.1000000015. Large
  // values change to an exponent, 12345678 to 1.234568E+07.
  std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
  std::string text = buffer;
  if (text == "-0") text = "0";
  // The %G form has at most one decimal point and no grouping, so a single replacement is enough.
  const size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, Program().locale.decimal_separator);
  return text;
}

// These texts are fixed English whatever the program language, unlike those of
// NodrexInputTypeNames. Code 0 and unknown codes both give "None".
std::string MeasTypeText(int16_t code) {
  switch (code) {
    case 1: return "Strain 1/4 bridge 350 Ohms";
    case 3: return "Strain 1/4 bridge 120 Ohms";
    case 36: return "Strain 1/1 bridge";
    case 5: return "Strain 1/2 bridge";
    case 2: return "Pt-100";
    case 4: return "DC";
    case 20: return "Transducer 1/1 bridge";
    case 21: return "Transducer 1/2 bridge";
    case 6: return "Potentiometer";
    default: return "None";
  }
}

std::string GainText(int16_t code) {
  switch (code) {
    case 0: return "2.5 mV";
    case 1: return "10 mV";
    case 2: return "60 mV";
    case 3: return "180 mV";
    default: return "";
  }
}

std::string TripTypeText(int16_t type) {
  return type == 1 ? "Overflow" : type == 2 ? "Underflow" : "None";
}

// Texts from outside the program never break a line of the export.
std::string OneLine(std::string text) {
  // Tabs count as well as line breaks, because AppendLine separates fields with tabs and an extra
  // one would shift the columns after it.
  return Blanked(std::move(text), kLineBreaksAndTabs);
}

void AppendLine(const std::vector<std::string>& fields, std::string* out) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) *out += '\t';
    *out += fields[i];
  }
  *out += "\r\n";
}

}  // namespace

// Writes two lines for the network, then one line for each channel in use. The channel header is
// held back until the first such channel turns up, so a network without any ends after the two
// lines.
void clsNodrexDevice::ExportAsText(std::string* out) {
  AppendLine({"Network Name", "Bus Speed (bps)"}, out);
  AppendLine({OneLine(Name()), std::to_string(control_->BusSpeed())}, out);
  bool header_written = false;
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    const NodrexChannelState s = control_->State(p, n, c);
    if (!s.in_use) return;
    if (!header_written) {
      // The header has 10 fixed columns and 4 for each of 4 trips, 26 in all. The channel line
      // below must push the same number of fields in the same order.
      std::vector<std::string> header = {"Name",          "Meas.Type", "Gain",       "Units",
                                         "Interval (msec.)", "Balance", "BalanceUse", "k-Factor",
                                         "Bridge Factor", "Description"};
      for (int t = 1; t <= 4; ++t) {
        const std::string trip = "Trip " + std::to_string(t);
        for (const char* part : {" Name", " Type", " Level", " Hysteresis"}) {
          header.push_back(trip + part);
        }
      }
      AppendLine(header, out);
      header_written = true;
    }
    std::vector<std::string> line = {OneLine(ChannelNameEx(p, n, c)),
                                     MeasTypeText(s.meas_type),
                                     GainText(s.gain),
                                     OneLine(s.units_tx),
                                     s.active ? std::to_string(s.interval_ms) : "0",
                                     SingleText(s.bal_value),
                                     s.buse ? "1" : "0",
                                     SingleText(s.kfac),
                                     SingleText(s.bridge),
                                     OneLine(Description(p, n, c))};
    // Trips count from 0 in the control but from 1 in the header, so index 0 fills the "Trip 1"
    // columns.
    for (int16_t t = 0; t < 4; ++t) {
      const NodrexTrip trip = control_->GetTrip(p, n, c, t);
      line.push_back(OneLine(trip.name));
      line.push_back(TripTypeText(trip.type));
      line.push_back(SingleText(trip.level));
      line.push_back(SingleText(trip.hysteresis));
    }
    AppendLine(line, out);
  });
}

}  // namespace mv
