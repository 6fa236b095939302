// Events of a DataShare sink reach the client's handler on the delivery
// thread, in the forms the event interface declares; and a fault inside a
// method becomes RPC_E_SERVERFAULT without harm to later calls.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "interfaces/data_share_events.h"
#include "platform/byte_io.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

constexpr ChannelID kOwn = 0x09000001;

// A client's event handler that records every event.
class RecordingSink : public EventSink {
 public:
  // The arguments are copied into the record, so it stays as it was received even when the raiser
  // builds its next event in the same list.
  struct Event {
    DispId dispid;
    ArgumentList args;
    std::thread::id thread;
  };

  // Runs on the delivery thread while the test thread may be waiting or reading, hence the lock
  // around the shared list.
  HRESULT Invoke(DispId dispid, const ArgumentList& args) override {
    std::lock_guard lock(mutex_);
    events_.push_back({dispid, args, std::this_thread::get_id()});
    changed_.notify_all();
    return S_OK;
  }
  // As the remote sink does: the list goes back to the raiser, which may
  // build its next event in it.
  void PostKeeping(DispId dispid, ArgumentList* args, EventDone done) override {
    // The copy is made before done runs. Afterwards the raiser may overwrite the list, so nothing
    // may read args from then on.
    const HRESULT hr = Invoke(dispid, *args);
    if (done) done(hr);
  }

  // Waits (up to 10 s) until `done(events)` holds; returns whether it did.
  template <typename Pred>
  bool WaitFor(Pred done) {
    // The condition is checked before the first wait, so events that arrived earlier count as
    // well. It runs with the mutex held and must not call Of, which would lock the same mutex
    // again.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return done(events_); });
  }

