// The trips control's stored properties.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"

#include "trips_control/font_bag.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

// The identifiers stored as "ChID_1" .. "ChID_<count>", in that order; keys
// that are missing or hold no whole number are left out. Found by walking
// the bag's names, so a large count in a small bag costs nothing.
std::vector<int32_t> StoredChannelIds(const PropertyBag& bag, int32_t count) {
  // Lower case is enough because the comparison ignores case, so "ChID_" names match it.
  static constexpr std::string_view kPrefix = "chid_";
  std::vector<std::pair<int32_t, int32_t>> found;  // position, identifier
  for (const std::string& name : bag.Names()) {
    if (name.size() <= kPrefix.size() || !EqualsNoCase(name.substr(0, kPrefix.size()), kPrefix)) {
      continue;
    }
    const std::string digits = name.substr(kPrefix.size());
    int32_t position = 0;
    // Parsing stops at the first character that is no digit, so "ChID_7x" ends early, and a number
    // too large for 32 bits sets ec. Both are skipped below.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
    // Only the spelling the store writes ("ChID_7", not "ChID_07").
    if (ec != std::errc() || end != digits.data() + digits.size() || position < 1 ||
        position > count || std::to_string(position) != digits) {
      continue;
    }
    int32_t id = -1;
    if (FAILED(bag.ReadProperty(name, Variant(int32_t{-1})).ToInt32(&id))) continue;
    found.emplace_back(position, id);
  }
  // Sorts by the numeric position, so ChID_10 comes after ChID_2 whatever order the bag names them
  // in.
  std::sort(found.begin(), found.end());
  std::vector<int32_t> ids;
  ids.reserve(found.size());
  for (const auto& [position, id] : found) ids.push_back(id);
  return ids;
}

// Reads a value of `bag` (or `fallback` when it is absent) through `convert`;
// false when the stored value does not convert.
template <typename T>
bool ReadAs(const PropertyBag& bag, const std::string& name, const Variant& fallback, T* out,
            HRESULT (Variant::*convert)(T*) const) {
  // The conversion goes into a local first, so *out keeps its old value when the stored one does
  // not convert. The callers that ignore the result rely on this.
  const Variant value = bag.ReadProperty(name, fallback);
  T converted{};
  if (FAILED((value.*convert)(&converted))) return false;
  *out = converted;
  return true;
}

}  // namespace

// Sets the fields directly instead of through the setters that ReadProperties uses. The font and
// the external program's settings are not reset here.
void VX_Trips::InitNewProperties() {
  name_ = DefaultName();
  show_as_history_ = false;
  hide_tripless_ = false;
  log_active_ = false;
  log_filename_ = DefaultLogFilename();
  accuracy_ = kDefaultAccuracy;
}

// A value missing from the bag takes its default, while one that is present but does not convert
// leaves the current setting unchanged.
void VX_Trips::ReadProperties(const PropertyBag& bag) {
  PropertyBag font_bag;
  if (SUCCEEDED(bag.ReadBag("Font", &font_bag))) {
    // The bag is read into a copy of the present font, and the view is told only once font_ holds
    // the result.
    UiFont font = font_;
    FontFromBag(font_bag, &font);
    font_ = font;
    if (view_ != nullptr) view_->FontChanged();
  }
  std::string text;
  bool flag = false;
  int32_t number = 0;
  if (ReadAs(bag, "Name", Variant(DefaultName()), &text, &Variant::ToString)) SetName(text);
  if (ReadAs(bag, "ShowAsHistory", Variant(false), &flag, &Variant::ToBool)) {
    SetShowAsHistory(flag);
  }
  if (ReadAs(bag, "HideTripless", Variant(false), &flag, &Variant::ToBool)) SetHideTripless(flag);
  // Read before LogActive, so the stored file name is already in place when logging is switched
  // on.
  if (ReadAs(bag, "LogFilename", Variant(DefaultLogFilename()), &text, &Variant::ToString)) {
    SetLogFilename(text);
  }
  if (ReadAs(bag, "LogActive", Variant(false), &flag, &Variant::ToBool)) SetLogActive(flag);
  if (ReadAs(bag, "PresentedAccuracy", Variant(int16_t{kDefaultAccuracy}), &number,
             &Variant::ToInt32)) {
    SetPresentedAccuracy(number);
  }
  (void)ReadAs(bag, "ExternalApp", Variant(""), &external_app_, &Variant::ToString);
  (void)ReadAs(bag, "ExecuteExt", Variant(false), &execute_external_, &Variant::ToBool);
  (void)ReadAs(bag, "ExecuteDelay", Variant(0.0f), &execute_delay_, &Variant::ToFloat);

  int32_t count = 0;
  if (!ReadAs(bag, "ExecuteTrips", Variant(int32_t{0}), &count, &Variant::ToInt32) ||
      count < 0 || count > kMaxExecuteTrips) {
    return;  // a damaged count sizes nothing and keeps the present list
  }
  // Both lists are built aside at full length and replace the present ones together. An element
  // that is missing or does not convert stays 0: with a count of 3 and no ExecuteID_1, the
  // identifiers are first, 0, third, and the pairs still line up.
  std::vector<int32_t> ids(static_cast<size_t>(count), 0);
  std::vector<int16_t> numbers(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const std::string index = std::to_string(i);
    (void)ReadAs(bag, "ExecuteID_" + index, Variant(int32_t{0}), &ids[static_cast<size_t>(i)],
                 &Variant::ToInt32);
    (void)ReadAs(bag, "ExecuteTrip_" + index, Variant(int16_t{0}),
                 &numbers[static_cast<size_t>(i)], &Variant::ToInt16);
  }
  execute_ids_ = std::move(ids);
  execute_trip_numbers_ = std::move(numbers);
}

