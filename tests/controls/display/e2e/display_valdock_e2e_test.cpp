// The display controls take their values from a real valdock through a sink
// of their own, while a source of the test publishes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "controls/display/graphics_model.h"
#include "controls/display/numerics_model.h"
#include "controls/display/remote_display_server.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/filetime.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/task_queue.h"

namespace mv {
namespace {

// Wraps a value as an argument passed by value, while Ref below marks it as passed by reference.
Argument In(Variant v) { return {std::move(v), false}; }
Argument Ref(Variant v) { return {std::move(v), true}; }

class DisplayValdockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    ASSERT_TRUE(home_.Register(MV_VALDOCK_PATH));
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &source_, &error)) << error;
    ArgumentList args{In(Variant("DisplayTest|DSP"))};
    const InvokeResult r = source_->Invoke(kDispRegisterSource, args);
    ASSERT_EQ(S_OK, r.hr);
    // Registration returns the base of the source's ids; the channels are numbered upward from it,
    // starting at base_ + 1.
    base_ = r.value.I4();
    for (int n = 1; n <= 2; ++n) {
      ArgumentList add{In(Variant(base_ + n)), In(Variant(n == 1 ? "Force" : "Strain")),
                       In(Variant("")), In(Variant(n == 1 ? "kN" : "um/m")),
                       In(Variant(int16_t{0}))};
      ASSERT_EQ(S_OK, source_->Invoke(kDispAddChannel, add).hr);
    }
  }
  // Also runs when SetUp stopped at a failed assertion, in which case source_ may still be empty.
  void TearDown() override {
    if (source_) source_->Release();
  }

  // One batch of values at 100 Hz for both channels.
  void Publish(int64_t start, int count) {
    // Four parallel arrays in which one index describes one value. The samples of channel 1 come
    // first, followed by those of channel 2.
    std::vector<int32_t> ids;
    std::vector<double> values;
    std::vector<int64_t> times;
    std::vector<uint8_t> qualities;
    for (int n = 1; n <= 2; ++n) {
      for (int k = 0; k < count; ++k) {
        ids.push_back(base_ + n);
        // Channel and sample can be read back from the value: sample 9 of channel 2 is 209.
        values.push_back(n * 100 + k);
        times.push_back(start + k * int64_t{kTicksPerMillisecond} * 10);
        qualities.push_back(0xC0);
      }
    }
    // Covers both channels, so a count of 10 sends 20 entries.
    const auto total = static_cast<int32_t>(ids.size());
    // The times travel as VT_CY, which in Automation is a 64-bit integer and so holds a file time
    // without loss.
    ArgumentList args{In(Variant(total)), Ref(Variant(SafeArray::FromVector(VT_I4, ids))),
                      Ref(Variant(SafeArray::FromVector(VT_R8, values))),
                      Ref(Variant(SafeArray::FromVector(VT_CY, times))),
                      Ref(Variant(SafeArray::FromVector(VT_UI1, qualities)))};
    ASSERT_EQ(S_OK, source_->Invoke(kDispAddValues, args).hr);
  }

  ScopedSuiteHome home_{"dsp"};
  TaskQueue tasks_;
  std::shared_ptr<RemoteObject> source_;
  int32_t base_ = 0;
};

TEST_F(DisplayValdockTest, AGraphAndATableObtainTheirChannelsValuesThemselves) {
  // Each model gets a factory of its own, while both put their work on the same task queue.
  GraphicsModel graph(RemoteDisplayServerFactory(tasks_.Executor()));
  NumericsModel table(RemoteDisplayServerFactory(tasks_.Executor()));
  ASSERT_TRUE(graph.AddGraphChannel(base_ + 1));
  ASSERT_TRUE(graph.AddGraphChannel(base_ + 2));
  ASSERT_TRUE(table.AddChannel(base_ + 2));
  ASSERT_TRUE(graph.connection().connected()) << graph.connection().last_error();
  // The models were given ids alone, so names and units must have come from valdock.
  EXPECT_EQ(graph.channels()[0].name, "Force");
  EXPECT_EQ(graph.channels()[1].units, "um/m");
  EXPECT_EQ(table.channels()[0].name, "Strain");

  // A fixed Unix time in seconds, converted to file time ticks by adding the offset between the
  // two epochs.
  const int64_t start = kUnixEpochFileTime + 1'750'000'000ll * kTicksPerSecond;
  Publish(start, 10);
  // Values arrive from another process, so the test drains the queue until both trends are full
  // and the table has a value.
  ASSERT_TRUE(tasks_.DrainUntil([&] {
    return graph.Trend(base_ + 1)->size() == 10 && graph.Trend(base_ + 2)->size() == 10 &&
           table.channels()[0].has_value;
  }));
  EXPECT_EQ(graph.Trend(base_ + 2)->newest().value, 209.0f);
  // The tenth sample is nine steps of 10 ms after the start.
  EXPECT_EQ(graph.Trend(base_ + 1)->newest().time, start + 9 * int64_t{kTicksPerMillisecond} * 10);

  // A channel taken out of the graph is no longer delivered to it; a table
  // whose sink is registered again for fast refresh keeps its channels.
  ASSERT_TRUE(graph.RemoveGraphChannel(base_ + 1));
  // Called after the table has already received values, so the next batch shows whether its
  // channel outlived the change.
  table.SetFastRefresh(true);
  // Starts one second later. The first batch ended 90 ms after start, so the table's time
  // condition cannot be met by old data.
  Publish(start + kTicksPerSecond, 10);
  ASSERT_TRUE(tasks_.DrainUntil([&] {
    // Ten old and ten new samples: the graph keeps its history for the channel that remains.
    return graph.Trend(base_ + 2)->size() == 20 &&
           table.channels()[0].time >= start + int64_t{kTicksPerSecond};
  }));
  // A removed channel has no trend, so the result is null and must not be dereferenced as above.
  EXPECT_EQ(graph.Trend(base_ + 1), nullptr);
}

}  // namespace
}  // namespace mv
