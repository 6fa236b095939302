#ifndef MV_TESTS_APP_DEVICES_LOGGER_CARD_CHANNEL_FIXTURE_H_
#define MV_TESTS_APP_DEVICES_LOGGER_CARD_CHANNEL_FIXTURE_H_

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/card_channel_factory.h"
#include "app/document/document_context.h"
#include "app/document/document_host.h"
#include "app/document/document_server.h"
#include "app/document/logger_device.h"
#include "app/document/settings.h"
#include "app/document/slot.h"
#include "common/channel_id.h"
#include "controls/core/control_registry.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/card_controls.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "platform/clock.h"

namespace mv::testing {

// The main window as the card channels see it: what they asked for.
class RecordingHost final : public DocumentHost {
 public:
  void RefreshContents() override { ++refreshes; }
  void UpdateValues(int32_t channel_id) override { updated.push_back(channel_id); }
  void UpdateLoggingButtons() override {}
  void UpdateLogGroupStatus() override {}
  void SetDocumentTitle(const std::string&) override {}
  void CloseForm(const std::string&) override {}
  HRESULT LoadViewRecord(const std::string&, ViewOpening, const PropertyBag&) override {
    return S_OK;
  }
  bool StoreViewRecords(std::vector<PropertyBag>*) override { return true; }
  int16_t ShowMessage(const std::string& text, const std::string& title,
                      MessageKind) override {
    messages.push_back(text);
    titles.push_back(title);
    return 1;
  }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>&) override {}

  int refreshes = 0;
  std::vector<int32_t> updated;
  std::vector<std::string> messages;
  std::vector<std::string> titles;
};

// The server connection: the descriptions it was told.
class RecordingServer final : public DocumentServer {
 public:
  HRESULT SetArchiveDirectory(const std::string&, int32_t, int32_t) override { return S_OK; }
  HRESULT RemoveAllLogGroupsAndRules() override { return S_OK; }
  HRESULT SetChannelDescription(int32_t id, const std::string& text) override {
    descriptions.push_back(std::to_string(id) + "=" + text);
    return S_OK;
  }
  std::vector<std::string> descriptions;
};

// Publishes nothing; gives the bus the program's source, so card channel
// identifiers read as the document's.
class SourceOnlyPublisher final : public ValuePublisher {
 public:
  explicit SourceOnlyPublisher(uint32_t source) : source_(source) {}
  uint32_t source_id() const override { return source_; }
  HRESULT AddChannel(int32_t, const std::string&, const std::string&) override { return S_OK; }
  HRESULT RemoveChannel(int32_t) override { return S_OK; }
  HRESULT AddValues(const std::vector<PublishedValue>&) override { return S_OK; }

 private:
  uint32_t source_;
};

// A card control that notes every call its host makes ("45", "put 3",
// "get 1001") and passes it on to the real one.
class RecordingControl final : public ControlObject {
 public:
  RecordingControl(std::shared_ptr<ControlObject> inner, std::vector<std::string>* calls,
                   std::map<DispId, Variant>* writes)
      : inner_(std::move(inner)), calls_(calls), writes_(writes) {}
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    calls_->push_back(args.empty() ? std::to_string(dispid) : "put " + std::to_string(dispid));
    if (args.size() == 1) (*writes_)[dispid] = args[0].value;
    return inner_->Invoke(dispid, args);
  }
  HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override {
    return inner_->Advise(std::move(sink), cookie);
  }
  HRESULT Unadvise(uint32_t cookie) override { return inner_->Unadvise(cookie); }
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override {
    calls_->push_back(name);
    return inner_->GetIdOfName(name, dispid);
  }
  std::vector<std::string> PropertyPageIds() const override { return inner_->PropertyPageIds(); }
  std::string ControlName() const override { return inner_->ControlName(); }
  const std::shared_ptr<ControlObject>& inner() const { return inner_; }

 private:
  std::shared_ptr<ControlObject> inner_;
  std::vector<std::string>* calls_;
  std::map<DispId, Variant>* writes_;
};

// A logger as its card channels use it: address and connection, slots whose
// cards are made by the card channel factory, the datalog flag and the
// answer of the interval list.
class TestLogger final : public LoggerDevice {
 public:
  TestLogger(ControlRegistry& registry, int32_t type, int32_t number, int16_t address)
      : registry_(registry), type_(type), number_(number), address_(address) {}

