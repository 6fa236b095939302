/*
 * Presents a bus control as a document device. Channel state stays in the control and is addressed
 * by port, node and channel, while the device itself keeps the network name, the channel
 * descriptions, the connection state and a batch flag. Control events enter through the sink
 * attached in Create and leave through the callbacks in services_, which may be unset and are
 * tested before each call. Searches over the whole network go through ForEachAddress and pass over
 * channels that are not in use.
 */
#include "app/devices/busnet/nodrex_device.h"

#include "app/devices/busnet/busnet_status.h"
#include "app/devices/busnet/kbus_channel.h"
#include "app/document/document_context.h"

namespace mv {
namespace {

// Positions in string 1310 of the input-type codes.
int InputTypePosition(int16_t code) {
  // Code 6 stands last in the list, so code and position part after 5: code 20 is at position 6
  // and code 6 at position 9. An unknown code shares position 0 with code 0.
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    case 20: return 6;
    case 21: return 7;
    case 36: return 8;
    case 6: return 9;
    default: return 0;
  }
}

// Empty parts are kept so that later positions do not shift: "a||b" gives "a", "" and "b". A text
// without a bar, even an empty one, gives exactly one part.
std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// The port becomes a letter counted from 'A', node and channel stay numbers counted from 0: port
// 1, node 0, channel 2 ends in "_B0.2".
std::string DefaultChannelName(int16_t p, int16_t n, int16_t c) {
  return DocumentText(kTextChannel) + "_" + static_cast<char>('A' + p) + std::to_string(n) + "." +
         std::to_string(c);
}

}  // namespace

std::vector<std::string> NodrexInputTypeNames() { return SplitBars(DocumentText(kTextInputTypes)); }

// Events are attached here and not in the constructor, because a weak pointer to the device can
// only be had once a shared pointer owns it.
std::shared_ptr<clsNodrexDevice> clsNodrexDevice::Create(std::shared_ptr<NodrexCtrl> control,
                                                         BusnetServices services) {
  auto device = std::make_shared<clsNodrexDevice>(std::move(control), std::move(services));
  std::weak_ptr<clsNodrexDevice> weak = device;
  // The sink refers to the device weakly. A strong pointer held by the control's sink would form a
  // cycle through control_, and the destructor that detaches the sink would never run.
  auto sink = std::make_shared<FunctionEventSink>([weak](DispId dispid, const ArgumentList& args) {
    const auto self = weak.lock();
    if (self == nullptr) return S_OK;
    // An argument the event did not bring reads as 0 instead of indexing past the end of the list.
    auto arg16 = [&args](size_t i) {
      int16_t v = 0;
      if (i < args.size()) (void)args[i].value.ToInt16(&v);
      return v;
    };
    switch (dispid) {
      case nodrex_events::kBalanceChanged:
        self->OnBalanceChanged(arg16(0), arg16(1), arg16(2));
        break;
      case nodrex_events::kBusScanComplete:
        self->OnBusScanComplete();
        break;
      case nodrex_events::kCommStatusChanges:
        self->OnCommStatusChanges(arg16(0));
        break;
      default:  // NewDatashareAddressRange and NewMeasValues are not used.
        break;
    }
    return S_OK;
  });
  (void)device->control_->Advise(sink, &device->event_cookie_);
  return device;
}

clsNodrexDevice::clsNodrexDevice(std::shared_ptr<NodrexCtrl> control, BusnetServices services)
    : control_(std::move(control)), services_(std::move(services)) {
  control_->SetEnabled(true);
  control_->SetLanguage(Program().language_id);
}

clsNodrexDevice::~clsNodrexDevice() {
  // A cookie still at 0 means that no sink was attached, so there is nothing to detach.
  if (event_cookie_ != 0) (void)control_->Unadvise(event_cookie_);
}

std::string clsNodrexDevice::Name() const {
  // The default text is looked up on each call and never stored in name_, so an unnamed network is
  // still saved with an empty name and its text follows the language.
  return name_.empty() ? DocumentText(kTextNetworkName) : name_;
}

