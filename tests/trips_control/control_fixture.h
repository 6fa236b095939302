/*
 * Sets up a trips control whose surroundings are all under the test's hand. SetUp fills a fake
 * server with three channels, Make builds the control on it and hooks up counters for its
 * notifications, and Trip then sends events the way the server would. Tests keep sharing the
 * server's state with the control, so they can change it before or after Make.
 */
#ifndef MV_TESTS_TRIPS_CONTROL_CONTROL_FIXTURE_H_
#define MV_TESTS_TRIPS_CONTROL_CONTROL_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/trips_control/fake_trips_server.h"
#include "trips_control/vx_trips.h"

namespace mv {

// Records the programs a control starts.
class RecordingLauncher final : public ProgramLauncher {
 public:
  struct Launch_ {
    std::string program;
    std::vector<std::string> args;
  };
  bool Launch(const std::string& program, const std::vector<std::string>& args,
              std::string* error) override {
    // Recorded before the outcome is decided, so failed starts are listed as well.
    launches.push_back({program, args});
    if (!succeed) *error = "cannot start " + program;
    return succeed;
  }
  std::vector<Launch_> launches;
  bool succeed = true;
};

// A control on a fake server with a manual clock and a recording launcher;
// counts the events it raises.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_shared<FakeTripsServerState>();
    server_->Add(kA, "Force 1", "N", 3);
    server_->Add(kB, "Strain", "m/m", 40);
    server_->Add(kC, "Temp", "C", 0);
  }

  // `language_id` is the host's interface language.
  VX_Trips& Make(int32_t language_id = 9) {
    VxTripsEnvironment env;
    env.language_id = language_id;
    // The environment takes plain pointers to the clock and the launcher; both are declared before
    // `control_` and so are destroyed after it.
    env.clock = &clock_;
    env.launcher = &launcher_;
    env.data_dir = data_dir_;
    EXPECT_EQ(S_OK, VX_Trips::Create(std::make_unique<FakeTripsServer>(server_), env, &control_));
    // Set only once Create has returned, so the counters leave out anything that happens during
    // creation.
    control_->SetNotifications(
        {.change_name = [this] { ++change_name_; },
         .config_change = [this] { ++config_change_; },
         .property_changed = [this](std::string_view p) { changed_.emplace_back(p); }});
    // Refers to the object `control_` owns, so it is valid only until `control_` is reset or given
    // another control.
    return *control_;
  }

  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    // Positions count from 1 up to and including ChannelCount().
    for (int32_t p = 1; p <= control_->ChannelCount(); ++p) {
      int32_t id = 0;
      EXPECT_EQ(S_OK, control_->ChannelID(p, &id));
      ids.push_back(id);
    }
    return ids;
  }

  // One trip event through the server's event interface.
  void Trip(int32_t id, int16_t number, bool active, int64_t time, double value = 1.0) {
    // Arrays of one element, as the event takes parallel arrays with a count. They live only for
    // the duration of the call.
    const int32_t ids[] = {id};
    const int16_t numbers[] = {number};
    const bool activations[] = {active};
    const int64_t times[] = {time};
    const double values[] = {value};
    server_->events->OnNewTrips(1, ids, numbers, activations, times, values);
  }

  static constexpr int32_t kA = 0x09000001;
  static constexpr int32_t kB = 0x09000002;
  static constexpr int32_t kC = 0x09000003;
  static constexpr int32_t kD = 0x09000004;

  // Shared with the FakeTripsServer that Make hands to the control, so a change made here is seen
  // by the control's server too.
  std::shared_ptr<FakeTripsServerState> server_;
  ManualClock clock_;
  RecordingLauncher launcher_;
  std::string data_dir_;
  std::unique_ptr<VX_Trips> control_;
  int change_name_ = 0;
  int config_change_ = 0;
  std::vector<std::string> changed_;
};

}  // namespace mv

#endif  // MV_TESTS_TRIPS_CONTROL_CONTROL_FIXTURE_H_
