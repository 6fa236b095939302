#ifndef MV_TESTS_APP_DEVICES_MEASURING_SYSTEM_DEVICE_FIXTURE_H_
#define MV_TESTS_APP_DEVICES_MEASURING_SYSTEM_DEVICE_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/devices/measuring_system/tr5120_channel.h"
#include "app/devices/measuring_system/tr5120_device.h"
#include "app/document/settings.h"
#include "common/device_kind.h"
#include "controls/measuring_system/measuring_system_controls.h"
#include "controls/measuring_system/tr5120_ctrl.h"
#include "tests/app/document/context_fixture.h"
#include "platform/clock.h"
#include "platform/safe_array.h"

namespace mv::testing {

// A TR5120Ctrl seen through a recorder: every call the device makes is
// kept, and the test can raise the control's events itself.
class RecordingControl final : public ControlObject {
 public:
  explicit RecordingControl(std::shared_ptr<Tr5120Ctrl> inner) : inner_(std::move(inner)) {
    forward_ = std::make_shared<FunctionEventSink>([this](DispId id, const ArgumentList& args) {
      RaiseEvent(id, args);
      return S_OK;
    });
    (void)inner_->Advise(forward_, &cookie_);
  }
  ~RecordingControl() override { (void)inner_->Unadvise(cookie_); }
  std::string ControlName() const override { return "TR5120Ctrl"; }
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override {
    return inner_->GetIdOfName(name, dispid);
  }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    calls.push_back({dispid, args});
    return inner_->Invoke(dispid, args);
  }
  void Fire(DispId dispid, ArgumentList args = {}) { RaiseEvent(dispid, args); }
  // How often `dispid` was called, and the first argument of its last call.
  int Count(DispId dispid) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == dispid ? 1 : 0;
    return n;
  }
  // How often a channel property `dispid` was written (address and value).
  int Writes(DispId dispid) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == dispid && c.second.size() == 5 ? 1 : 0;
    return n;
  }
  std::string LastText(DispId dispid) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      std::string text;
      if (it->first == dispid && !it->second.empty()) (void)it->second[0].value.ToString(&text);
      if (it->first == dispid) return text;
    }
    return "<none>";
  }
  // The arguments of the last call of `dispid` (empty when none).
  ArgumentList LastArgs(DispId dispid) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->first == dispid) return it->second;
    }
    return {};
  }
  Tr5120Ctrl& inner() { return *inner_; }

  std::vector<std::pair<DispId, ArgumentList>> calls;

 private:
  std::shared_ptr<Tr5120Ctrl> inner_;
  std::shared_ptr<FunctionEventSink> forward_;
  uint32_t cookie_ = 0;
};

// The main window as far as a device asks it for something.
class RecordingHost final : public DocumentHost {
 public:
  void RefreshContents() override { ++refreshes; }
  void UpdateLoggingButtons() override {}
  void UpdateLogGroupStatus() override {}
  void SetDocumentTitle(const std::string&) override {}
  void CloseForm(const std::string&) override {}
  HRESULT LoadViewRecord(const std::string&, ViewOpening, const PropertyBag&) override {
    return S_OK;
  }
  bool StoreViewRecords(std::vector<PropertyBag>*) override { return true; }
  int16_t ShowMessage(const std::string& text, const std::string&, MessageKind) override {
    messages.push_back(text);
    return answer;
  }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>&) override {}
  void RefreshConnection() override { ++connection_refreshes; }
  void UpdateValues(int32_t id) override { updated.push_back(id); }
  void StoreInLog(const std::string& line) override { log.push_back(line); }

  int refreshes = 0;
  int connection_refreshes = 0;
  std::vector<std::string> messages;
  int16_t answer = 7;  // No
  std::vector<int32_t> updated;
  std::vector<std::string> log;
};

