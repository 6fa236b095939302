/*
 * Drives a trips control from both ends: one helper publishes data as a source, and the fixture
 * builds the control that watches it. A test opens the source first, because channel ids are
 * offsets from a base that the server hands out at registration. It then publishes through
 * late-bound calls and makes the control, which gets the executor of the fixture's task queue, so
 * the test has to drain that queue to see events. Teardown lets go of the control before the
 * source.
 */
#ifndef MV_TESTS_TRIPS_CONTROL_E2E_VALDOCK_FIXTURE_H_
#define MV_TESTS_TRIPS_CONTROL_E2E_VALDOCK_FIXTURE_H_

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/task_queue.h"
#include "trips_control/limtrak_classes.h"
#include "trips_control/vx_trips.h"

// Process tests of the trips control: a real valdock started on demand in a
// private suite home, and a source object of the test that publishes
// channels, trip definitions and trip events. Every wait has a deadline.
namespace mv {

// The flag marks a by-reference argument. In the calls below scalars go through In and arrays
// through Ref.
inline Argument In(Variant v) { return {std::move(v), false}; }
inline Argument Ref(Variant v) { return {std::move(v), true}; }

// A DataShare object of the test that publishes as a source.
class Source {
 public:
  // Has to succeed before any publishing call, since those use object_ without a check. A failed
  // ASSERT leaves only the helper it stands in, not the test that called it.
  void Open() {
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &object_, &error)) << error;
    ArgumentList args{In(Variant("TripsTest|TRP"))};
    const InvokeResult r = object_->Invoke(kDispRegisterSource, args);
    ASSERT_EQ(S_OK, r.hr);
    base_ = r.value.I4();
  }
  // With a base of 1000, Id(2) is 1002. Before Open the base is 0.
  int32_t Id(int n) const { return base_ + n; }
  void AddChannel(int32_t id, const char* name, const char* units, int16_t exponent) {
    ArgumentList args{In(Variant(id)), In(Variant(name)), In(Variant("")), In(Variant(units)),
                      In(Variant(exponent))};
    ASSERT_EQ(S_OK, object_->Invoke(kDispAddChannel, args).hr);
  }
  // The vectors run in parallel: entry t of each describes trip t. The count comes from types, so
  // names and levels need the same length. The last array is filled with one 0.0 per trip.
  void SetTrips(int32_t id, const std::vector<int16_t>& types, const std::vector<Bstr>& names,
                const std::vector<Variant>& levels) {
    const auto n = static_cast<int16_t>(types.size());
    ArgumentList args{In(Variant(id)), In(Variant(n)),
                      Ref(Variant(SafeArray::FromVector(VT_I2, types))),
                      Ref(Variant(SafeArray::FromVector(VT_BSTR, names))),
                      Ref(Variant(SafeArray::FromVector(VT_VARIANT, levels))),
                      Ref(Variant(SafeArray::FromVector(VT_VARIANT, std::vector<Variant>(
                                                                        types.size(), Variant(0.0)))))};
    ASSERT_EQ(S_OK, object_->Invoke(kDispSetTripInformation, args).hr);
  }
  // Sends a batch of one: the count 1 and five arrays of one element each. The trip number is
  // zero-based, so 0 shows as #1 in the log. VT_BOOL elements are 16 bits wide, hence int16_t, and
  // VT_CY carries the 64-bit time unchanged.
  void Trip(int32_t id, int16_t number, bool active, int64_t time, double value) {
    ArgumentList args{In(Variant(int32_t{1})),
                      Ref(Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{id}))),
                      Ref(Variant(SafeArray::FromVector(VT_I2, std::vector<int16_t>{number}))),
                      Ref(Variant(SafeArray::FromVector(
                          VT_BOOL, std::vector<int16_t>{active ? VARIANT_TRUE : VARIANT_FALSE}))),
                      Ref(Variant(SafeArray::FromVector(VT_CY, std::vector<int64_t>{time}))),
                      Ref(Variant(SafeArray::FromVector(VT_VARIANT,
                                                        std::vector<Variant>{Variant(value)})))};
    ASSERT_EQ(S_OK, object_->Invoke(kDispNewTrips, args).hr);
  }
  void Value(int32_t id, double value) {
    ArgumentList args{In(Variant(id)), In(Variant(value))};
    ASSERT_EQ(S_OK, object_->Invoke(kDispAddValue, args).hr);
  }
  // Does nothing when Open never ran or Close ran before, so TearDown can call it for every test.
  void Close() {
    if (object_) object_->Release();
    object_.reset();
  }

 private:
  std::shared_ptr<RemoteObject> object_;
  int32_t base_ = 0;
};

class TripsValdock : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
  }
  void TearDown() override {
    // Dropped while the task queue and the suite home it was given still exist.
    control_.reset();
    source_.Close();
  }

  // Created by its ProgID, as a host does.
  VX_Trips& MakeControl() {
    VxTripsEnvironment env;
    env.data_dir = home_;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(S_OK, CreateLimtrakControl("Limtrak.VX_Trips", tasks_.Executor(), env, &control_,
                                         &error))
        << error;
    return *control_;
  }

  // Declaration order matters: home_ is initialised from suite_home_, and members are destroyed in
  // reverse, so the home outlives the queue, the source and the control.
  ScopedSuiteHome suite_home_{"tv"};
  const std::string home_ = suite_home_.path();
  TaskQueue tasks_;
  Source source_;
  std::unique_ptr<VX_Trips> control_;
};

// A fixed moment, 1.7 billion seconds after the Unix epoch in file-time ticks, so that event times
// do not depend on the clock. Adding n * kTicksPerSecond gives an event n seconds later.
inline constexpr int64_t kT0 =
    static_cast<int64_t>(kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond);

}  // namespace mv

#endif  // MV_TESTS_TRIPS_CONTROL_E2E_VALDOCK_FIXTURE_H_