// The first failure is kept in hr and turns the later writes into no-ops, so it is also the
// answer. Each default must equal the fallback in ReadProperties, or a value left out of the bag
// as default would read back differently.
HRESULT VX_Trips::WriteProperties(PropertyBag* bag) const {
  HRESULT hr = bag->WriteBag("Font", FontToBag(font_));
  auto write = [&](const std::string& name, Variant value, Variant default_value) {
    if (SUCCEEDED(hr)) hr = bag->WriteProperty(name, value, default_value);
  };
  write("Name", Variant(name_), Variant(DefaultName()));
  write("ShowAsHistory", Variant(show_as_history_), Variant(false));
  write("HideTripless", Variant(hide_tripless_), Variant(false));
  write("LogFilename", Variant(log_filename_), Variant(DefaultLogFilename()));
  write("LogActive", Variant(log_active_), Variant(false));
  write("PresentedAccuracy", Variant(accuracy_), Variant(int16_t{kDefaultAccuracy}));
  write("ExternalApp", Variant(external_app_), Variant(""));
  write("ExecuteExt", Variant(execute_external_), Variant(false));
  write("ExecuteDelay", Variant(execute_delay_), Variant(0.0f));
  write("ExecuteTrips", Variant(static_cast<int32_t>(execute_ids_.size())), Variant(int32_t{0}));
  // These keys count from 0, unlike the ChID_ keys, which count from 1; ReadProperties uses the
  // same numbering.
  for (size_t i = 0; i < execute_ids_.size(); ++i) {
    const std::string index = std::to_string(i);
    write("ExecuteID_" + index, Variant(execute_ids_[i]), Variant(int32_t{0}));
    write("ExecuteTrip_" + index, Variant(execute_trip_numbers_[i]), Variant(int16_t{0}));
  }
  return hr;
}

// Adds the channel list to what WriteProperties stores. A failure stops at once and leaves the bag
// partly written.
HRESULT VX_Trips::StoreProperties(PropertyBag* bag) const {
  if (const HRESULT hr = WriteProperties(bag); FAILED(hr)) return hr;
  if (const HRESULT hr = bag->WriteProperty("NumChannels", Variant(channels_.Count()),
                                            Variant(int32_t{0}));
      FAILED(hr)) {
    return hr;
  }
  // Channel positions start at 1, matching the lowest position StoredChannelIds accepts.
  for (int32_t i = 1; i <= channels_.Count(); ++i) {
    const HRESULT hr =
        bag->WriteProperty("ChID_" + std::to_string(i), Variant(channels_.At(i)->ChanID));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The settings are read before the channel count is checked, so E_INVALIDARG means new settings
// but an untouched channel list. A bag without NumChannels counts as 0 and empties the list.
HRESULT VX_Trips::LoadProperties(const PropertyBag& bag) {
  ReadProperties(bag);
  int32_t count = 0;
  if (FAILED(bag.ReadProperty("NumChannels", Variant(int32_t{0})).ToInt32(&count)) || count < 0 ||
      count > kMaxStoredChannels) {
    return E_INVALIDARG;
  }
  RemoveAllChannels();
  for (const int32_t id : StoredChannelIds(bag, count)) {
    // Skips -1 and repeated identifiers, so stored 5, -1, 5, 8 gives the channels 5 and 8.
    if (id == -1 || channels_.Find(id) != nullptr) continue;
    // Appended before the server is asked, so a channel unknown to the server still keeps its
    // stored place in the list.
    channels_.Append(id);
    // Fill the record at once when the server knows the channel; otherwise
    // it stays bare until the channel's first change notification.
    ServerChannelInfo info;
    // The call can succeed without finding the channel, so both answers are tested.
    bool found = false;
    if (SUCCEEDED(server_->GetChannelInformation(id, &info, &found)) && found) {
      (void)AddChannel(id);
    }
  }
  // One refresh after the whole list is built, not one for each channel.
  RefreshContents();
  return S_OK;
}

}  // namespace mv
