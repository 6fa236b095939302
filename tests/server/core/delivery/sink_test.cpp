// Sink registration and the delivery thread.

#include "server/core/delivery/sink.h"

#include <gtest/gtest.h>

#include <memory>

#include "server/core/exe_module.h"
#include "tests/server/core/event_recorder.h"
#include "tests/server/core/test_settings_store.h"

namespace mv {
namespace {

using testing_support::EventRecorder;

constexpr ChannelID kA = MakeChannelId(1, 1, 1);

// Each test builds its own CSink on the stack, so the sink is destroyed before the module it was
// built on. module_ takes clock_ and store_ in its constructor, so both must stay declared ahead
// of it.
class SinkTest : public ::testing::Test {
 protected:
  ManualClock clock_;
  testing_support::TestSettingsStore store_;
  CExeModule module_{clock_, store_.store, nullptr};
  std::shared_ptr<EventRecorder> events_ = std::make_shared<EventRecorder>();
};

// A refused unregister reports E_ACCESSDENIED. A negative channel count fails, while a count of
// zero is accepted even though this sink was never registered.
TEST_F(SinkTest, UnregisterWithoutRegistrationIsRefused) {
  CSink sink(module_);
  EXPECT_EQ(sink.UnregisterSink(), E_ACCESSDENIED);
  EXPECT_EQ(sink.RegisterSinkChannels(-1, {}), E_FAIL);
  EXPECT_EQ(sink.RegisterSinkChannels(0, {}), S_OK);
}

// A second registration replaces the mask instead of adding to it: after dsskStatus is set, the
// module finds no sink that wants channel changes.
TEST_F(SinkTest, RegisteringAgainChangesMaskAndReregisteringRestartsDelivery) {
  CSink sink(module_);
  sink.Advise(events_);
  ASSERT_EQ(sink.RegisterSinkType(dsskChannelChanges, 0), S_OK);
  // The interval of 0 passed above reads back as 1.
  EXPECT_EQ(sink.min_interval(), 1u);
  ASSERT_EQ(sink.RegisterSinkTypeDN(dsskStatus, 5), S_OK);
  EXPECT_EQ(sink.mask(), dsskStatus);
  EXPECT_FALSE(module_.AnySinkWants(dsskChannelChanges, false));

  ASSERT_EQ(sink.UnregisterSink(), S_OK);
  EXPECT_FALSE(module_.AnySinkWants(dsskStatus, false));
  // No second Advise is needed: the handler attached before the first registration gets the status
  // event below.
  ASSERT_EQ(sink.RegisterSink(), S_OK);
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  EXPECT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 1; }));
}

// The handler's E_FAIL must neither detach it nor keep the event from the other handler, so both
// recorders have to reach two events.
TEST_F(SinkTest, FailingHandlerStillReceivesLaterEvents) {
  CSink sink(module_);
  events_->set_result(E_FAIL);
  auto second = std::make_shared<EventRecorder>();
  sink.Advise(events_);
  sink.Advise(second);
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus, 1), S_OK);
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  module_.PostLogStatus(kLogArchivingEnabled, -1, -1);
  EXPECT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 2; }));
  EXPECT_TRUE(second->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 2; }));
}

TEST_F(SinkTest, EventsFollowTheMaskAtDeliveryTime) {
  CSink sink(module_);
  sink.Advise(events_);
  // Must be set before the first post, or the handler could return before the test has queued
  // anything behind it.
  events_->BlockOnLogStatus();
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus | dsskChannelChanges, 1), S_OK);
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  ASSERT_TRUE(events_->WaitBlocked());
  module_.SetChannelDescription(kA, "x");  // queued as a channel change
  // The mask narrows while the channel change is still queued, so a filter applied only at posting
  // would let it through. The second status gives the wait below something to end on.
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus, 1), S_OK);
  module_.PostLogStatus(kLogArchivingEnabled, -1, -1);
  events_->Release();
  ASSERT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 2; }));
  EXPECT_TRUE(events_->changes().empty());
}