class RecordingServer final : public DocumentServer {
 public:
  HRESULT SetArchiveDirectory(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT RemoveAllLogGroupsAndRules() override { return S_OK; }
  HRESULT SetChannelDescription(int32_t id, const std::string& text) override {
    descriptions.emplace_back(id, text);
    return S_OK;
  }
  std::vector<std::pair<int32_t, std::string>> descriptions;
};

// One parameter through the settings editor's call.
inline void SetOne(clsBasicChannel& channel, int32_t id, float value) {
  const int32_t ids[] = {id};
  const float values[] = {value};
  channel.SetParameters(1, ids, values);
}

// A document whose measuring systems work on a simulated bus: system 1 has
// an analog module 0x21 at A1 ("AI 2604", serial 1234), a multiplexer
// module at A2, a digital module without a text of its own at A3 (serial 77), an analog module 0x32 at B0, a multiplexer module at B2 and an
// analog module at B3; system 2 one analog module at A1.
class DeviceFixture : public ContextFixture {
 protected:
  void SetUp() override {
    ContextFixture::SetUp();
    clock_.Set(FileTime{133000000000000000});
    bus_ = std::make_shared<ModularBus>(clock_);
    bus_->AddRack(1);
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 1}, {kModuleAnalog, 0x21, 1, "AI 2604", 1234}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 2}, {kModuleMuxStrain, 0, 2}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 3}, {kModuleDigital, 0, 3, "", 77}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {1, 0}, {kModuleAnalog, 0x32, 4}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {1, 2}, {kModuleMuxStrain, 0, 5}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {1, 3}, {kModuleAnalogPlain, 0, 6}));
    bus_->AddRack(2);
    ASSERT_EQ(S_OK, bus_->SetModule(2, {0, 1}, {kModuleAnalog, 0x11, 1}));
    ASSERT_EQ(S_OK, registry_.Register(kTr5120ProgId, kTr5120Clsid,
                                       [this](std::shared_ptr<ControlObject>* out, std::string*) {
                                         auto control = std::make_shared<RecordingControl>(
                                             Tr5120Ctrl::Create(bus_));
                                         controls_.push_back(control);
                                         *out = control;
                                         return S_OK;
                                       }));
    DocumentServices services;
    FamilyPlug plug;
    plug.make = [this] { return Make(); };
    services.families.Plug(kDeviceKindMeasuringSystem, std::move(plug));
    document_ = std::make_unique<clsSettings>(services);
    document_->SetHost(&host_);
    document_->SetServer(&server_);
    Program().settings = document_.get();
  }
  void TearDown() override {
    document_.reset();
    ContextFixture::TearDown();
  }

  std::shared_ptr<clsTR5120Device> Make() {
    std::shared_ptr<ControlObject> control;
    EXPECT_EQ(S_OK, registry_.Create(kTr5120ProgId, &control));
    return std::make_shared<clsTR5120Device>(document_.get(), control);
  }
  // A system at `index` named Cor_<index + 1>, bound through its window.
  std::shared_ptr<clsTR5120Device> Add(int16_t index = 0) {
    auto device = Make();
    document_->SetTR5120s(index, device);
    device->SetName("Cor_" + std::to_string(index + 1));
    device->SelectDefaultInterface();
    EXPECT_TRUE(device->ShowPropertyFrame());
    return device;
  }
  RecordingControl& ControlOf(const clsTR5120Device& device) {
    return static_cast<RecordingControl&>(*device.TR5120Control());
  }
  std::shared_ptr<clsTR5120Channel> ChannelOf(clsTR5120Device& device, ChannelAt at) {
    const int32_t id = device.calls().I4(tr5120::kDatashareAddress, at);
    return std::dynamic_pointer_cast<clsTR5120Channel>(device.GetChannelByID(id));
  }

  ManualClock clock_;
  std::shared_ptr<ModularBus> bus_;
  ControlRegistry registry_;
  std::vector<std::shared_ptr<RecordingControl>> controls_;
  RecordingHost host_;
  RecordingServer server_;
  std::unique_ptr<clsSettings> document_;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DEVICES_MEASURING_SYSTEM_DEVICE_FIXTURE_H_
