/*
 * Puts the channel interface on top of a card control, using the member table of the card class to
 * find each property, method and event. Writing the channel number leads to Bind, which creates
 * the control if needed and tells it its place; from then on getters ask the control each time,
 * and setters and commands pass straight to it. Changes come back through OnControlEvent, which
 * asks for a refresh of the tree or the row. Control failures mostly end here as neutral answers,
 * while ReadParameters and WriteParameters hand them to the caller.
 */
#include "app/devices/logger/card_channel.h"

#include <algorithm>

#include "app/devices/logger/card_channel_support.h"
#include "app/document/document_context.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "common/key_value.h"
#include "common/number_format.h"
#include "common/server_types.h"

namespace mv {
namespace {

constexpr int32_t kNoSuitableDataTextID = 1084;
constexpr int32_t kParametersMissingTextID = 1085;

}  // namespace

// The member table is kept by reference and must outlive the channel.
CardChannel::CardChannel(ControlRegistry& registry, const CardControlMembers& members)
    : registry_(registry),
      members_(members),
      last_exponent_value_(NoValue),
      exponent_(kAutomaticExponent) {
  base().SetDefaultExponent(kAutomaticExponent);
}

// The event handler given to the control captures this, so the control is let go before the
// channel's members are destroyed.
CardChannel::~CardChannel() { control_.Release(); }

// Without a slot there is nothing to bind to, which counts as success. Otherwise the steps run in
// order and the first failure skips the rest and is returned. A control that already exists is
// kept and only told its place again.
HRESULT CardChannel::Bind() {
  const std::shared_ptr<clsSlot> owner = slot();
  if (owner == nullptr) return S_OK;
  if (!control_.has_control()) {
    HRESULT hr = control_.Create(
        registry_, members_.prog_id,
        [this](DispId dispid, const ArgumentList& args) { OnControlEvent(dispid, args); });
    if (FAILED(hr) && members_.creation_error != nullptr) {
      ShowCardMessageText(std::string(members_.creation_error) + ": " + std::to_string(hr) + " " +
                          control_.error_text());
    }
    if (SUCCEEDED(hr)) hr = control_.Put(members_.language, Variant(Program().language_id));
    if (FAILED(hr)) return hr;
  }
  const LoggerDevice* logger = owner->device;
  // Channel and slot count from 1 here and from 0 in the control: channel 1 in slot 3 is written
  // as 0 and 2. The cast is needed because the subtraction yields an int, and the Variant should
  // hold a 16-bit value.
  HRESULT hr = control_.Put(members_.channel, Variant(static_cast<int16_t>(ChanNo() - 1)));
  if (SUCCEEDED(hr)) {
    hr = control_.Put(members_.slot, Variant(static_cast<int16_t>(owner->SlotNo - 1)));
  }
  // A slot without a logger still gives the control its channel and slot, but no address or
  // connection.
  if (SUCCEEDED(hr) && logger != nullptr) {
    hr = control_.Put(members_.address, Variant(logger->Address()));
    if (SUCCEEDED(hr)) hr = control_.Put(members_.comm_type, Variant(logger->CommType()));
    if (SUCCEEDED(hr)) hr = control_.Put(members_.comm_number, Variant(logger->CommNumber()));
  }
  // Comes last so that the control already has its place and connection when it reads.
  if (SUCCEEDED(hr) && members_.read_info_on_bind) hr = control_.Call(members_.read_info);
  return hr;
}

void CardChannel::SetChanNo(int16_t number) {
  // The number is stored first because Bind reads it back through ChanNo.
  base().SetChanNo(number);
  // A channel whose control cannot be made or told its place stays unbound
  // and answers as such; a creation failure was shown where the card wants.
  (void)Bind();
}

void CardChannel::OnControlEvent(DispId dispid, const ArgumentList& args) {
  if (dispid == members_.event_new_channel_name) {
    RequestRefreshContents();
    return;
  }
  if (dispid == members_.event_new_peak_value) {
    float low = 0;
    float high = 0;
    // Both values are converted before either is stored, so the pair is never half updated. With
    // missing or unreadable arguments the old peaks stay, and the row is still refreshed.
    if (args.size() >= 2 && SUCCEEDED(args[0].value.ToFloat(&low)) &&
        SUCCEEDED(args[1].value.ToFloat(&high))) {
      base().SetPeakValueLow(low);
      base().SetPeakValueHigh(high);
    }
    RequestUpdateValues(id());
    return;
  }
  const auto& rows = members_.row_events;
  if (std::find(rows.begin(), rows.end(), dispid) != rows.end()) RequestUpdateValues(id());
  // The other events (maximum value or unit changed, ...) change nothing here.
}

// One failed read empties the whole key, so a partial key never comes out.
std::string CardChannel::ConnectString() const {
  int32_t type = 0;
  int32_t number = 0;
  int16_t address = 0;
  if (FAILED(control_.GetInt32(members_.comm_type, &type)) ||
      FAILED(control_.GetInt32(members_.comm_number, &number)) ||
      FAILED(control_.GetInt16(members_.address, &address))) {
    return "";
  }
  return CardConnectString(type, number, address);
}

std::string CardChannel::Name() const {
  std::string name;
  return SUCCEEDED(control_.GetText(members_.name, &name)) ? name : "";
}

void CardChannel::SetName(const std::string& name) {
  // An empty name goes to the card as it is; other names are first made unique.
  const std::string stored = name.empty() ? name : UniqueChannelName(name);
  // A refused name leaves the card's own; the tree shows what the card has.
  (void)control_.Put(members_.name, Variant(stored));
}

// The text is kept in the base storage, not in the control. The server gets it under id(), which
// is -1 before binding.
void CardChannel::SetDescription(const std::string& text) {
  base().SetDescription(text);
  TellServerDescription(id(), text);
}

std::string CardChannel::Units() const {
  std::string units;
  return SUCCEEDED(control_.GetText(members_.unit_of_value, &units)) ? units : "";
}

int32_t CardChannel::id() const {
  int32_t id = -1;
  // The result is tested as well, so a failed read gives -1 whatever it left in id.
  return SUCCEEDED(control_.GetInt32(members_.channel_id, &id)) ? id : -1;
}

int32_t CardChannel::Address() const {
  int16_t address = 0;
  return SUCCEEDED(control_.GetInt16(members_.address, &address)) ? address : 0;
}

void CardChannel::SetAddress(int32_t address) {
  // The logger moves every channel itself; an unbound one has nothing to move.
  (void)control_.Put(members_.address, Variant(address));
}

// The exponent is computed again only when the value or the unit differs from the last reading: 5
// V followed by 5 V uses the cached one, 5 V followed by 5 mV does not. Without a control, or when
// a read fails, the last exponent is returned. The cache is mutable because this getter is const.
int16_t CardChannel::DefaultExponent() const {
  if (!control_.has_control()) return exponent_;
  float value = 0;
  std::string unit;
  if (FAILED(control_.GetFloat(members_.exponent_value, &value)) ||
      FAILED(control_.GetText(members_.unit_of_value, &unit))) {
    return exponent_;
  }
  // The cached value is a float widened to double, so casting it back gives exactly the same float
  // and the comparison is reliable.
  if (value != static_cast<float>(last_exponent_value_) || unit != last_unit_) {
    last_exponent_value_ = value;
    last_unit_ = unit;
    exponent_ = static_cast<int16_t>(EngineeringExponent(value, unit));
  }
  return exponent_;
}

void CardChannel::PutScanInterval(double interval_ms) {
  // The logger is named by the key read from the control, which is empty before binding.
  WriteCardScanInterval(base(), ConnectString(), interval_ms);
}

void CardChannel::LoadDefaultSettings() { (void)control_.Call(members_.load_defaults); }
void CardChannel::LoadSettingsFromFlash() { (void)control_.Call(members_.load_flash); }
void CardChannel::StoreSettingsInFlash() { (void)control_.Call(members_.store_flash); }
void CardChannel::GetInfoFromDevice() { (void)control_.Call(members_.read_info); }

void CardChannel::LoadSettingsFromFile() {
  std::string prepared;
  // If no settings text was obtained, the channel keeps its settings.
  if (ChooseAndReadSettingsFile(&prepared)) LoadSettingsFromString(prepared, nullptr);
}

void CardChannel::ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t) {
  // The address itself reaches the channel through Address when the logger
  // moves. A connection the card refuses leaves the old one; the batch is
  // ended either way.
  if (FAILED(control_.Call(members_.begin_batch))) return;
  // The number is written only after the type was accepted, so a new number is not paired with an
  // old type.
  if (SUCCEEDED(control_.Put(members_.comm_type, Variant(comm_type)))) {
    (void)control_.Put(members_.comm_number, Variant(comm_number));
  }
  (void)control_.Call(members_.end_batch);
}

