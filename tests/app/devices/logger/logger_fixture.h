/*
 * Provides the ground for the logger tests: a simulated bus with two loggers, a document, and a
 * control that writes down its calls. SetUp fills the bus, registers the logger controls over it
 * and plugs the logger family into a new document. A test then takes a logger from Selected, which
 * works over the simulated bus, or from Recorded, which switches the shared services to a registry
 * that hands out the RecordingControl. Services, document and fixture point to one another, so the
 * order in SetUp matters.
 */
#ifndef MV_TESTS_APP_DEVICES_LOGGER_LOGGER_FIXTURE_H_
#define MV_TESTS_APP_DEVICES_LOGGER_LOGGER_FIXTURE_H_

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/vantrel_family.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "platform/clock.h"
#include "tests/app/document/fake_devices.h"
#include "tests/controls/logger/logger_test_support.h"

namespace mv {

// A logger control that records every call as "<dispid>:<arg>|<arg>" and
// answers from `values`: a call without arguments reads a value, one with a
// single argument writes it (methods are recorded alike).
class RecordingControl final : public ControlObject {
 public:
  std::string ControlName() const override { return "kd7400Ctrl"; }
  std::vector<std::string> PropertyPageIds() const override { return {"kd7400.connection"}; }
  // The call is written down first, while the arguments still hold what the caller passed, because
  // some branches overwrite them with results. Special ids come before the general read and write
  // rule, so they leave the values map alone.
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    std::string call = std::to_string(dispid) + ":";
    for (size_t i = 0; i < args.size(); ++i) {
      std::string text;
      (void)args[i].value.ToString(&text);
      // Two arguments 2 and 3 to id 9 give "9:2|3"; a call without arguments gives "9:".
      call += (i ? "|" : "") + text;
    }
    calls.push_back(call);
    if (dispid == kd7400::kSetIntervals) return {S_OK, Variant(interval_answer), ""};
    // The two arguments are outputs: the caller gets the start and stop of the range back in them.
    if (dispid == kd7400::kRetrievedRange && args.size() == 2) {
      args[0].value = Variant::Currency(range_start);
      args[1].value = Variant::Currency(range_stop);
      return {};
    }
    if (dispid == kd7400::kGetAnalogOutput && args.size() == 6) {
      int16_t i = 0;
      (void)args[0].value.ToInt16(&i);
      // The mask keeps the index within the four outputs, so 5 lands on output 1 and -1 on output
      // 3.
      const auto& o = outputs[i & 3];
      args[1].value = Variant(o.input);
      args[2].value = Variant(o.scale_in1);
      args[3].value = Variant(o.scale_out1);
      args[4].value = Variant(o.scale_in2);
      args[5].value = Variant(o.scale_out2);
      return {};
    }
    if (dispid == kd7400::kSetAnalogOutput && args.size() == 6) {
      int16_t i = 0;
      (void)args[0].value.ToInt16(&i);
      // Writes to the same slot that the get call reads, so a test can set an output through the
      // control and read it back.
      auto& o = outputs[i & 3];
      (void)args[1].value.ToInt16(&o.input);
      (void)args[2].value.ToFloat(&o.scale_in1);
      (void)args[3].value.ToFloat(&o.scale_out1);
      (void)args[4].value.ToFloat(&o.scale_in2);
      (void)args[5].value.ToFloat(&o.scale_out2);
      return {};
    }
    if (args.empty()) {
      const auto it = values.find(dispid);
      // A property no one has set reads as a 16-bit 0 and not as an error.
      return {S_OK, it != values.end() ? it->second : Variant(int16_t{0}), ""};
    }
    // Calls with two or more arguments that no branch above handles are recorded but store
    // nothing.
    if (args.size() == 1) values[dispid] = args[0].value;
    return {};
  }
  // Lets a test raise an event as if the control itself had sent it.
  void Raise(DispId dispid, ArgumentList args) { RaiseEvent(dispid, std::move(args)); }
  // The calls of `dispid`, their arguments only.
  std::vector<std::string> CallsOf(DispId dispid) const {
    std::vector<std::string> out;
    // The colon belongs to the prefix, so that id 4 does not also match the calls of id 45.
    const std::string prefix = std::to_string(dispid) + ":";
    for (const std::string& c : calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size()));
    }
    return out;
  }

  std::vector<std::string> calls;
  std::map<DispId, Variant> values;
  // The answer to kSetIntervals; a negative one means the list was taken.
  int16_t interval_answer = -1;
  int64_t range_start = 0, range_stop = 0;
  std::array<AnalogOutput, 4> outputs{};
};

// Loggers over the simulated bus (a Vantrel at C1_1_3 with a TX2B in slot 1
// and a TX4V in slot 3, a Korvin at C1_1_4 with a TX4B in slot 1) or over a
// RecordingControl, with a document on a fake main window.
class LoggerTest : public ::testing::Test {
 protected:
  // The parts are port type, port number and address, the same three that form the connect string
  // C1_1_3.
  static constexpr BusKey kVantrel{1, 1, 3};
  static constexpr BusKey kKorvin{1, 1, 4};

