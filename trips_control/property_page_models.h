#ifndef MV_TRIPS_CONTROL_PROPERTY_PAGE_MODELS_H_
#define MV_TRIPS_CONTROL_PROPERTY_PAGE_MODELS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale_info.h"
#include "platform/hresult.h"
#include "trips_control/trips_server.h"

namespace mv {

class VX_Trips;

// Check box states as the pages keep them.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kGreyed = 2;

// The number a text begins with (after leading blanks, with an optional
// sign, decimals after "." or the locale separator and an exponent), or
// nothing when it begins with none.
std::optional<double> LeadingNumber(std::string_view text, const LocaleInfo& locale);

// The general page: its fields, loaded from the first selected control and
// applied to all of them.
struct GeneralPage {
  std::string name;
  int mode_index = 0;  // 0 current status, 1 history, -1 none chosen
  int hide_tripless = kUnchecked;
  int logging = kUnchecked;
  std::string log_name;
  std::string digits;

  // "Hide channels without trips" is disabled while the history is chosen
  // (it keeps its state); the log name and Browse while logging is off.
  bool hide_enabled() const { return mode_index == 0; }
  bool log_name_enabled() const { return logging == kChecked; }

  static GeneralPage Load(const VX_Trips& control);
  // Writes the fields to each control in turn: Name, ShowAsHistory (only for
  // a chosen mode), HideTripless and LogActive (not for a grey box),
  // LogFilename, and PresentedAccuracy from the number the digits text
  // begins with, kept within 3..20 before it is converted (no number: 3).
  void Apply(std::span<VX_Trips* const> controls, const LocaleInfo& locale) const;
};

// One trip the server defines, as the external-application page lists it.
struct TripLine {
  int32_t channel = 0;
  int16_t trip_number = 0;
  std::string text;
};

// Every trip of the server: "name (channel >= level)" for types 1 and 3,
// "<=" for 2 and 4, the channel's description for other types; the trip
// name and parentheses are left out when the name is empty. A channel the
// server cannot describe is named "#" and its identifier in hexadecimal.
[[nodiscard]] HRESULT LoadTripLines(TripsServer& server, const LocaleInfo& locale,
                                    std::vector<TripLine>* lines);

// The external-application page's fields.
struct ExternalAppPage {
  bool execute = false;
  std::string application;
  float min_wait = 0;
  std::vector<bool> selected;  // one per trip line

  // Loads from the control; lines matching its execute trips are selected.
  static ExternalAppPage Load(const VX_Trips& control, std::span<const TripLine> lines);
  // The minimum wait after editing `text`: its leading number (0 without
  // one), 0 for negatives; a number beyond a single keeps `min_wait`.
  // True when the text was taken; false leaves `min_wait` (and the field,
  // as typed) alone.
  bool SetMinWaitText(std::string_view text, const LocaleInfo& locale);
  // Writes the command line, the switch, the wait and the selected trips in
  // list order to the control.
  [[nodiscard]] HRESULT Apply(VX_Trips* control, std::span<const TripLine> lines) const;
};

// A single-precision number as the pages show it, with the locale's decimal
// separator ("12.5", "0").
std::string SingleText(float value, const LocaleInfo& locale);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_PROPERTY_PAGE_MODELS_H_
