#ifndef MV_TESTS_CONTROLS_LOGGER_LOGGER_TEST_SUPPORT_H_
#define MV_TESTS_CONTROLS_LOGGER_LOGGER_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "controls/core/control_registry.h"
#include "controls/core/event_source.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"

namespace mv {

// Records what the bus publishes.
class FakePublisher final : public ValuePublisher {
 public:
  uint32_t source_id() const override { return 0x0A000000u; }
  HRESULT AddChannel(int32_t id, const std::string& name, const std::string& units) override {
    std::lock_guard lock(mutex);
    ++adds;
    if (failing_adds > 0) {
      --failing_adds;
      return E_FAIL;
    }
    channels[id] = name + "|" + units;
    return S_OK;
  }
  HRESULT RemoveChannel(int32_t id) override {
    std::lock_guard lock(mutex);
    channels.erase(id);
    return S_OK;
  }
  HRESULT AddValues(const std::vector<PublishedValue>& batch) override {
    std::lock_guard lock(mutex);
    values.insert(values.end(), batch.begin(), batch.end());
    return S_OK;
  }
  std::vector<PublishedValue> Of(int32_t id) {
    std::lock_guard lock(mutex);
    std::vector<PublishedValue> out;
    for (const PublishedValue& v : values) {
      if (v.channel_id == id) out.push_back(v);
    }
    return out;
  }
  std::mutex mutex;
  int adds = 0;
  int failing_adds = 0;  // this many AddChannel calls fail
  std::map<int32_t, std::string> channels;
  std::vector<PublishedValue> values;
};

// One raised event.
struct SeenEvent {
  DispId dispid;
  ArgumentList args;
};

// A sink that keeps every event of one control.
struct EventLog {
  std::shared_ptr<FunctionEventSink> sink;
  std::vector<SeenEvent> events;
  EventLog()
      : sink(std::make_shared<FunctionEventSink>([this](DispId id, const ArgumentList& args) {
          events.push_back({id, args});
          return S_OK;
        })) {}
  // The first argument of each event `dispid`, as text.
  std::vector<std::string> Texts(DispId dispid) const {
    std::vector<std::string> out;
    for (const SeenEvent& e : events) {
      if (e.dispid != dispid) continue;
      std::string text;
      if (!e.args.empty()) (void)e.args[0].value.ToString(&text);
      out.push_back(text);
    }
    return out;
  }
  size_t Count(DispId dispid) const { return Texts(dispid).size(); }
};

// A bus on a hand-moved clock with a Vantrel at C1_1_3 (TX2B in slot 1,
// TX4V in slot 3) and a Korvin at C1_1_4 (TX4B in slot 1), the three
// controls registered in a registry of the test's own.
class LoggerBusTest : public ::testing::Test {
 protected:
  static constexpr BusKey kVantrel{1, 1, 3};
  static constexpr BusKey kKorvin{1, 1, 4};

  void SetUp() override {
    LoggerBus::Options options;
    options.live_interval_ms = 10;
    bus_ = std::make_shared<LoggerBus>(clock_, options);
    publisher_ = std::make_shared<FakePublisher>();
    bus_->SetPublisher(publisher_);
    bus_->AddPort(1, 1, "SIM1");
    ASSERT_EQ(S_OK, bus_->AddLogger(kVantrel, kModelVantrel, 1234, "V2.10"));
    ASSERT_EQ(S_OK, bus_->SetCard(kVantrel, 1, kCardTx2b));
    ASSERT_EQ(S_OK, bus_->SetCard(kVantrel, 3, kCardTx4v));
    ASSERT_EQ(S_OK, bus_->AddLogger(kKorvin, kModelKorvin, 99, "V2.02"));
    ASSERT_EQ(S_OK, bus_->SetCard(kKorvin, 1, kCardTx4b));
    ASSERT_EQ(S_OK, RegisterLoggerControls(registry_, bus_));
  }

  std::shared_ptr<ControlObject> Make(const std::string& prog_id, EventLog* log = nullptr) {
    std::shared_ptr<ControlObject> object;
    EXPECT_EQ(S_OK, registry_.Create(prog_id, &object));
    if (log != nullptr && object != nullptr) {
      uint32_t cookie = 0;
      EXPECT_EQ(S_OK, object->Advise(log->sink, &cookie));
    }
    return object;
  }

  // Calls `dispid` with `values` (each passed by reference) and returns
  // the result; the arguments come back in `out` when given.
  static InvokeResult Call(ControlObject& object, DispId dispid, std::vector<Variant> values = {},
                           ArgumentList* out = nullptr) {
    ArgumentList args;
    for (Variant& v : values) args.push_back({std::move(v), true});
    InvokeResult r = object.Invoke(dispid, args);
    if (out != nullptr) *out = std::move(args);
    return r;
  }
  static Variant Get(ControlObject& object, DispId dispid) {
    InvokeResult r = Call(object, dispid);
    EXPECT_EQ(S_OK, r.hr) << "DISPID " << dispid << ": " << r.error_text;
    return r.value;
  }
  static HRESULT Put(ControlObject& object, DispId dispid, Variant value) {
    return Call(object, dispid, {std::move(value)}).hr;
  }

  // A logger control selected at `key` with logical number `ln`.
  std::shared_ptr<ControlObject> Logger(const BusKey& key, int16_t ln, EventLog* log = nullptr) {
    auto logger = Make(kKd7400ProgId, log);
    EXPECT_EQ(S_OK, Put(*logger, kd7400::kLogicalNumber, Variant(ln)));
    EXPECT_EQ(S_OK, Call(*logger, kd7400::kSelect,
                         {Variant(key.type), Variant(key.number), Variant(key.address)})
                        .hr);
    return logger;
  }

  // A card control bound to slot and channel (1-based) of the logger at `key`.
  std::shared_ptr<ControlObject> Card(const char* prog_id, const BusKey& key, int slot,
                                      int channel, EventLog* log = nullptr) {
    auto card = Make(prog_id, log);
    const bool rvc_kind = std::string(prog_id) == kRvcProgId;
    EXPECT_EQ(S_OK, Put(*card, rvc_kind ? rvc::kChannel : tx2b::kChannel,
                        Variant(static_cast<int16_t>(channel - 1))));
    EXPECT_EQ(S_OK, Put(*card, rvc_kind ? rvc::kSlot : tx2b::kSlot,
                        Variant(static_cast<int16_t>(slot - 1))));
    EXPECT_EQ(S_OK, Put(*card, rvc_kind ? rvc::kAddress : tx2b::kAddress, Variant(int32_t{key.address})));
    EXPECT_EQ(S_OK, Put(*card, rvc_kind ? rvc::kCommType : tx2b::kCommType, Variant(key.type)));
    EXPECT_EQ(S_OK, Put(*card, rvc_kind ? rvc::kCommNumber : tx2b::kCommNumber, Variant(key.number)));
    return card;
  }

  ManualClock clock_;
  std::shared_ptr<LoggerBus> bus_;
  std::shared_ptr<FakePublisher> publisher_;
  ControlRegistry registry_;
};

}  // namespace mv

#endif  // MV_TESTS_CONTROLS_LOGGER_LOGGER_TEST_SUPPORT_H_