// The handler is still held when UnregisterSink is called, so waiting for it without a limit would
// deadlock: only this thread calls Release, and it does so afterwards.
TEST_F(SinkTest, UnregisterDoesNotHangOnAStuckHandler) {
  CSink sink(module_);
  sink.Advise(events_);
  events_->BlockOnLogStatus();
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus, 1), S_OK);
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  module_.PostLogStatus(kLogArchivingEnabled, -1, -1);
  ASSERT_TRUE(events_->WaitBlocked());
  EXPECT_EQ(sink.UnregisterSink(), S_OK);  // gives up after a bounded wait
  EXPECT_FALSE(sink.registered());
  events_->Release();
  ASSERT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 1; }));
}

TEST_F(SinkTest, BatchWithoutEndMarkerDoesNotStallDelivery) {
  CSink sink(module_);
  sink.Advise(events_);
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus | dsskValues, 1), S_OK);
  {
    // PostToSink is called under the module's global lock here and in the next test. The scope
    // ends the lock before the module's own PostLogStatus is called.
    MutexLock lock(module_.global_lock());
    sink.PostToSink(ItemKind::kBatchBegins, {}, /*high=*/true);
  }
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  EXPECT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.log_status().size() == 1; }));
}

// The markers of the next batch overtake values of the last one still
// queued: those are delivered at once, as one event of their own, while the
// next batch's values wait for its end.
TEST_F(SinkTest, ValuesOfACompleteBatchAreNotHeldBackByTheNextBatch) {
  CSink sink(module_);
  sink.Advise(events_);
  // Holding delivery in the first status event lets all the markers and values below queue up
  // before any of them is taken.
  events_->BlockOnLogStatus();
  ASSERT_EQ(sink.RegisterSinkType(dsskStatus | dsskValues, 1), S_OK);
  module_.PostLogStatus(kLogArchivingDisabled, -1, -1);
  ASSERT_TRUE(events_->WaitBlocked());
  // Takes no lock itself, so callers must hold global_lock(). The value is the same each time; the
  // time tells the records apart.
  auto post_values = [&](FileTime time) {
    ChannelValuesItem item;
    item.run.id = kA;
    item.run.records.push_back(ValueRecord{1.0f, time, kQualityGood});
    sink.PostToSink(ItemKind::kChannelValues, EncodeChannelValues(item), /*high=*/false);
  };
  {
    // Markers go in as high and values as not high, so on release begin, end, begin come ahead of
    // values 1, 2 and 3. Values 1 and 2 belong to the closed batch; 3 belongs to the open one.
    MutexLock lock(module_.global_lock());
    sink.PostToSink(ItemKind::kBatchBegins, {}, /*high=*/true);
    post_values(1);
    post_values(2);
    sink.PostToSink(ItemKind::kBatchEnds, {}, /*high=*/true);
    sink.PostToSink(ItemKind::kBatchBegins, {}, /*high=*/true);
    post_values(3);
  }
  events_->Release();
  // Waits for at least two, not exactly two, so that a wrongly delivered third value ends the wait
  // and fails the comparison below instead of running into the timeout.
  ASSERT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.values().size() >= 2; }));
  EXPECT_EQ(events_->value_events(), std::vector<size_t>{2});
  {
    MutexLock lock(module_.global_lock());
    post_values(4);
    sink.PostToSink(ItemKind::kBatchEnds, {}, /*high=*/true);
  }
  // Value 3 has waited for this end marker and comes together with value 4, which makes the second
  // event of two values.
  ASSERT_TRUE(events_->WaitUntil([](const EventRecorder& r) { return r.values().size() == 4; }));
  EXPECT_EQ(events_->value_events(), (std::vector<size_t>{2, 2}));
  EXPECT_EQ(events_->values().back().record.time, 4u);
}

}  // namespace
}  // namespace mv
