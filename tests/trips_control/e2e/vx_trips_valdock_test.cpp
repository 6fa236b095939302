// The trips control against a real valdock: the server is started on
// demand in a private suite home, a source object of the test publishes
// channels, trip definitions and trip events, and the control's events are
// drained on the test's thread as a window host would run them on its UI
// thread. Every wait has a deadline.
#include <signal.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/server/e2e/client_process.h"
#include "trips_control/limtrak_classes.h"
#include "trips_control/remote_trips_server.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

// Tasks posted by the control's server connection, run when the test drains.
class TaskQueue {
 public:
  EventExecutor Executor() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      posted_.notify_all();
    };
  }
  // Runs posted tasks until `done` holds; false when the deadline passed.
  bool DrainUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kE2eDeadline;
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

Argument In(Variant v) { return {std::move(v), false}; }
Argument Ref(Variant v) { return {std::move(v), true}; }

// A DataShare object of the test that publishes as a source.
class Source {
 public:
  void Open() {
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &object_, &error)) << error;
    ArgumentList args{In(Variant("TripsTest|TRP"))};
    const InvokeResult r = object_->Invoke(kDispRegisterSource, args);
    ASSERT_EQ(S_OK, r.hr);
    base_ = r.value.I4();
  }
  int32_t Id(int n) const { return base_ + n; }
  void AddChannel(int32_t id, const char* name, const char* units, int16_t exponent) {
    ArgumentList args{In(Variant(id)), In(Variant(name)), In(Variant("")), In(Variant(units)),
                      In(Variant(exponent))};
    ASSERT_EQ(S_OK, object_->Invoke(kDispAddChannel, args).hr);
  }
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
  void SetUp() override {
    // The server's socket lives under the home: keep its path short.
    char name[] = "/tmp/tvXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    home_ = name;
    ASSERT_LT(home_.size() + 60, sizeof(sockaddr_un{}.sun_path)) << home_;
    ::setenv("MARVELT_HOME", home_.c_str(), 1);
    ASSERT_EQ(0, RunProgram({MV_VALDOCK_PATH, "-RegServer"}));
  }
  void TearDown() override {
    control_.reset();
    source_.Close();
    for (pid_t pid : ServerProcesses(MV_VALDOCK_PATH, home_)) {
      ::kill(pid, SIGKILL);
      WaitForProcessEnd(pid, kE2eDeadline);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  // Created by its ProgID, as a host does.
  VX_Trips& MakeControl() {
    VxTripsEnvironment env;
    env.data_dir = home_;
    std::string error;
    EXPECT_EQ(S_OK, CreateLimtrakControl("Limtrak.VX_Trips", tasks_.Executor(), env, &control_,
                                         &error))
        << error;
    return *control_;
  }

  std::string home_;
  TaskQueue tasks_;
  Source source_;
  std::unique_ptr<VX_Trips> control_;
};

constexpr int64_t kT0 = static_cast<int64_t>(kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond);

TEST_F(TripsValdock, ListsServerChannelsAndFollowsTripEvents) {
  source_.Open();
  const int32_t force = source_.Id(1);
  const int32_t strain = source_.Id(2);
  source_.AddChannel(force, "Force 1", "N", 3);
  source_.AddChannel(strain, "Strain", "m/m", 40);
  source_.SetTrips(force, {1, 2}, {Bstr("Overload"), Bstr("Low")},
                   {Variant(12000.0), Variant(10.0)});

  VX_Trips& c = MakeControl();
  ASSERT_EQ(2, c.ChannelCount());
  int32_t id = 0;
  ASSERT_EQ(S_OK, c.ChannelID(1, &id));
  EXPECT_EQ(force, id);
  EXPECT_EQ(kAutoExponent, c.Channels().Find(strain)->PreferredExponent);
  EXPECT_EQ(1, c.Channels().Find(force)->Typ[0]);
  EXPECT_EQ("Low", c.Channels().Find(force)->Name[1]);
  c.SetLogActive(true);

  // Two raises, the second older than the first, then a lower. Each waits
  // for the one before, since the server merges queued trip batches.
  source_.Trip(force, 0, true, kT0 + 20 * kTicksPerSecond, 12500);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 1; }));
  source_.Trip(force, 1, true, kT0 + 10 * kTicksPerSecond, 9);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 2; }));
  source_.Trip(force, 0, false, kT0 + 30 * kTicksPerSecond, 11000);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 3; }));

  const clsTrip* record = c.Channels().Find(force);
  EXPECT_FALSE(record->TripActive[0]);
  EXPECT_TRUE(record->TripActive[1]);
  EXPECT_EQ(kT0 + 10 * kTicksPerSecond, c.History().Slot(1)->time) << "placed in time order";
  EXPECT_EQ(1, c.History().Slot(1)->trip_number());
  EXPECT_EQ(kT0 + 20 * kTicksPerSecond, c.History().Slot(2)->time);
  EXPECT_FALSE(c.History().Slot(3)->raise());

  // The log holds the events in arrival order, one CR LF line each.
  std::ifstream in(home_ + "/TripLog.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(c.MakeLogLine(2) + "\r\n" + c.MakeLogLine(1) + "\r\n" + c.MakeLogLine(3) + "\r\n",
            text.str());
  EXPECT_NE(std::string::npos,
            c.MakeLogLine(2).find(": Raise #1 'Overload' for 'Force 1'=+12.50 kN > +12.00 kN"));

  // Values and channels added later reach the control through its sink.
  source_.Value(force, 4321);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.Channels().Find(force)->Value == 4321; }));
  const int32_t late = source_.Id(3);
  source_.AddChannel(late, "Late", "V", 0);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.IsChannelKnown(late); }));
  ASSERT_EQ(S_OK, c.ChannelID(3, &id));
  EXPECT_EQ(late, id);
}

TEST_F(TripsValdock, UnknownClassNamesAreRefused) {
  std::unique_ptr<VX_Trips> control;
  std::string error;
  EXPECT_EQ(CO_E_CLASSSTRING,
            CreateLimtrakControl("Limtrak.Other", tasks_.Executor(), {}, &control, &error));
  EXPECT_EQ(nullptr, control);
  EXPECT_NE(std::string::npos, error.find("Limtrak.Other"));
}

}  // namespace
}  // namespace mv
