/*
 * Holds the logic of the property pages apart from their widgets. Each page loads its fields from
 * a control, is edited as plain data and writes them back on Apply. The external-application page
 * also depends on the list of trip lines: its selection is matched to that list by position, so
 * Load and Apply need the same list in the same order. Number fields share one tolerant parser.
 */
#include "trips_control/property_page_models.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "trips_control/vx_trips.h"

namespace mv {

// Copies the accepted characters into `number`, with "." for the separator, and converts that at
// the end. With "," as separator "12,5e2 ms" becomes "12.5e2" and gives 1250; the rest is ignored.
std::optional<double> LeadingNumber(std::string_view text, const LocaleInfo& locale) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  const std::string_view sep = locale.decimal_separator;
  auto at_separator = [&] {
    // Both "." and the locale's separator are accepted. An empty separator is excluded because it
    // would match at every position.
    return (i < text.size() && text[i] == '.') ||
           (!sep.empty() && text.substr(i, sep.size()) == sep);
  };
  if (at_separator()) {
    i += text[i] == '.' ? 1 : sep.size();
    number += '.';
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  // A lone sign or separator is no number, while ".5" and "5." are.
  if (!digits) return std::nullopt;
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    // The exponent counts only when a digit follows; "3em" and "3e+" both give 3.
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
        exponent += text[j++];
      }
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

GeneralPage GeneralPage::Load(const VX_Trips& control) {
  GeneralPage page;
  page.name = control.Name();
  page.mode_index = control.ShowAsHistory() ? 1 : 0;
  page.hide_tripless = control.HideTripless() ? kChecked : kUnchecked;
  page.logging = control.LogActive() ? kChecked : kUnchecked;
  page.log_name = control.LogFilename();
  page.digits = std::to_string(control.PresentedAccuracy());
  return page;
}

void GeneralPage::Apply(std::span<VX_Trips* const> controls, const LocaleInfo& locale) const {
  const double number = LeadingNumber(digits, locale).value_or(0);
  // Limited while still a double, so a huge entry cannot overflow the conversion. "7.9" is cut to
  // 7, "abc" counts as 0 and ends at the minimum.
  const auto accuracy = static_cast<int32_t>(
      std::isnan(number) ? kMinAccuracy : std::clamp<double>(number, kMinAccuracy, kMaxAccuracy));
  for (VX_Trips* control : controls) {
    control->SetName(name);
    if (mode_index == 0 || mode_index == 1) control->SetShowAsHistory(mode_index != 0);
    if (hide_tripless != kGreyed) control->SetHideTripless(hide_tripless != kUnchecked);
    // Set before LogActive, so logging switched on by this page finds the new name in place.
    control->SetLogFilename(log_name);
    if (logging != kGreyed) control->SetLogActive(logging != kUnchecked);
    control->SetPresentedAccuracy(accuracy);
  }
}

std::string SingleText(float value, const LocaleInfo& locale) {
  char buffer[64];
  // Seven significant digits hide the noise of single precision: 0.1f shows as "0.1", not
  // "0.1000000015".
  std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
  std::string text = buffer;
  if (const size_t dot = text.find('.'); dot != std::string::npos) {
    text.replace(dot, 1, locale.decimal_separator);
  }
  return text;
}

HRESULT LoadTripLines(TripsServer& server, const LocaleInfo& locale,
                      std::vector<TripLine>* lines) {
  // Cleared first, so old lines never survive. If a channel query fails midway, the lines built so
  // far remain and the caller must go by the result.
  lines->clear();
  std::vector<ServerTrip> trips;
  if (const HRESULT hr = server.GetTripList(&trips); FAILED(hr)) return hr;
  for (const ServerTrip& trip : trips) {
    ServerChannelInfo info;
    bool found = false;
    if (const HRESULT hr = server.GetChannelInformation(trip.channel, &info, &found);
        FAILED(hr)) {
      return hr;
    }
    if (!found) {
      char hex[16];
      // The unsigned cast shows a negative identifier as its bit pattern: -1 becomes "#FFFFFFFF".
      std::snprintf(hex, sizeof hex, "#%X", static_cast<uint32_t>(trip.channel));
      info.name = hex;
    }
    const std::string level = SingleText(static_cast<float>(trip.level), locale);
    std::string condition;
    if (trip.type == 1 || trip.type == 3) {
      condition = info.name + " >= " + level;
    } else if (trip.type == 2 || trip.type == 4) {
      condition = info.name + " <= " + level;
    } else {
      condition = info.description;
    }
    // A trip "High" of type 1 at 12000 on "Force 1" reads "High (Force 1 >= 12000)"; without a
    // name, "Force 1 >= 12000".
    lines->push_back({trip.channel, trip.trip_number,
                      trip.name.empty() ? condition : trip.name + " (" + condition + ")"});
  }
  return S_OK;
}

ExternalAppPage ExternalAppPage::Load(const VX_Trips& control, std::span<const TripLine> lines) {
  ExternalAppPage page;
  page.execute = control.ExecuteExternal();
  page.application = control.ExternalApplication();
  page.min_wait = control.ExecuteDelay();
  page.selected.assign(lines.size(), false);
  std::vector<int32_t> ids;
  std::vector<int16_t> numbers;
  const int32_t n = control.GetExecuteTrips(&ids, &numbers);
  for (int32_t k = 0; k < n; ++k) {
    for (size_t i = 0; i < lines.size(); ++i) {
      // Channel and trip number must both match, as trip numbers repeat from channel to channel.
      // An execute trip without a line selects nothing.
      if (lines[i].channel == ids[static_cast<size_t>(k)] &&
          lines[i].trip_number == numbers[static_cast<size_t>(k)]) {
        page.selected[i] = true;
      }
    }
  }
  return page;
}

bool ExternalAppPage::SetMinWaitText(std::string_view text, const LocaleInfo& locale) {
  const double number = LeadingNumber(text, locale).value_or(0);
  // Checked before the cast, because a double beyond the single range cannot be converted: "1e39"
  // is refused. "-5" passes and becomes 0.
  if (std::isnan(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
  min_wait = number < 0 ? 0.0f : static_cast<float>(number);
  return true;
}

HRESULT ExternalAppPage::Apply(VX_Trips* control, std::span<const TripLine> lines) const {
  control->SetExternalApplication(application);
  control->SetExecuteExternal(execute);
  control->SetExecuteDelay(min_wait);
  std::vector<int32_t> ids;
  std::vector<int16_t> numbers;
  // Bounded by both sizes, so a selection shorter than the list leaves the remaining lines
  // unselected.
  for (size_t i = 0; i < lines.size() && i < selected.size(); ++i) {
    if (!selected[i]) continue;
    ids.push_back(lines[i].channel);
    numbers.push_back(lines[i].trip_number);
  }
  // Called with a count of 0 too when nothing is selected. Its result is the only one reported;
  // the settings above are already written if it fails.
  return control->SetExecuteTrips(static_cast<int32_t>(ids.size()), ids, numbers);
}

}  // namespace mv
