#ifndef MV_TESTS_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_TEST_SUPPORT_H_
#define MV_TESTS_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/measuring_system/measuring_system_controls.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/tr5120_ctrl.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "platform/clock.h"
#include "platform/safe_array.h"
#include "tests/controls/logger/logger_test_support.h"

namespace mv {

// A bus on a hand-moved clock with system 1 (port A: analog 0x21 at 1,
// multiplexer at 2, digital at 3; port B: analog 0x32 at 0) and system 2
// (analog at A1), TR5120Ctrl registered in a registry of the test's own.
class ModularBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(FileTime{133000000000000000});
    bus_ = std::make_shared<ModularBus>(clock_);
    publisher_ = std::make_shared<FakePublisher>();
    bus_->SetPublisher(publisher_);
    bus_->AddRack(1);
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 1}, {kModuleAnalog, 0x21, 1}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 2}, {kModuleMuxStrain, 0, 2}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 3}, {kModuleDigital, 0, 3}));
    ASSERT_EQ(S_OK, bus_->SetModule(1, {1, 0}, {kModuleAnalog, 0x32, 4}));
    bus_->AddRack(2);
    ASSERT_EQ(S_OK, bus_->SetModule(2, {0, 1}, {kModuleAnalog, 0x11, 1}));
    ASSERT_EQ(S_OK, RegisterMeasuringSystemControls(registry_, bus_));
  }

  // A new control, activated, its events into `log` when given.
  std::shared_ptr<ControlObject> Make(EventLog* log = nullptr) {
    std::shared_ptr<ControlObject> object;
    EXPECT_EQ(S_OK, registry_.Create(kTr5120ProgId, &object));
    if (log != nullptr && object != nullptr) {
      uint32_t cookie = 0;
      EXPECT_EQ(S_OK, object->Advise(log->sink, &cookie));
    }
    EXPECT_EQ(S_OK, Call(*object, tr5120::kActivated, {Variant(true)}).hr);
    return object;
  }
  // A control bound to system 1 through its system window.
  std::shared_ptr<ControlObject> Scanned(EventLog* log = nullptr, const std::string& used = "!") {
    auto object = Make(log);
    EXPECT_EQ(S_OK, Call(*object, tr5120::kShowPropertyPage, {Variant("Cor_1"), Variant(used)}).hr);
    return object;
  }

  static InvokeResult Call(ControlObject& object, DispId dispid, std::vector<Variant> values = {},
                           ArgumentList* out = nullptr) {
    ArgumentList args;
    for (Variant& v : values) args.push_back({std::move(v), true});
    InvokeResult r = object.Invoke(dispid, args);
    if (out != nullptr) *out = std::move(args);
    return r;
  }
  // A channel property at (p, a, c, m): read, or written with `value`.
  static InvokeResult At(ControlObject& object, DispId dispid, ChannelAt at,
                         std::vector<Variant> more = {}) {
    std::vector<Variant> values{Variant(at.port), Variant(at.address), Variant(at.channel),
                                Variant(at.mux)};
    for (Variant& v : more) values.push_back(std::move(v));
    return Call(object, dispid, std::move(values));
  }
  static std::vector<uint8_t> Bytes(const Variant& v) {
    const auto e = v.Array().Elements<uint8_t>();
    return {e.begin(), e.end()};
  }

  ManualClock clock_;
  std::shared_ptr<ModularBus> bus_;
  std::shared_ptr<FakePublisher> publisher_;
  ControlRegistry registry_;
};

}  // namespace mv

#endif  // MV_TESTS_CONTROLS_MEASURING_SYSTEM_MEASURING_SYSTEM_TEST_SUPPORT_H_