void clsNodrexDevice::SetName(const std::string& name) {
  // Cleared before make_unique_name runs, so that a check which asks this device for its name does
  // not meet the old one. An empty name thus returns the network to the default text.
  name_.clear();
  if (name.empty()) return;
  name_ = services_.make_unique_name ? services_.make_unique_name(name) : name;
}

std::string clsNodrexDevice::DescriptionKey(int16_t p, int16_t n, int16_t c) {
  return "D" + std::to_string(p) + "_" + std::to_string(n) + "_" + std::to_string(c);
}

std::string clsNodrexDevice::Description(int16_t p, int16_t n, int16_t c) const {
  for (const clsChannelDescription& d : descriptions_) {
    if (d.Port == p && d.Address == n && d.Channel == c) return d.Value;
  }
  return "";
}

// Keeps at most one entry per address and never removes one: clearing a known description leaves
// an entry with empty text, and that change is reported too. Empty text for an address without an
// entry is ignored.
void clsNodrexDevice::SetDescription(int16_t p, int16_t n, int16_t c, const std::string& text) {
  clsChannelDescription* entry = nullptr;
  for (clsChannelDescription& d : descriptions_) {
    if (d.Port == p && d.Address == n && d.Channel == c) entry = &d;
  }
  if (entry == nullptr) {
    if (text.empty()) return;
    // A placeholder, so that the text below counts as a change.
    descriptions_.push_back(clsChannelDescription{p, n, c, "`"});
    // Taken after the insertion, since push_back may move the elements.
    entry = &descriptions_.back();
  }
  if (entry->Value == text) return;
  entry->Value = text;
  if (services_.set_channel_description) {
    services_.set_channel_description(control_->ChanID(p, n, c), text);
  }
}

int32_t clsNodrexDevice::TotalChannelCount() {
  int32_t count = 0;
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    if (control_->InUse(p, n, c)) ++count;
  });
  return count;
}

void clsNodrexDevice::GetAllChannelIDs(std::vector<int32_t>* ids) {
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    if (control_->InUse(p, n, c)) ids->push_back(control_->ChanID(p, n, c));
  });
}

std::string clsNodrexDevice::ChannelNameEx(int16_t p, int16_t n, int16_t c) const {
  const NodrexChannelState s = control_->State(p, n, c);
  if (!s.in_use) return "";
  return s.name.empty() ? DefaultChannelName(p, n, c) : s.name;
}

std::string clsNodrexDevice::SelectedChannelName() const {
  if (!control_->SelectedInUse()) return "";
  const std::string own = control_->SelectedName();
  if (!own.empty()) return own;
  return DefaultChannelName(control_->SelectedPort(), control_->SelectedNode(),
                            control_->SelectedChannel());
}

// Gives the stored name as it is, empty if the channel has none of its own, and does not test for
// use. ChannelNameEx adds both the test and the default name.
std::string clsNodrexDevice::ChannelName(int16_t p, int16_t n, int16_t c) {
  return control_->State(p, n, c).name;
}

void clsNodrexDevice::SetChannelName(int16_t p, int16_t n, int16_t c, const std::string& name) {
  (void)control_->Edit(p, n, c, [&name](NodrexChannelState& s) { s.name = name; });
}

// Compares stored names only, so a default name made by DefaultChannelName is not found. The walk
// cannot be stopped early; after the first match the remaining calls return at once. The result is
// -1 without a match.
int32_t clsNodrexDevice::GetChannelByName(const std::string& name) {
  int32_t found = -1;
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    if (found != -1) return;
    const NodrexChannelState s = control_->State(p, n, c);
    if (s.in_use && s.name == name) found = control_->ChanID(p, n, c);
  });
  return found;
}

double clsNodrexDevice::MeasIntervalEx(int16_t p, int16_t n, int16_t c) {
  const NodrexChannelState s = control_->State(p, n, c);
  return s.in_use && s.active ? s.interval_ms : 0;
}