void CardChannel::KillMe() {
  // From here on the getters give their unbound answers, also while the base class finishes its
  // own part.
  control_.Release();
  base().KillMe();
}

void CardChannel::ExportAsText(std::string* out, bool* header_pending) {
  // A channel whose card cannot be read leaves its line out; the export of
  // the others goes on.
  (void)WriteExportLine(out, header_pending);
}

// The descriptions come from the table of the card class without asking the control, so they are
// available before binding too.
int32_t CardChannel::GetGroupDescriptions(std::vector<int32_t>* groups) {
  return members_.parameter_model().GetGroupDescriptions(groups);
}

int32_t CardChannel::GetParameterDescriptions(std::vector<std::string>* descriptions) {
  return members_.parameter_model().GetParameterDescriptions(descriptions);
}

HRESULT CardChannel::ReadParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                    std::vector<std::string>* texts, int32_t* count) {
  return members_.parameter_model().GetParameters(control_, ids, values, texts, count);
}

int32_t CardChannel::GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                   std::vector<std::string>* texts) {
  int32_t count = 0;
  // A failed read counts as no parameters, so callers must go by the count and not by the vectors.
  return SUCCEEDED(ReadParameters(ids, values, texts, &count)) ? count : 0;
}

HRESULT CardChannel::WriteParameters(int32_t count, std::span<const int32_t> ids,
                                     std::span<const float> values) {
  return members_.parameter_model().SetParameters(control_, count, ids, values);
}