  void SetUp() override {
    // Starts from an empty program context, so that nothing set by an earlier test shows through.
    ResetDocumentContext();
    LoggerBus::Options options;
    options.live_interval_ms = 10;
    bus_ = std::make_shared<LoggerBus>(clock_, options);
    publisher_ = std::make_shared<FakePublisher>();
    bus_->SetPublisher(publisher_);
    bus_->AddPort(1, 1, "SIM1");
    ASSERT_EQ(S_OK, bus_->AddLogger(kVantrel, kModelVantrel, 1234, "V2.10"));
    ASSERT_EQ(S_OK, bus_->SetCard(kVantrel, 1, kCardTx2b));
    ASSERT_EQ(S_OK, bus_->SetCard(kVantrel, 3, kCardTx4v));
    ASSERT_EQ(S_OK, bus_->AddLogger(kKorvin, kModelKorvin, 17, "V2.02"));
    ASSERT_EQ(S_OK, bus_->SetCard(kKorvin, 1, kCardTx4b));
    ASSERT_EQ(S_OK, RegisterLoggerControls(registry_, bus_));

    services_ = std::make_shared<LoggerServices>();
    // Raw pointers: the registry and the clock are declared before services_ and so are destroyed
    // after it.
    services_->registry = &registry_;
    services_->clock = &clock_;
    services_->store_in_log = [this](const std::string& line) { log_lines_.push_back(line); };
    services_->refresh_connection = [this] { ++connection_refreshes_; };
    DocumentServices document_services;
    // The inner function looks at add_dialog_ when it is called, so a test can set the dialog
    // after SetUp has run.
    PlugLoggerFamily(&document_services.families, services_,
                     [this](std::string* settings) {
                       return add_dialog_ ? add_dialog_(settings) : nullptr;
                     });
    document_ = std::make_unique<clsSettings>(document_services);
    document_->SetHost(&host_);
    Program().settings = document_.get();
    // The document is built from the families plugged in with these services, so the services can
    // learn of it just now.
    services_->document = document_.get();
  }

  // The program context holds a plain pointer to the document, so it has to be reset together with
  // it.
  void TearDown() override {
    document_.reset();
    ResetDocumentContext();
  }

  // A logger on the bus, selected at `key` with the configuration request,
  // after one poll.
  VantrelPtr Selected(const BusKey& key) {
    VantrelPtr logger = clsVantrelDevice::Create(services_);
    EXPECT_NE(logger, nullptr);
    // A function that returns a value cannot use ASSERT, hence the failed expectation followed by
    // an early return.
    if (!logger) return nullptr;
    logger->SelectDeviceEx(key.type, key.number, static_cast<int16_t>(key.address), true);
    // Gives the bus one turn to act on the selection before the test looks at the logger.
    bus_->Poll();
    return logger;
  }

  // A logger over a RecordingControl whose channels are fakes.
  VantrelPtr Recorded() {
    recording_ = std::make_shared<RecordingControl>();
    // Set before the device is created, so that reads made during its creation already find an
    // unconnected logger with known firmware.
    recording_->values[kd7400::kCommType] = Variant(int32_t{-1});
    recording_->values[kd7400::kCommNumber] = Variant(int32_t{0});
    recording_->values[kd7400::kProcessorCard] = Variant(int16_t{-1});
    recording_->values[kd7400::kFirmware] = Variant("V2.10");
    // The factory hands out the one recording_ object, so the test and the device work on the same
    // control.
    EXPECT_EQ(S_OK, fake_registry_.Register(kKd7400ProgId, kKd7400Clsid,
                                            [this](std::shared_ptr<ControlObject>* out, std::string*) {
                                              *out = recording_;
                                              return S_OK;
                                            }));
    // The services are shared, so loggers created later in the same test get the recording control
    // too.
    services_->registry = &fake_registry_;
    services_->new_card_channel = [](int32_t card) {
      return std::make_shared<testing::FakeCardChannel>(card == kCardTX4V ? kChannelTypeAnalogCard
                                                                          : kChannelTypeCard);
    };
    VantrelPtr logger = clsVantrelDevice::Create(services_);
    // Drops the calls made during creation, so that a test sees its own; the values stay.
    recording_->calls.clear();
    return logger;
  }

  ManualClock clock_;
  std::shared_ptr<LoggerBus> bus_;
  std::shared_ptr<FakePublisher> publisher_;
  ControlRegistry registry_;
  ControlRegistry fake_registry_;
  std::shared_ptr<RecordingControl> recording_;
  std::shared_ptr<LoggerServices> services_;
  testing::FakeHost host_;
  std::unique_ptr<clsSettings> document_;
  // The Insert menu's add-logger dialog; unset: nothing is added.
  std::function<LoggerPtr(std::string*)> add_dialog_;
  std::vector<std::string> log_lines_;
  int connection_refreshes_ = 0;
};

}  // namespace mv

#endif  // MV_TESTS_APP_DEVICES_LOGGER_LOGGER_FIXTURE_H_