std::string clsNodrexDevice::InputTypeName(int16_t p, int16_t n, int16_t c) const {
  const NodrexChannelState s = control_->State(p, n, c);
  if (!s.in_use) return "?";
  const std::vector<std::string> names = NodrexInputTypeNames();
  const auto position = static_cast<size_t>(InputTypePosition(s.meas_type));
  // The list comes from a language text and may have fewer parts than the table expects, hence the
  // range test.
  return position < names.size() ? names[position] : "?";
}

bool clsNodrexDevice::FindChannel(int32_t id, ChannelLocation* where) {
  int16_t p = 0, n = 0, c = 0;
  if (!control_->FindChannel(id, &p, &n, &c)) return false;
  where->port = p;
  where->address = n;
  where->channel = c;
  where->mux = 0;
  return true;
}

// Each call builds a new adapter, so two calls for one id give two objects over the same control.
// shared_from_this requires that a shared pointer owns the device, as it does after Create.
ChannelPtr clsNodrexDevice::GetChannelByID(int32_t id) {
  int16_t p = 0, n = 0, c = 0;
  if (!control_->FindChannel(id, &p, &n, &c)) return nullptr;
  auto channel = std::make_shared<clsKBusChannel>();
  channel->SetSource(control_, shared_from_this(), p, n, c);
  channel->SetId(id);
  return channel;
}

void clsNodrexDevice::SetChannelInUse(int16_t p, int16_t n, int16_t c, bool in_use) {
  control_->SetInUse(p, n, c, in_use);
}

bool clsNodrexDevice::ShowPropertyFrame() {
  control_->ShowPropertyWindow(Name(), "");
  control_->SetOperatingMode(2);
  return !control_->Cancelled();
}

void clsNodrexDevice::ShowChannelProperties(const std::string& channels) {
  control_->ShowPropertyWindow(Name(), channels);
  control_->SetOperatingMode(2);
}

void clsNodrexDevice::SelectDefaultInterface() {
  control_->SelectDefaultInterface();
  control_->SetOperatingMode(2);
}

// The control takes the address as text: port 0, node 3, channel 7 is passed as "0,3,7".
void clsNodrexDevice::BalanceChannel(int16_t p, int16_t n, int16_t c) {
  control_->BalanceChannels(std::to_string(p) + "," + std::to_string(n) + "," + std::to_string(c));
}

// Opens are not counted: after two opens the first SendAllParam closes the batch and the second
// does nothing. BeginLocalChanges and SendAllParameters bypass this flag.
void clsNodrexDevice::SetLocalParam() {
  if (batch_open_) return;
  batch_open_ = true;
  control_->SetLocalParam();
}

void clsNodrexDevice::SendAllParam() {
  if (!batch_open_) return;
  batch_open_ = false;
  control_->SendAllParam();
}

void clsNodrexDevice::OnBalanceChanged(int16_t p, int16_t n, int16_t c) {
  if (services_.update_values) services_.update_values(control_->ChanID(p, n, c));
}

void clsNodrexDevice::OnBusScanComplete() {
  if (services_.refresh_contents) services_.refresh_contents();
}

void clsNodrexDevice::OnCommStatusChanges(int16_t status) {
  int16_t state = kNodrexDisconnected;
  int text = kTextDisconnect;
  if (status == 1) {
    state = kNodrexConnected;
    text = kTextOk;
  } else if (status == 5) {
    state = kNodrexMissingValues;
    text = kTextMissingValues;
  }
  // Only a change is logged and shown, so the statuses 1, 1, 5 give two log lines. The state
  // starts as disconnected, so a first report of that is silent.
  if (state == nConnectStatus) return;
  // Stored before the callbacks run, so that a refresh which asks ConnectState already gets the
  // new state.
  nConnectStatus = state;
  if (services_.store_in_log) services_.store_in_log(StatusLogLine(DocumentText(text), Name()));
  if (services_.refresh_connection) services_.refresh_connection();
}

}  // namespace mv