  // Returns copies, so a test can examine them without the lock while further events arrive.
  std::vector<Event> Of(DispId dispid) {
    std::lock_guard lock(mutex_);
    std::vector<Event> out;
    for (const Event& e : events_) {
      if (e.dispid == dispid) out.push_back(e);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// Adds up the first argument, the number of values in an event. The sum is needed because values
// added in one call may arrive in several events: 1 and then 2 make 3, just like a single event of
// 3.
int32_t CountValues(const std::vector<RecordingSink::Event>& events, DispId dispid) {
  int32_t n = 0;
  for (const auto& e : events) {
    if (e.dispid == dispid) n += e.args[0].value.I4();
  }
  return n;
}

// Two objects on one module: source_ owns the channel and supplies values, watcher_ receives the
// events through the recording handler.
class DataShareSinkTest : public DataShareTest {
 protected:
  void SetUp() override {
    DataShareTest::SetUp();
    source_ = NewObject();
    watcher_ = NewObject();
    MakeSource(*source_);
    AddChannel(*source_, kOwn, "Force");
    uint32_t cookie = 0;
    // This only connects the handler. Which events it gets is chosen in each test by registering a
    // sink type.
    ASSERT_EQ(S_OK, watcher_->Advise(events_, &cookie));
  }
  // Both objects are released while the module they point to still exists.
  void TearDown() override {
    watcher_.reset();
    source_.reset();
  }

  void AddThreeValues() { AddValues({1, 2, 3}, kT0); }
  // Values of the own channel, one tick apart from `first`.
  void AddValues(const std::vector<double>& values, FileTime first) {
    std::vector<int64_t> times;
    // For first = kT0 and three values the times are kT0, kT0 + 1 and kT0 + 2.
    for (size_t i = 0; i < values.size(); ++i) times.push_back(static_cast<int64_t>(first + i));
    ArgumentList args{In(Variant(static_cast<int32_t>(values.size()))), In(Variant(int32_t(kOwn))),
                      Ref(Doubles(values)), Ref(Times(times)),
                      Ref(Qualities(std::vector<uint8_t>(values.size(), 192)))};
    ASSERT_EQ(S_OK, Call(*source_, kDispAddValuesSingleChannel, &args).hr);
  }

  // Shared ownership lets the handler stay valid for the connection as well as for the test that
  // reads it.
  std::shared_ptr<RecordingSink> events_ = std::make_shared<RecordingSink>();
  std::unique_ptr<CDataShare> source_;
  std::unique_ptr<CDataShare> watcher_;
};

TEST_F(DataShareSinkTest, CurrencySinkReceivesNewMeasValuesWithArraysByReference) {
  // The type of the second argument goes with the method: a currency here, a 64-bit integer in the
  // DN form. The time form of the events follows from the method used.
  ASSERT_EQ(S_OK, Call(*watcher_, kDispRegisterSinkType,
                       {In(Variant(int32_t{dsskValues})), In(Variant::Currency(0))})
                      .hr);
  AddThreeValues();
  ASSERT_TRUE(events_->WaitFor([](const auto& e) { return CountValues(e, kEventNewMeasValues) == 3; }));
  const auto got = events_->Of(kEventNewMeasValues);
  const ArgumentList& a = got.front().args;
  ASSERT_EQ(5u, a.size());
  // Events are delivered on a thread of their own, not within the call that added the values.
  EXPECT_NE(std::this_thread::get_id(), got.front().thread);
  EXPECT_TRUE(a[1].by_ref && a[2].by_ref && a[3].by_ref && a[4].by_ref);
  // The contents can be compared as a whole only if all three values came in one event; a split
  // delivery is also correct.
  if (got.size() == 1) {
    EXPECT_EQ(Ids({int32_t(kOwn), int32_t(kOwn), int32_t(kOwn)}), a[1].value);
    EXPECT_EQ(Doubles({1, 2, 3}), a[2].value);
    EXPECT_EQ(Times({int64_t(kT0), int64_t(kT0 + 1), int64_t(kT0 + 2)}), a[3].value);
  }
  // A sink gets one form of the event, never both for the same values.
  EXPECT_TRUE(events_->Of(kEventNewMeasValuesDN).empty());
}

TEST_F(DataShareSinkTest, SinkWithoutCurrencyTimesGetsEightBytesPerTimeByValue) {
  ASSERT_EQ(S_OK, Call(*watcher_, kDispRegisterSinkTypeDN,
                       {In(Variant(int32_t{dsskValues})), In(Variant(int64_t{0}))})
                      .hr);
  AddThreeValues();
  ASSERT_TRUE(
      events_->WaitFor([](const auto& e) { return CountValues(e, kEventNewMeasValuesDN) == 3; }));
  const auto got = events_->Of(kEventNewMeasValuesDN);
  const ArgumentList& a = got.front().args;
  EXPECT_FALSE(a[3].by_ref);
  const SafeArray& times = a[3].value.Array();
  EXPECT_EQ(VT_UI1, times.ElementType());
  // Three values in one event make 24 bytes.
  ASSERT_EQ(8u * static_cast<uint32_t>(a[0].value.I4()), times.ElementCount());
  FileTime first = 0;
  // The lowest byte comes first in the array, so the loop starts at byte 7 and shifts each lower
  // byte in behind it. Bytes 05 01 followed by six zeros would give 0x0105.
  for (int b = 7; b >= 0; --b) first = (first << 8) | times.Elements<uint8_t>()[b];
  EXPECT_EQ(kT0, first);
}

// Each value event is built in the arrays of the one before: it still
// carries exactly its own entries, also when it is shorter or the time form
// changed in between.
TEST_F(DataShareSinkTest, EachValueEventCarriesItsOwnEntriesInTheArraysOfTheOneBefore) {
  ASSERT_EQ(S_OK, Call(*watcher_, kDispRegisterSinkType,
                       {In(Variant(int32_t{dsskValues})), In(Variant::Currency(0))})
                      .hr);
  AddValues({1, 2, 3}, kT0);
  // Waiting here keeps the two batches apart: the first event has been recorded before the values
  // of the second exist.
  ASSERT_TRUE(events_->WaitFor([](const auto& e) { return CountValues(e, kEventNewMeasValues) == 3; }));
  AddValues({4, 5}, kT0 + 3);
  // The sum runs over all events so far: 3 from the first batch and 2 from the second.
  ASSERT_TRUE(events_->WaitFor([](const auto& e) { return CountValues(e, kEventNewMeasValues) == 5; }));
  const auto currency = events_->Of(kEventNewMeasValues);
  const ArgumentList& b = currency.back().args;
  EXPECT_EQ(Variant(int32_t{2}), b[0].value);
  EXPECT_EQ(Ids({int32_t(kOwn), int32_t(kOwn)}), b[1].value);
  EXPECT_EQ(Doubles({4, 5}), b[2].value);
  EXPECT_EQ(Times({int64_t(kT0 + 3), int64_t(kT0 + 4)}), b[3].value);
  // A third element left over from the longer event before would make this 3.
  EXPECT_EQ(2u, b[4].value.Array().ElementCount());

  // Registers the same object again in the other time form, so the time argument changes from a
  // currency array to bytes between two events.
  ASSERT_EQ(S_OK, Call(*watcher_, kDispRegisterSinkTypeDN,
                       {In(Variant(int32_t{dsskValues})), In(Variant(int64_t{0}))})
                      .hr);
  AddValues({6, 7}, kT0 + 5);
  ASSERT_TRUE(
      events_->WaitFor([](const auto& e) { return CountValues(e, kEventNewMeasValuesDN) == 2; }));
  const auto dn = events_->Of(kEventNewMeasValuesDN);
  const ArgumentList& c = dn.back().args;
  EXPECT_EQ(Ids({int32_t(kOwn), int32_t(kOwn)}), c[1].value);
  EXPECT_EQ(Doubles({6, 7}), c[2].value);
  EXPECT_FALSE(c[3].by_ref);
  // Two times of 8 bytes each, the second at offset 8. Qualities serves below only as a builder of
  // a byte array.
  std::vector<uint8_t> dn_times(16);
  PutU64(dn_times.data(), kT0 + 5);
  PutU64(dn_times.data() + 8, kT0 + 6);
  EXPECT_EQ(Qualities(dn_times), c[3].value);
}

TEST_F(DataShareSinkTest, ArchiveRequestIsAnsweredOnlyToASinkOfArchiveAnswers) {
  // Puts two values with times before kT0 into the channel's history.
  ArgumentList inject{In(Variant(int32_t{2})), In(Variant(int32_t(kOwn))), Ref(Doubles({4, 5})),
                      Ref(Times({int64_t(kT0 - 20), int64_t(kT0 - 10)})),
                      Ref(Qualities({192, 192}))};
  ASSERT_EQ(S_OK, Call(*source_, kDispInjectValues, &inject).hr);
  // A call with count 0 and empty arrays finishes the injection, and its answer is true.
  ArgumentList finish{In(Variant(int32_t{0})), In(Variant(int32_t(kOwn))), Ref(Doubles({})),
                      Ref(Times({})), Ref(Qualities({}))};
  ASSERT_EQ(Variant(true), Call(*source_, kDispInjectValues, &finish).value);

  // The start time lies before both injected values, at kT0 - 20 and kT0 - 10. The list is
  // constant and passed by value, so the same request can be made twice.
  const ArgumentList request{In(Variant(int32_t(kOwn))), In(Variant(int32_t{10})),
                             In(Variant::Currency(int64_t(kT0 - 100)))};
  // Not a sink of archive answers: nothing would ever arrive, so false.
  EXPECT_EQ(Variant(false), Call(*watcher_, kDispRequestArchiveTimeSpan, request).value);

  ASSERT_EQ(S_OK, Call(*watcher_, kDispRegisterSinkType,
                       {In(Variant(int32_t{dsskArchiveRequests})), In(Variant::Currency(0))})
                      .hr);
  // The identical request now succeeds; the registration is all that changed.
  EXPECT_EQ(Variant(true), Call(*watcher_, kDispRequestArchiveTimeSpan, request).value);
  // The check for an empty list must come first, since back() needs an element.
  ASSERT_TRUE(events_->WaitFor(
      [](const auto& e) { return !e.empty() && e.back().dispid == kEventRequestedArchiveValues; }));
  const auto got = events_->Of(kEventRequestedArchiveValues);
  const ArgumentList& a = got.front().args;
  EXPECT_EQ(Variant(int32_t{2}), a[0].value);
  EXPECT_EQ(Variant(int32_t(kOwn)), a[1].value);
  // The values went in as doubles and come back as Variants holding 32-bit floats.
  EXPECT_EQ(ArrayOf(VT_VARIANT, std::vector<Variant>{Variant(4.0f), Variant(5.0f)}), a[2].value);
}

// A virtual-channel server that fails once while a channel is defined.
class FailingVChannels final : public VChannelPort {
 public:
  void Start() override {}
  void RequestStop() override {}
  void Stop() override {}
  void OnNewValues(std::span<const ChannelRun>) override {}
  // The flag is cleared before the throw, so only the first notification fails and later ones
  // pass.
  void OnChannelChanged(ChannelID) override {
    if (fail_) {
      fail_ = false;
      throw std::runtime_error("calculation fault");
    }
  }
  bool IsRosetteChannel(ChannelID) const override { return false; }
  uint32_t SourceId() const override { return 0; }
  int VirtualChannelCount() const override { return 0; }

  bool fail_ = true;
};

class DataShareFaultTest : public DataShareTest {
 protected:
  // SetUp asks for the port when the whole test object has been constructed, so failing_ already
  // exists.
  VChannelPort* vchannels() override { return &failing_; }
  FailingVChannels failing_;
};

// The exception starts in the virtual-channel port, passes through the module and must end in
// Invoke as an error result instead of reaching the caller.
TEST_F(DataShareFaultTest, FaultInsideAMethodIsReportedAndTheNextCallWorks) {
  auto object = NewObject();
  MakeSource(*object);
  ArgumentList args{In(Variant(int32_t(kOwn))), In(Variant("Force"))};
  const InvokeResult r = Call(*object, kDispAddChannel, &args);
  EXPECT_EQ(RPC_E_SERVERFAULT, r.hr);
  // The text of the exception is kept in the report.
  EXPECT_NE(std::string::npos, r.error_text.find("calculation fault")) << r.error_text;
  // The report names the call by the method's row (AddChannel shares its body's text).
  EXPECT_NE(std::string::npos, r.error_text.find("AddChannelWithFormat(@ ")) << r.error_text;
  ArgumentList again{In(Variant(int32_t(kOwn + 1))), In(Variant("Torque"))};
  EXPECT_EQ(S_OK, Call(*object, kDispAddChannel, &again).hr);
  // Both channels count: the fault struck after the first one had been stored, and the error does
  // not take that back.
  EXPECT_EQ(Variant(int32_t{2}), Call(*object, kDispChannelCount).value);
}

}  // namespace
}  // namespace mv
