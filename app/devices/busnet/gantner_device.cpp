/*
 * Presents a network of Gantner modules to the document by passing calls on to its control, with a
 * host window tied to the device by Create. Modules can be configured and removed singly, and
 * channels are reached by id or by an index that starts at 1. For yes-or-no calls, false can mean
 * either that the control said no or that there is no control. Removing the device runs in two
 * steps, modules first and the tie to the host window second. Loading restores the name, then the
 * control, then descriptions from older records.
 */
#include "app/devices/busnet/gantner_device.h"

#include "app/devices/busnet/busnet_status.h"
#include "app/devices/busnet/module_channel.h"
#include "app/document/document_context.h"
#include "app/shell/server_events.h"

namespace mv {
namespace {

// Puts the edition's label into the text: with the label "ISM", "|1 Module" becomes "ISM Module".
std::string IsmText(int id) { return ReplaceFirst(DocumentText(id), "|1", Program().edition.ism_label); }

}  // namespace

std::shared_ptr<clsGantnerDevice> clsGantnerDevice::Create(std::shared_ptr<GantnerIsmBridge> control,
                                                           BusnetServices services) {
  auto device = std::make_shared<clsGantnerDevice>(std::move(control), std::move(services));
  // Done here and not in the constructor, because a shared_ptr to the device exists only once
  // make_shared has returned.
  device->window_->SetDevice(device);
  return device;
}

clsGantnerDevice::clsGantnerDevice(std::shared_ptr<GantnerIsmBridge> control,
                                   BusnetServices services)
    : control_(std::move(control)), services_(std::move(services)) {
  window_ = std::make_shared<ModuleHostWindow>(
      control_, services_,
      ModuleHostWindow::Texts{IsmText(kTextIsmModule), {kTextDisconnect, kTextUnknown, kTextOk}});
}

std::string clsGantnerDevice::Name() const {
  // The default is worked out on each call and never stored, so name_ stays empty until the user
  // gives a name.
  return name_.empty() ? IsmText(kTextIsmNetwork) : name_;
}

void clsGantnerDevice::SetName(const std::string& name) {
  // The old name goes first, so the search for a unique name does not meet it on this device; an
  // empty name ends here and restores the default.
  name_.clear();
  if (name.empty()) return;
  name_ = services_.make_unique_name ? services_.make_unique_name(name) : name;
}

void clsGantnerDevice::Changed() const {
  if (services_.mark_document_changed) services_.mark_document_changed();
}

void clsGantnerDevice::KillMe() {
  // The same path as removing a single module, so the main window is asked to refresh here too.
  RemoveDevice(-1);
  // Events the removal raised still find the device; then the cycle goes.
  auto detach = [window = window_] { window->SetDevice({}); };
  // The task holds the host window itself and not this device, so it can still run if the device
  // has been released by then. Without a post service the detaching happens at once.
  if (services_.post) {
    services_.post(detach);
  } else {
    detach();
  }
}

int16_t clsGantnerDevice::ConnectState() const { return control_ ? control_->ConnectState() : 0; }
int16_t clsGantnerDevice::ChannelCount() const { return control_ ? control_->ChnCount() : 0; }

int16_t clsGantnerDevice::DeviceConnectState(int16_t module) const {
  return control_ ? control_->ModuleState(module) : 0;
}

std::string clsGantnerDevice::ChannelDescription(int16_t index) const {
  // Valid indexes run from 1 to the channel count; with 4 channels, 0 and 5 both give an empty
  // text.
  if (!control_ || index < 1 || index > ChannelCount()) return "";
  return control_->Channel(index).description;
}

void clsGantnerDevice::SetChannelDescription(int16_t index, const std::string& text) {
  if (!control_ || index < 1 || index > ChannelCount()) return;
  control_->SetChnDescription(index, text);
}

void clsGantnerDevice::GetAllChannelIDs(std::vector<int32_t>* ids) {
  const int16_t count = ChannelCount();
  // A missing control gives a count of 0, so control_ is not used when null.
  for (int16_t i = 1; i <= count; ++i) ids->push_back(control_->ChnID(i));
}

int32_t clsGantnerDevice::GetChannelByName(const std::string& name) {
  const int16_t count = ChannelCount();
  for (int16_t i = 1; i <= count; ++i) {
    const ModuleChannel channel = control_->Channel(i);
    // Names must match exactly, case included; with duplicates the lowest index is returned, and
    // -1 when none matches.
    if (channel.name == name) return channel.id;
  }
  return -1;
}

int16_t clsGantnerDevice::ChannelIndex(int32_t id) {
  return control_ ? control_->ChannelIndex(id) : int16_t{-1};
}

int32_t clsGantnerDevice::ChannelID(int16_t index) {
  // The range is checked before the control is asked; -1 stands for no such channel and for no
  // control.
  return control_ && index >= 1 && index <= ChannelCount() ? control_->ChnID(index) : -1;
}

int16_t clsGantnerDevice::ChannelModule(int32_t id) { return ModuleOfChannel(control_.get(), id); }

std::string clsGantnerDevice::ModuleTextOfChannel(int32_t id) {
  return ModuleCaptionOfChannel(control_.get(), id);
}

ChannelPtr clsGantnerDevice::GetChannelByID(int32_t id) {
  // ChannelIndex answers -1 without a control as well, so past this line control_ is known to be
  // set.
  if (ChannelIndex(id) < 0) return nullptr;
  auto channel = std::make_shared<clsIsmChannel>();
  // The channel is handed a shared_ptr to this device, which requires the device itself to be
  // owned by one, as Create ensures.
  channel->SetSource(control_, shared_from_this(), id);
  return channel;
}

bool clsGantnerDevice::ShowProperties() {
  if (!control_) return false;
  (void)control_->ShowNetworkWindow(Name());
  // Whether the user accepted is asked of the control after the window call; a cancelled window
  // leaves the document unmarked.
  const bool accepted = !control_->WindowCancelled();
  if (accepted) Changed();
  return accepted;
}

bool clsGantnerDevice::ShowDeviceProps(int32_t module) {
  if (!control_) return false;
  // The module must be selected first, since the window call itself carries only the network's
  // name.
  control_->SetSelectedModule(module);
  (void)control_->ShowModuleWindow(Name());
  const bool accepted = !control_->WindowCancelled();
  if (accepted) Changed();
  return accepted;
}

bool clsGantnerDevice::ShowChannelProps(int32_t id) {
  if (!control_) return false;
  // Likewise the channel is chosen before its window opens; the selection stays in the control
  // even when the window is cancelled.
  control_->SetSelectedChannel(id);
  (void)control_->ShowChannelWindow(Name());
  const bool accepted = !control_->WindowCancelled();
  if (accepted) Changed();
  return accepted;
}

bool clsGantnerDevice::HasPropertyWindowOpen() {
  return control_ && control_->HasPropertyWindowOpen();
}

void clsGantnerDevice::RequestBusscan() {
  if (control_) control_->RequestBusscan();
}

bool clsGantnerDevice::IsGettingConfiguration() {
  return control_ && control_->IsGettingConfiguration();
}

bool clsGantnerDevice::IsChannelWritable(int32_t id) {
  return control_ && control_->IsChannelWritable(id);
}

bool clsGantnerDevice::IsChannelMeasuring(int32_t id) {
  return control_ && control_->IsChannelMeasuring(id);
}

bool clsGantnerDevice::SetChannelOutput(int32_t id, double value) {
  return control_ && control_->SetChannelOutput(id, value);
}

void clsGantnerDevice::RemoveDevice(int16_t module) {
  if (control_) control_->RemoveModule(module);
  // Asked for even without a control, so the caller's view is refreshed in either case.
  if (services_.refresh_contents) services_.refresh_contents();
}

bool clsGantnerDevice::ChannelBalance(int32_t id, int16_t mode) {
  return control_ && control_->BalanceChannel(id, mode);
}

bool clsGantnerDevice::ChannelStopBalance(int32_t id, int16_t mode) {
  return control_ && control_->ChannelStopBalance(id, mode);
}

bool clsGantnerDevice::CanBalanceChannel(int32_t id, int16_t mode) {
  return control_ && control_->CanBalanceChannel(id, mode);
}

bool clsGantnerDevice::ChannelTara(int32_t id) { return control_ && control_->ChannelTara(id); }

HRESULT clsGantnerDevice::WriteProperties(PropertyBag* bag) {
  // Writes the stored name, which may be empty, rather than the default text. The control writes
  // into the same bag, and only if this succeeded.
  HRESULT hr = bag->WriteProperty("Name", Variant(name_), Variant(""));
  if (SUCCEEDED(hr) && control_) hr = control_->WriteProperties(bag);
  return hr;
}

HRESULT clsGantnerDevice::ReadProperties(const PropertyBag& bag) {
  std::string name;
  // Fails before anything is changed; a missing name is no failure, as it reads as the empty
  // default.
  if (FAILED(bag.ReadProperty("Name", Variant("")).ToString(&name))) return DISP_E_TYPEMISMATCH;
  name_ = name;
  if (!control_) return S_OK;
  // The control must load first: the count below and the indexes given to SetChnDescription refer
  // to the channels it has afterwards.
  if (const HRESULT hr = control_->ReadProperties(bag); FAILED(hr)) return hr;
  // Older records kept the descriptions under keys of their own.
  const int16_t count = ChannelCount();
  for (int16_t i = 1; i <= count; ++i) {
    std::string text;
    // For channel 3 the key is "ChnDescr_3". A text found there replaces the description the
    // control has just loaded; a missing or empty one leaves that description alone, so records
    // without these keys load unchanged.
    if (SUCCEEDED(bag.ReadProperty("ChnDescr_" + std::to_string(i), Variant("")).ToString(&text)) &&
        !text.empty()) {
      control_->SetChnDescription(i, text);
    }
  }
  return S_OK;
}

}  // namespace mv