  // Places `card` in slot `index` (1..13).
  std::shared_ptr<clsSlot> PutCard(int16_t index, int32_t card) {
    auto slot = std::make_shared<clsSlot>();
    SetSlots(index, slot);
    slot->SetCard(card);
    return slot;
  }

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  void KillMe() override {
    for (auto& slot : slots_) {
      if (slot) slot->KillMe();
      slot.reset();
    }
  }
  void ExportAsText(std::string*) override {}
  void GetAllChannelIDs(std::vector<int32_t>*) override {}
  int32_t GetChannelByName(const std::string&) override { return -1; }
  std::string ConnectString() const override {
    return "C" + std::to_string(type_) + "_" + std::to_string(number_) + "_" +
           std::to_string(address_);
  }
  int16_t Address() const override { return address_; }
  int32_t CommNumber() const override { return number_; }
  int32_t CommType() const override { return type_; }
  void SelectDeviceEx(int32_t, int32_t, int16_t, bool) override {}
  void ChangeAddress(int32_t, int32_t, int16_t) override {}
  int16_t LogicalNumber() const override { return logical_; }
  void SetLogicalNumber(int16_t number) override { logical_ = number; }
  void SetDeviceType(int32_t) override {}
  int16_t slotCount() const override { return kMaxLoggerSlots; }
  std::shared_ptr<clsSlot> Slots(int16_t index) const override {
    return index >= 1 && index <= kMaxLoggerSlots ? slots_[index - 1] : nullptr;
  }
  void SetSlots(int16_t index, std::shared_ptr<clsSlot> slot) override {
    if (index < 1 || index > kMaxLoggerSlots) return;
    if (slot) {
      slot->SlotNo = index;
      slot->device = this;
    }
    slots_[index - 1] = std::move(slot);
  }
  ChannelPtr NewCardChannel(int32_t card_code) override {
    return NewCardChannelFor(card_code, registry_);
  }
  void SetSlotConfiguration() override {}
  void SendProcessorCard() override {}
  int16_t SetDatalogConfiguration() override {
    ++datalog_configurations;
    return datalog_answer;
  }
  HRESULT StoreProperties(PropertyBag*) override { return S_OK; }
  HRESULT LoadProperties(const PropertyBag&) override { return S_OK; }
  void ShowPropertyFrame() override {}
  void BalanceChannels(const std::string&) override {}
  void DynamicBalanceChannels(const std::string&) override {}
  void CalibrateChannels(const std::string&) override {}
  void ResetPeakValues() override {}
  bool LogActive() const override { return log_active; }
  bool HasMeasurementData() const override { return false; }
  bool Connected() const override { return true; }
  void StopDatalog() override {}
  void AllowDatalogRetrieval() override {}
  void UpdateLogGroupStatus() override {}

  bool log_active = false;
  int16_t datalog_answer = -1;
  int datalog_configurations = 0;

 private:
  ControlRegistry& registry_;
  std::string name_ = "Logger";
  int32_t type_;
  int32_t number_;
  int16_t address_;
  int16_t logical_ = 0;
  std::array<std::shared_ptr<clsSlot>, kMaxLoggerSlots> slots_{};
};

