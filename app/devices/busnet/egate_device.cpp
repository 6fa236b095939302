/*
 * Presents one e.gate controller to the document by passing calls on to its control. Create builds
 * the device and its host window together and then ties the window to the device. Channels are
 * addressed either by id or by an index that starts at 1, and the control translates between the
 * two. Channel objects are made on request and refer back to both control and device. Only the
 * user's name is stored here; saving and loading handle it first and then let the control add or
 * read its own properties.
 */
#include "app/devices/busnet/egate_device.h"

#include "app/devices/busnet/busnet_status.h"
#include "app/devices/busnet/module_channel.h"
#include "app/document/document_context.h"
#include "common/edition.h"
#include "platform/ascii.h"

namespace mv {
namespace {

constexpr char kEGateBase[] = "e.gate/e.xact";
constexpr char kQlmBase[] = "QLM-Master";

bool QlmEdition() { return Program().edition.app_type == kQlmEdition; }

}  // namespace

std::shared_ptr<clsEGateDevice> clsEGateDevice::Create(std::shared_ptr<EGateCtrl> control,
                                                       BusnetServices services) {
  auto device = std::make_shared<clsEGateDevice>(std::move(control), std::move(services));
  // The window needs a shared_ptr to the device, which does not exist while the constructor runs.
  // A device constructed without Create has a host window that knows no device.
  device->window_->SetDevice(device);
  return device;
}

clsEGateDevice::clsEGateDevice(std::shared_ptr<EGateCtrl> control, BusnetServices services)
    : control_(std::move(control)), services_(std::move(services)) {
  // Uses the members, since the parameters of the same purpose have already been moved from.
  window_ = std::make_shared<ModuleHostWindow>(
      control_, services_,
      ModuleHostWindow::Texts{DocumentText(Program().edition.controller_name_id),
                              {kTextDisconnect, kTextMissingValues, kTextOk}});
}

std::string clsEGateDevice::Name() const {
  if (!name_.empty()) return name_;
  std::string base = QlmEdition() ? kQlmBase : kEGateBase;
  if (!control_) return base;
  // Outside the QLM edition a type "Type A (x)" has its bracket at position 7, so the first 6
  // characters, "Type A", become the base. With location "UNDEF" and ident "17" the name is then
  // "Type A (17)". The QLM edition keeps its fixed base but still gets the location or ident.
  if (!QlmEdition()) {
    std::string type = control_->ControllerType();
    if (!type.empty()) {
      const size_t bracket = type.find('(');
      // The text before the bracket less the blank before it; a type that
      // begins with the bracket leaves nothing and keeps the base text.
      if (bracket != std::string::npos) type = bracket == 0 ? "" : type.substr(0, bracket - 1);
      if (!type.empty()) base = type;
    }
  }
  std::string location = control_->Location();
  // These placeholders, in upper or lower case, count as no location, so the ident is used
  // instead.
  if (EqualsNoCase(location, "UNDEF") || EqualsNoCase(location, "NONE") ||
      EqualsNoCase(location, "UNDEFINED")) {
    location.clear();
  }
  if (location.empty()) location = control_->ControllerIdent();
  return location.empty() ? base : base + " (" + location + ")";
}

void clsEGateDevice::SetName(const std::string& name) {
  // Cleared before a unique name is sought, so the device no longer answers with its old name
  // meanwhile. An empty name stops here and brings the default name back.
  name_.clear();
  if (name.empty()) return;
  name_ = services_.make_unique_name ? services_.make_unique_name(name) : name;
}

int16_t clsEGateDevice::ConnectState() const { return control_ ? control_->ConnectState() : 0; }
int16_t clsEGateDevice::ChannelCount() const { return control_ ? control_->ChnCount() : 0; }

std::string clsEGateDevice::ScanProgress() { return control_ ? control_->ScanProgress() : ""; }

void clsEGateDevice::GetAllChannelIDs(std::vector<int32_t>* ids) {
  const int16_t count = ChannelCount();
  // Without a control the count is 0, so the loop never touches the null pointer.
  for (int16_t i = 1; i <= count; ++i) ids->push_back(control_->ChnID(i));
}

int32_t clsEGateDevice::GetChannelByName(const std::string& name) {
  const int16_t count = ChannelCount();
  for (int16_t i = 1; i <= count; ++i) {
    const ModuleChannel channel = control_->Channel(i);
    // The comparison is exact, including case, and the first of several channels with the same
    // name wins.
    if (channel.name == name) return channel.id;
  }
  return -1;
}

int16_t clsEGateDevice::ChannelIndex(int32_t id) {
  return control_ ? control_->ChannelIndex(id) : int16_t{-1};
}

int32_t clsEGateDevice::ChannelID(int16_t index) {
  return control_ && index >= 1 && index <= ChannelCount() ? control_->ChnID(index) : -1;
}

int16_t clsEGateDevice::ChannelModule(int32_t id) { return ModuleOfChannel(control_.get(), id); }

std::string clsEGateDevice::ModuleTextOfChannel(int32_t id) {
  return ModuleCaptionOfChannel(control_.get(), id);
}

ChannelPtr clsEGateDevice::GetChannelByID(int32_t id) {
  // An index below 0 means an unknown id or no control. Otherwise each call makes a new channel
  // object, so two calls for one id return different objects.
  if (ChannelIndex(id) < 0) return nullptr;
  auto channel = std::make_shared<clsEGateChannel>();
  channel->SetSource(control_, shared_from_this(), id);
  return channel;
}

bool clsEGateDevice::ShowProperties() {
  if (!control_) return false;
  (void)control_->ShowControllerWindow(Name());
  // What the window call returns is ignored; acceptance is read from the control afterwards, and
  // only an accepted window marks the document as changed.
  const bool accepted = !control_->WindowCancelled();
  if (accepted && services_.mark_document_changed) services_.mark_document_changed();
  return accepted;
}

bool clsEGateDevice::ShowChannelProps(int32_t id) {
  if (!control_) return false;
  // The selection has to come before the window opens, because ShowChannelWindow is given only the
  // device's name and no channel.
  control_->SetSelectedChannel(id);
  (void)control_->ShowChannelWindow(Name());
  const bool accepted = !control_->WindowCancelled();
  if (accepted && services_.mark_document_changed) services_.mark_document_changed();
  return accepted;
}

bool clsEGateDevice::HasPropertyWindowOpen() { return control_ && control_->HasPropertyWindowOpen(); }

void clsEGateDevice::RequestBusscan() {
  if (control_) control_->RequestBusscan();
}

bool clsEGateDevice::IsGettingConfiguration() {
  return control_ && control_->IsGettingConfiguration();
}

bool clsEGateDevice::IsChannelWritable(int32_t id) { return control_ && control_->IsChannelWritable(id); }

bool clsEGateDevice::IsChannelMeasuring(int32_t id) {
  return control_ && control_->IsChannelMeasuring(id);
}

bool clsEGateDevice::SetChannelOutput(int32_t id, double value) {
  return control_ && control_->SetChannelOutput(id, value);
}

int32_t clsEGateDevice::BalanceChannels(const std::vector<int32_t>& ids, int16_t mode) {
  return control_ ? control_->BalanceChannels(ids, mode) : 0;
}

bool clsEGateDevice::CanBalanceChannels(const std::vector<int32_t>& ids, int16_t mode) {
  return control_ && control_->CanBalanceChannels(ids, mode);
}

void clsEGateDevice::UpdateChannel(const clsBasicChannel& channel) {
  if (!control_) return;
  const int16_t index = control_->ChannelIndex(channel.id());
  if (index < 0) return;
  control_->SetChnName(index, channel.Name());
  control_->SetChnDescription(index, channel.Description());
  const auto interval = static_cast<float>(channel.ScanInterval());
  // The rate is 1000 divided by the interval: 20 gives 50. Intervals below 0.001, including 0,
  // give rate 0 and avoid a division by zero.
  control_->SetChnRate(index, interval >= 0.001f ? static_cast<float>(1000.0f / interval) : 0.0f);
  // Comes last so that name, description and rate are all set before they are applied.
  control_->ApplyChannelSettings();
}

HRESULT clsEGateDevice::WriteProperties(PropertyBag* bag) {
  // Stores the user's name, not the result of Name(), so an unnamed device stays unnamed and its
  // default can follow the controller after loading.
  HRESULT hr = bag->WriteProperty("Name", Variant(name_), Variant(""));
  if (SUCCEEDED(hr) && control_) hr = control_->WriteProperties(bag);
  return hr;
}

HRESULT clsEGateDevice::ReadProperties(const PropertyBag& bag) {
  std::string name;
  // A name that does not convert to text ends the loading before the stored name or the control is
  // changed.
  if (FAILED(bag.ReadProperty("Name", Variant("")).ToString(&name))) return DISP_E_TYPEMISMATCH;
  // Taken as saved, without asking for a unique name as SetName does.
  name_ = name;
  return control_ ? control_->ReadProperties(bag) : S_OK;
}

}  // namespace mv
