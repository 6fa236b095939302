/*
 * Holds the trips control's channel list, trip states and settings, and turns server events into
 * updates of them. Creation registers the control as the server's sink, then fills the list; later
 * events enter through the On... handlers, which lead to AddValue, UpdateChannel or the history
 * and launch code. Changes to the shown data set one shared flag, and drawing waits until
 * UpdateView or RefreshContents is called with a view attached. The property setters here report
 * to the host through ReportChange.
 */
#include "trips_control/vx_trips.h"

#include <algorithm>

#include "common/language.h"
#include "platform/registry.h"
#include "resources/strings/limtrak_strings.h"

namespace mv {

VxTripsEnvironment ProcessVxTripsEnvironment() {
  VxTripsEnvironment environment;
  environment.language_id = GetLanguageID(Registry(), ProcessEnvironment);
  environment.locale = ReadLocaleSeparators();
  return environment;
}

// The result is added to a base string id to pick the text in that language. An id without a case
// of its own gets the English offset.
int LanguageOffsetFor(int32_t language_id) {
  switch (language_id) {
    case kLanguageGerman: return kLangOffsetGerman;
    case kLanguageDutch: return kLangOffsetDutch;
    case kLanguageFrench: return kLangOffsetFrench;
    default: return kLangOffsetEnglish;
  }
}

VX_Trips::VX_Trips(std::unique_ptr<TripsServer> server, VxTripsEnvironment environment)
    : server_(std::move(server)), environment_(std::move(environment)) {
  if (environment_.clock == nullptr) environment_.clock = &SystemClock::Instance();
  if (environment_.launcher == nullptr) environment_.launcher = &SpawnLauncher::Instance();
  lang_offset_ = LanguageOffsetFor(environment_.language_id);
  font_.name = "Sans Serif";
}

HRESULT VX_Trips::Create(std::unique_ptr<TripsServer> server, VxTripsEnvironment environment,
                         std::unique_ptr<VX_Trips>* out) {
  if (server == nullptr) return E_POINTER;
  std::unique_ptr<VX_Trips> control(new VX_Trips(std::move(server), std::move(environment)));
  // On failure the new control is destroyed and *out stays untouched; the destructor then asks the
  // server to drop the sink.
  if (const HRESULT hr = control->Initialise(); FAILED(hr)) return hr;
  *out = std::move(control);
  return S_OK;
}

// The sink is registered before the channels are listed, so a change that follows the listing
// still reaches the handlers. An id the server no longer knows is left out without ending the
// creation.
HRESULT VX_Trips::Initialise() {
  if (const HRESULT hr = server_->RegisterSinkType(kTripsSinkMask, kTripsSinkIntervalMs, this);
      FAILED(hr)) {
    return hr;
  }
  InitNewProperties();
  std::vector<int32_t> ids;
  if (const HRESULT hr = AllServerChannels(*server_, &ids); FAILED(hr)) return hr;
  for (int32_t id : ids) {
    if (const HRESULT hr = AddChannel(id); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The body runs before the members are destroyed, so server_ still exists here; a destructor has
// no way to report the result.
VX_Trips::~VX_Trips() { (void)server_->UnregisterSink(); }

void VX_Trips::SetNotifications(VxTripsNotifications notifications) {
  notifications_ = std::move(notifications);
}

std::string VX_Trips::DefaultName() const {
  return std::string(LoadResString(LimtrakStringTable(), kStrDefaultGroupName + lang_offset_)
                         .value_or("Trips Group"));
}

std::string VX_Trips::TripHeader(int trip) const {
  std::string text(
      LoadResString(LimtrakStringTable(), kStrTripHeader + lang_offset_).value_or("Trip #|1"));
  // Replaces the first "|1" by the column number: for trip 2, "Trip #|1" becomes "Trip #2". A text
  // without the mark is returned as it is.
  if (const size_t at = text.find("|1"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(trip));
  }
  return text;
}

std::string VX_Trips::DefaultLogFilename() const {
  return std::string(LoadResString(LimtrakStringTable(), kStrDefaultLogFile + lang_offset_)
                         .value_or("TripLog.txt"));
}

// Calling an empty std::function throws, so each callback is tested first.
void VX_Trips::ReportChange(std::string_view property, bool config_change) {
  if (notifications_.property_changed) notifications_.property_changed(property);
  if (config_change && notifications_.config_change) notifications_.config_change();
}

void VX_Trips::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  ReportChange("Name", false);
  if (notifications_.change_name) notifications_.change_name();
  MarkChanged();
}

// There is no comparison with the old font, so each call notifies the view and the host.
// config_change is raised last, when the changed flag is already set.
void VX_Trips::SetFont(const UiFont& font) {
  font_ = font;
  if (view_ != nullptr) view_->FontChanged();
  ReportChange("Font", false);
  MarkChanged();
  if (notifications_.config_change) notifications_.config_change();
}

void VX_Trips::SetHideTripless(bool value) {
  if (value == hide_tripless_) return;
  hide_tripless_ = value;
  MarkChanged();
  ReportChange("HideTripless", true);
}

void VX_Trips::SetShowAsHistory(bool value) {
  if (value == show_as_history_) return;
  show_as_history_ = value;
  MarkChanged();
  ReportChange("ShowAsHistory", true);
}

void VX_Trips::SetPresentedAccuracy(int32_t value) {
  // Clamps while the value is still 32 bits wide: 65540 becomes 20, where an earlier cast to
  // int16_t would wrap it to 4, a valid setting. The clamped value is compared, so setting 99
  // while 20 is held reports nothing.
  const auto clamped = static_cast<int16_t>(std::clamp<int32_t>(value, kMinAccuracy, kMaxAccuracy));
  if (clamped == accuracy_) return;
  accuracy_ = clamped;
  ReportChange("PresentedAccuracy", true);
}

void VX_Trips::SetLogActive(bool value) {
  if (value == log_active_) return;
  log_active_ = value;
  ReportChange("LogActive", true);
}

void VX_Trips::SetLogFilename(const std::string& value) {
  if (value == log_filename_) return;
  log_filename_ = value;
  ReportChange("LogFilename", true);
}

HRESULT VX_Trips::ChannelID(int32_t position, int32_t* id) const {
  const clsTrip* record = channels_.At(position);
  if (record == nullptr) return DISP_E_BADINDEX;
  *id = record->ChanID;
  return S_OK;
}

HRESULT VX_Trips::ChannelName(int32_t position, std::string* name) const {
  const clsTrip* record = channels_.At(position);
  if (record == nullptr) return DISP_E_BADINDEX;
  *name = record->ChannelName;
  return S_OK;
}

HRESULT VX_Trips::ChannelDescription(int32_t position, std::string* description) const {
  const clsTrip* record = channels_.At(position);
  if (record == nullptr) return DISP_E_BADINDEX;
  *description = record->ChannelDesc;
  return S_OK;
}

// An id already listed keeps its record and is refreshed in place, so a repeated id makes no
// second entry.
HRESULT VX_Trips::AddChannel(int32_t id) {
  if (id == -1) return S_OK;
  ServerChannelInfo info;
  bool found = false;
  if (const HRESULT hr = server_->GetChannelInformation(id, &info, &found); FAILED(hr)) return hr;
  if (!found) {
    RemoveChannel(id);
    return S_OK;
  }
  clsTrip* record = channels_.Find(id);
  if (record == nullptr) record = channels_.Append(id);
  record->ChanID = id;
  record->ChannelName = info.name;
  record->ChannelDesc = info.description;
  // An exponent of 31 or more is stored as kAutoExponent; 30 is kept as it is.
  record->PreferredExponent = info.preferred_exponent >= 31 ? kAutoExponent
                                                            : info.preferred_exponent;
  record->IsDead = false;
  record->units = info.units;
  // A refresh also drops the last value; 0 stands until the next value arrives.
  record->Value = 0;

  ServerTripInfo trips;
  bool trips_found = false;
  // A failed or empty trip lookup does not fail the call: the channel stays listed and its trip
  // fields keep what they held.
  if (SUCCEEDED(server_->GetTripInformation(id, &trips, &trips_found)) && trips_found) {
    for (size_t t = 0; t < kTripsPerChannel; ++t) {
      record->Typ[t] = trips.types[t];
      record->Name[t] = trips.names[t];
      record->Level[t] = trips.levels[t];
      record->Hyst[t] = trips.hysteresis[t];
      record->TripActive[t] = trips.active[t];
    }
  }
  MarkChanged();
  return S_OK;
}

void VX_Trips::RemoveChannel(int32_t id) {
  if (id == -1) return;
  if (channels_.Remove(id)) MarkChanged();
}

void VX_Trips::RemoveAllChannels() {
  channels_.Clear();
  MarkChanged();
}

// Works by mark and sweep. With 4, 7, 9 listed and ids 9, 4, all three are marked dead, AddChannel
// clears the mark of 9 and 4, the sweep removes 7, and the sort leaves 9, 4.
HRESULT VX_Trips::SetChannels(int32_t count, std::span<const int32_t> ids) {
  if (count < 0 || static_cast<size_t>(count) > ids.size()) return E_INVALIDARG;
  ids = ids.first(static_cast<size_t>(count));
  for (int32_t p = 1; p <= channels_.Count(); ++p) channels_.At(p)->IsDead = true;
  for (int32_t id : ids) {
    if (const HRESULT hr = AddChannel(id); FAILED(hr)) return hr;
  }
  // Runs from the last position down, so a removal does not shift the positions still to be
  // visited.
  for (int32_t p = channels_.Count(); p >= 1; --p) {
    const clsTrip* record = channels_.At(p);
    if (record->IsDead) RemoveChannel(record->ChanID);
  }
  return SortChannels(count, ids);
}

HRESULT VX_Trips::SortChannels(int32_t count, std::span<const int32_t> ids) {
  if (count < 0 || static_cast<size_t>(count) > ids.size()) return E_INVALIDARG;
  channels_.Sort(ids.first(static_cast<size_t>(count)));
  return S_OK;
}

void VX_Trips::AddValue(int32_t id, double value, int64_t, uint8_t) {
  clsTrip* record = channels_.Find(id);
  if (record == nullptr) return;
  record->Value = value;
  MarkChanged();
}

HRESULT VX_Trips::AddValues(int32_t count, std::span<const int32_t> ids,
                            std::span<const double> values, std::span<const int64_t> times,
                            std::span<const uint8_t> qualities, bool) {
  if (count < 1) return S_OK;
  const auto n = static_cast<size_t>(count);
  if (ids.size() < n || values.size() < n || times.size() < n || qualities.size() < n) {
    return E_INVALIDARG;
  }
  // A change of id closes a run, and the run's last element is applied. For ids 5, 5, 7 the loop
  // applies element 1 to channel 5 at i = 2, and the call after the loop applies element 2 to
  // channel 7.
  for (size_t i = 1; i < n; ++i) {
    if (ids[i] != ids[i - 1]) AddValue(ids[i - 1], values[i - 1], times[i - 1], qualities[i - 1]);
  }
  AddValue(ids[n - 1], values[n - 1], times[n - 1], qualities[n - 1]);
  return S_OK;
}

void VX_Trips::UpdateView() {
  // The flag is not cleared here, so a view that draws without calling ClearChanged is drawn again
  // by the next call.
  if (changed_ && view_ != nullptr) view_->Redraw();
}

void VX_Trips::RefreshContents() {
  MarkChanged();
  if (view_ != nullptr) view_->Redraw();
}

void VX_Trips::PrintStatus(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  if (view_ != nullptr) view_->PrintStatus(left, top, width, height);
}

void VX_Trips::PrintHistory(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  if (view_ != nullptr) view_->PrintHistory(left, top, width, height);
}

void VX_Trips::ShowChannelSelection() {
  if (view_ != nullptr) view_->ShowChannelSelection();
}

void VX_Trips::ShowProperties() {
  if (view_ != nullptr) view_->ShowProperties();
}

void VX_Trips::OnNewMeasValue(int32_t id, double value, int64_t time, uint8_t quality) {
  AddValue(id, value, time, quality);
}

void VX_Trips::OnNewMeasValues(int32_t count, std::span<const int32_t> ids,
                               std::span<const double> values, std::span<const int64_t> times,
                               std::span<const uint8_t> qualities) {
  (void)AddValues(count, ids, values, times, qualities, false);
}

// Being an AddChannel, this also appends a channel that was not listed and removes one the server
// no longer knows.
void VX_Trips::OnChannelChanged(int32_t id) { (void)UpdateChannel(id); }

void VX_Trips::OnTripInformationChanged(int32_t id) { (void)UpdateChannel(id); }

void VX_Trips::OnNewTrips(int32_t count, std::span<const int32_t> ids,
                          std::span<const int16_t> trip_numbers,
                          std::span<const bool> activations, std::span<const int64_t> times,
                          std::span<const double> values) {
  if (count < 1) return;
  size_t n = static_cast<size_t>(count);
  // Takes the shortest length instead of refusing the batch: a count of 5 with 3 values handles
  // the first 3 trips.
  for (size_t size : {ids.size(), trip_numbers.size(), activations.size(), times.size(),
                      values.size()}) {
    n = std::min(n, size);
  }
  for (size_t i = 0; i < n; ++i) {
    const int t = trip_numbers[i];
    clsTrip* record = channels_.Find(ids[i]);
    // The trip number is checked before the cast, since a negative one would turn into a huge
    // index.
    if (record == nullptr || !IsTripIndex(t)) continue;
    const auto slot = static_cast<size_t>(t);
    // A launch is considered only when a trip goes from inactive to active; a repeated activation
    // does not reach CheckLaunch, though it can still enter the history below.
    if (record->TripActive[slot] != activations[i]) {
      record->TripActive[slot] = activations[i];
      if (activations[i]) CheckLaunch(ids[i], t);
    }
    if (record->Typ[slot] != 0 && record->Typ[slot] >= 0 &&
        record->Typ[slot] <= kMaxHistoryTripType) {
      (void)AddHistoryValue(ids[i], record->Name[slot], values[i], record->Level[slot],
                            static_cast<int16_t>(record->Typ[slot]), activations[i],
                            static_cast<int16_t>(t), times[i]);
    }
  }
}

}  // namespace mv