// A simulated bus with a Vantrel logger at C1_1_3 (TX2B in slot 1, TX4B in
// slot 2, TX4V in slot 3) and a Korvin at C1_1_4 (TX4B in slot 1); the
// card controls in a registry of the test's own; a document with a
// recording main window and server; and, per test, the loggers the
// document knows with their slots placed as on the bus.
class CardChannelFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kSource = static_cast<int32_t>(MakeSourceId(1, 1));

  void SetUp() override {
    ResetDocumentContext();
    Program().source_id = kSource;
    bus_ = std::make_shared<LoggerBus>(clock_);
    bus_->SetPublisher(std::make_shared<SourceOnlyPublisher>(kSource));
    bus_->AddPort(1, 1, "SIM1");
    ASSERT_EQ(S_OK, bus_->AddLogger({1, 1, 3}, kModelVantrel, 1234, "V2.10"));
    ASSERT_EQ(S_OK, bus_->SetCard({1, 1, 3}, 1, kCardTx2b));
    ASSERT_EQ(S_OK, bus_->SetCard({1, 1, 3}, 2, kCardTx4b));
    ASSERT_EQ(S_OK, bus_->SetCard({1, 1, 3}, 3, kCardTx4v));
    ASSERT_EQ(S_OK, bus_->AddLogger({1, 1, 4}, kModelKorvin, 99, "V2.02"));
    ASSERT_EQ(S_OK, bus_->SetCard({1, 1, 4}, 1, kCardTx4b));
    ASSERT_EQ(S_OK, RegisterLoggerControls(registry_, bus_));
    // The card controls note their calls in calls_.
    ASSERT_EQ(S_OK, registry_.Register(kTx2bProgId, kTx2bClsid,
                                       Recording(kTx2bProgId)));
    ASSERT_EQ(S_OK, registry_.Register(kRvcProgId, kRvcClsid, Recording(kRvcProgId)));
    document_ = std::make_unique<clsSettings>();
    document_->SetHost(&host_);
    document_->SetServer(&server_);
    Program().settings = document_.get();
    SetPropertyFrameOpener([this](const std::string& caption,
                                  const std::vector<std::shared_ptr<ControlObject>>& objects) {
      frames_.push_back({caption, objects});
      if (on_frame_) on_frame_(objects);
      return true;
    });
  }

  void TearDown() override {
    SetPropertyFrameOpener(nullptr);
    for (auto& logger : loggers_) logger->KillMe();
    loggers_.clear();
    logger_controls_.clear();
    document_.reset();
    ResetDocumentContext();
  }

  // A factory of recording card controls of class `prog_id`.
  ControlFactory Recording(std::string prog_id) {
    return [this, prog_id](std::shared_ptr<ControlObject>* object, std::string* error) {
      std::shared_ptr<ControlObject> inner;
      if (prog_id == kRvcProgId) {
        inner = RvcCtrl::Create(bus_);
      } else {
        inner = Tx2bCtrl::Create(bus_);
      }
      (void)error;
      *object = std::make_shared<RecordingControl>(inner, &calls_, &writes_);
      return S_OK;
    };
  }

  // The calls noted since the last look, cleared.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
  }

  // A logger registered in the document (logical number 0 for the first).
  std::shared_ptr<TestLogger> AddLogger(int16_t address) {
    auto logger = std::make_shared<TestLogger>(registry_, 1, 1, address);
    document_->SetAsDevs(logger->ConnectString(), logger);
    loggers_.push_back(logger);
    // The logger's own control tells the bus its logical number, as the
    // logger device does when it selects its hardware.
    std::shared_ptr<ControlObject> control;
    EXPECT_EQ(S_OK, registry_.Create(kKd7400ProgId, &control));
    ArgumentList number{{Variant(logger->LogicalNumber()), false}};
    EXPECT_EQ(S_OK, control->Invoke(kd7400::kLogicalNumber, number).hr);
    ArgumentList select{{Variant(int32_t{1}), false}, {Variant(int32_t{1}), false},
                        {Variant(address), false}};
    EXPECT_EQ(S_OK, control->Invoke(kd7400::kSelect, select).hr);
    logger_controls_.push_back(control);
    return logger;
  }

  // The Vantrel with its three cards placed.
  std::shared_ptr<TestLogger> Vantrel() {
    auto logger = AddLogger(3);
    logger->PutCard(1, kCardTX2B);
    logger->PutCard(2, kCardTX4B);
    logger->PutCard(3, kCardTX4V);
    return logger;
  }

  static ChannelPtr ChannelOf(const std::shared_ptr<TestLogger>& logger, int16_t slot,
                              int16_t channel) {
    const auto s = logger->Slots(slot);
    return s ? s->channels(channel) : nullptr;
  }

  // Writes or reads a property of a card control as another host would.
  static HRESULT Put(const std::shared_ptr<ControlObject>& control, DispId dispid, Variant value) {
    ArgumentList args{{std::move(value), false}};
    return control->Invoke(dispid, args).hr;
  }
  static Variant Get(const std::shared_ptr<ControlObject>& control, DispId dispid) {
    ArgumentList args;
    const InvokeResult r = control->Invoke(dispid, args);
    EXPECT_EQ(S_OK, r.hr) << "DISPID " << dispid << ": " << r.error_text;
    return r.value;
  }

  struct Frame {
    std::string caption;
    std::vector<std::shared_ptr<ControlObject>> objects;
  };

  // Before everything that may hold a recording control.
  std::vector<std::string> calls_;
  // The last value each property was given, whether the card took it or not.
  std::map<DispId, Variant> writes_;
  ManualClock clock_;
  std::shared_ptr<LoggerBus> bus_;
  ControlRegistry registry_;
  RecordingHost host_;
  RecordingServer server_;
  std::unique_ptr<clsSettings> document_;
  std::vector<std::shared_ptr<TestLogger>> loggers_;
  std::vector<std::shared_ptr<ControlObject>> logger_controls_;
  std::vector<Frame> frames_;
  std::function<void(const std::vector<std::shared_ptr<ControlObject>>&)> on_frame_;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DEVICES_LOGGER_CARD_CHANNEL_FIXTURE_H_