void CardChannel::SetParameters(int32_t count, std::span<const int32_t> ids,
                                std::span<const float> values) {
  // The grid reads the values back from the card, so a refused one shows.
  (void)WriteParameters(count, ids, values);
}

std::string CardChannel::StoredName() const {
  return NameWithoutCardDefault(Name(), members_.default_name_prefix,
                                members_.default_name_length);
}

bool CardChannel::IsSettingsTextOfThisCard(std::string_view prepared, int32_t* missing) const {
  std::string type;
  // "None" stands in for a missing type, so a text without one is refused like that of another
  // card.
  ReadKeyValue(prepared, "Type", &type, "None");
  if (type == members_.family_tag) return true;
  ShowCardMessage(kNoSuitableDataTextID);
  *missing = 1;
  return false;
}

void CardChannel::ReportMissingSettings(int32_t missing) {
  if (missing >= 1) ShowCardMessage(kParametersMissingTextID);
}

// The tag and the common fields are written before the control is tested, so out already holds
// them when the answer is false. The name needs the control and comes last.
bool CardChannel::WriteSettingsTextHead(std::string* out) {
  WriteKeyValue(out, "Type", members_.family_tag);
  BasicChannelStorage::SaveSettingsToFileNumOf(base(), out);
  if (!control_.has_control()) return false;
  WriteKeyValue(out, "Name", StoredName());
  return true;
}

}  // namespace mv
