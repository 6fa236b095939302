// Values in and out of the DataShare methods: conversions, time forms and
// output arrays made to fit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/server/data_share_fixture.h"
#include "tests/testing/scoped_env.h"

namespace mv {
namespace {

constexpr ChannelID kOwn = 0x09000001;

// Each test starts with a registered source but no channel, so it can choose the names and data
// types itself.
class DataShareValuesTest : public DataShareTest {
 protected:
  void SetUp() override {
    DataShareTest::SetUp();
    object_ = NewObject();
    MakeSource(*object_);
  }
  // Releases the object before the module it points to.
  void TearDown() override { object_.reset(); }

  // The newest `n` ring items through GetChannelHistory (`dispid` picks the
  // form), with the output arrays passed as given.
  InvokeResult History(DispIdNumber dispid, int32_t n, ArgumentList* args) {
    // The channel and the count go in front, so the caller's outputs move up by two. After the
    // call args[1] is the count, args[2] the values, args[3] the times and args[4] the qualities.
    args->insert(args->begin(), {In(Variant(int32_t(kOwn))), Ref(Variant(n))});
    return Call(*object_, dispid, args);
  }

  std::unique_ptr<CDataShare> object_;
};

// The batch methods leave their by-reference arrays as they came, so the
// answer need not carry a batch back (a method that fills arrays says not),
// and run on the thread that read the call.
TEST_F(DataShareValuesTest, BatchCallsLeaveTheirArraysAndRunWhereRead) {
  AddChannel(*object_, kOwn, "Force");
  ArgumentList add{In(Variant(int32_t{2})), Ref(Ids({int32_t(kOwn), int32_t(kOwn)})),
                   Ref(Doubles({1, 2})), Ref(Times({int64_t(kT0), int64_t(kT0 + 10)})),
                   Ref(Qualities({192, 192}))};
  // Kept for comparison, because the call works on the list add itself.
  const ArgumentList sent = add;
  const InvokeResult added = Call(*object_, kDispAddValues, &add);
  ASSERT_EQ(S_OK, added.hr);
  EXPECT_TRUE(added.arguments_unchanged);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].value, add[i].value) << i;
  // They wait for no client, so they run where the call was read.
  EXPECT_TRUE(object_->RunsWhereRead(kDispAddValues));
  // The typed batch methods count as batch calls too.
  EXPECT_TRUE(object_->RunsWhereRead(kDispAddTyValuesSingleTimeAndQuality));
  EXPECT_FALSE(object_->RunsWhereRead(kDispRegisterSink));

  ArgumentList history{Ref(Variant()), Ref(Variant()), Ref(Variant())};
  const InvokeResult read = History(kDispGetChannelHistory, 2, &history);
  ASSERT_EQ(S_OK, read.hr);
  // The outputs were filled in, so the answer has to carry them back to the caller.
  EXPECT_FALSE(read.arguments_unchanged);
  EXPECT_EQ(Doubles({1, 2}), history[2].value);
}

// Every form of batch call stores each value with its own time and quality,
// or the one given for all; a call after a larger one on the same thread
// shows nothing of the values before.
TEST_F(DataShareValuesTest, EveryBatchFormStoresEachValueWithItsTimeAndQuality) {
  // A second channel of the same source, so no question of ownership arises.
  constexpr ChannelID kOther = kOwn + 1;
  AddChannel(*object_, kOwn, "Force");
  AddChannel(*object_, kOther, "Strain");
  // Milliseconds after kT0 in ticks of 100 ns, 10,000 to the millisecond: t(2) is kT0 + 20,000.
  const auto t = [](int64_t ms) { return int64_t(kT0) + ms * 10'000; };
  SafeArray signed_qualities = SafeArray::Vector(VT_I1, 2);
  signed_qualities.Elements<int8_t>()[0] = -64;  // 0xC0
  signed_qualities.Elements<int8_t>()[1] = 0x40;
  // An integer and a float in one array; they are stored as 7 and 2.5.
  SafeArray typed = SafeArray::Vector(VT_VARIANT, 2);
  typed.Elements<Variant>()[0] = Variant(int32_t{7});
  typed.Elements<Variant>()[1] = Variant(2.5f);
  // The expected lists hold the items a call adds to each channel, oldest first. An empty list
  // means the channel must gain nothing.
  struct Case {
    const char* name;
    DispIdNumber method;
    ArgumentList args;
    std::vector<HistoryItem> own;    // the newest items of each channel
    std::vector<HistoryItem> other;
  };
  // The cases run in this order on the same two channels, each with later times than the one
  // before, so the newest items are those of the case just run. The stored quality is the one sent
  // with bit 0x20 added: 192 is 0xC0 and becomes 0xE0, and 0x40 becomes 0x60.
  const Case cases[] = {
      {"every array",
       kDispAddValues,
       {In(Variant(int32_t{3})), Ref(Ids({int32_t(kOwn), int32_t(kOwn), int32_t(kOther)})),
        Ref(Doubles({1, 2, 3})), Ref(Times({t(1), t(2), t(1)})), Ref(Qualities({192, 0x40, 192}))},
       {{1, FileTime(t(1)), 0xE0}, {2, FileTime(t(2)), 0x60}},
       {{3, FileTime(t(1)), 0xE0}}},
      {"one channel, signed qualities",
       kDispAddValuesSingleChannel,
       {In(Variant(int32_t{2})), In(Variant(int32_t(kOwn))), Ref(Doubles({4, 5})),
        Ref(Times({t(3), t(4)})), Ref(Variant(signed_qualities))},
       {{4, FileTime(t(3)), 0xE0}, {5, FileTime(t(4)), 0x60}},
       {}},
      {"one time",
       kDispAddValuesSingleTime,
       {In(Variant(int32_t{3})), Ref(Ids({int32_t(kOwn), int32_t(kOwn), int32_t(kOther)})),
        Ref(Doubles({6, 6.5, 7})), In(Variant::Currency(t(5))), Ref(Qualities({0x40, 0x40, 192}))},
       {{6, FileTime(t(5)), 0x60}},  // a channel's first value of the one time
       {{7, FileTime(t(5)), 0xE0}}},
      {"one channel and quality",
       kDispAddValuesSingleChannelAndQuality,
       {In(Variant(int32_t{2})), In(Variant(int32_t(kOther))), Ref(Doubles({8, 9})),
        Ref(Times({t(6), t(7)})), In(Variant(uint8_t{0x40}))},
       {},
       {{8, FileTime(t(6)), 0x60}, {9, FileTime(t(7)), 0x60}}},
      {"typed values, one time and quality",
       kDispAddTyValuesSingleTimeAndQuality,
       {In(Variant(int32_t{2})), Ref(Ids({int32_t(kOwn), int32_t(kOther)})), Ref(Variant(typed)),
        In(Variant::Currency(t(8))), In(Variant(uint8_t{192}))},
       {{7, FileTime(t(8)), 0xE0}},
       {{2.5, FileTime(t(8)), 0xE0}}},
  };
  // The count goes in as the number wanted and may be changed by the call, so each use has its own
  // copy.
  const auto newest = [&](ChannelID id, size_t n) {
    int32_t count = static_cast<int32_t>(n);
    std::vector<HistoryItem> items;
    EXPECT_TRUE(module_->GetChannelHistory(id, &count, &items));
    return items;
  };
  // Compares exactly, which works because the values used, such as 2.5 and 6, have exact binary
  // forms.
  const auto same = [](const std::vector<HistoryItem>& a, const std::vector<HistoryItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].value != b[i].value || a[i].time != b[i].time || a[i].quality != b[i].quality) {
        return false;
      }
    }
    return true;
  };
  for (const Case& c : cases) {
    // The limit of 100 is never reached, which would hide growth: over all cases one channel gains
    // 6 items and the other 5.
    const std::vector<HistoryItem> own_before = newest(kOwn, 100);
    const std::vector<HistoryItem> other_before = newest(kOther, 100);
    // The table is constant and Invoke needs a list it can write to.
    ArgumentList args = c.args;
    ASSERT_EQ(S_OK, Call(*object_, c.method, &args).hr) << c.name;
    // Catches values stored in excess of those expected. In the case with one time, two values are
    // sent for this channel but only the first is kept, so it grows by 1.
    EXPECT_EQ(newest(kOwn, 100).size(), own_before.size() + c.own.size()) << c.name;
    EXPECT_EQ(newest(kOther, 100).size(), other_before.size() + c.other.size()) << c.name;
    // Asks for just as many items as the case should have added, so older ones do not enter the
    // comparison.
    EXPECT_TRUE(same(newest(kOwn, c.own.size()), c.own)) << c.name;
    EXPECT_TRUE(same(newest(kOther, c.other.size()), c.other)) << c.name;
  }
}

TEST_F(DataShareValuesTest, OutputArraysThatDoNotFitAreReplacedByZeroBasedOnes) {
  AddChannel(*object_, kOwn, "Force");
  ArgumentList add{In(Variant(int32_t{3})), Ref(Ids({int32_t(kOwn), int32_t(kOwn), int32_t(kOwn)})),
                   Ref(Doubles({1, 2, 3})),
                   Ref(Times({int64_t(kT0), int64_t(kT0 + 10), int64_t(kT0 + 20)})),
                   Ref(Qualities({192, 192, 0x40}))};
  ASSERT_EQ(S_OK, Call(*object_, kDispAddValues, &add).hr);

  // The element type suits the values, but the array has two dimensions.
  SafeArray two_d;
  ASSERT_EQ(S_OK, SafeArray::Create(VT_R8, {{2, 0}, {2, 0}}, &two_d));
  // The second array has the right type and length but starts at 1, and the third argument holds
  // no array at all. Each must be replaced, not filled as it is.
  ArgumentList args{Ref(Variant(std::move(two_d))), Ref(Variant(SafeArray::Vector(VT_CY, 3, 1))),
                    Ref(Variant())};
  const InvokeResult r = History(kDispGetChannelHistory, 3, &args);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(true), r.value);
  // The count comes back as the number of items delivered.
  EXPECT_EQ(Variant(int32_t{3}), args[1].value);
  EXPECT_EQ(Doubles({1, 2, 3}), args[2].value);
  EXPECT_EQ(Times({int64_t(kT0), int64_t(kT0 + 10), int64_t(kT0 + 20)}), args[3].value);
  // Bit 0x20: delivered but not archived (no log group is running).
  EXPECT_EQ(Qualities({0xE0, 0xE0, 0x60}), args[4].value);

  ArgumentList ids{In(Variant(int32_t{3})), Ref(Variant())};
  // The return value is the number of identifiers actually written, not the three asked for.
  const InvokeResult got = Call(*object_, kDispGetChannelIDs, &ids);
  EXPECT_EQ(Variant(int32_t{1}), got.value);
  // Asked for three with one channel known: a new array of just the one.
  EXPECT_EQ(Ids({int32_t(kOwn)}), ids[1].value);
}

// A currency stores its amount times 10,000, so these bits stand for 1.5. The value must still
// arrive as 15000, since these interfaces use the type to carry plain 64-bit integers.
TEST_F(DataShareValuesTest, CurrencyValueIsTakenAsItsRawInteger) {
  AddChannel(*object_, kOwn, "Force");
  ASSERT_EQ(S_OK, Call(*object_, kDispAddTyValue,
                       {In(Variant(int32_t(kOwn))), In(Variant::Currency(15000))})
                      .hr);
  ArgumentList args{Ref(Variant()), Ref(Variant()), Ref(Variant())};
  ASSERT_EQ(S_OK, History(kDispGetChannelHistory, 1, &args).hr);
  EXPECT_EQ(Doubles({15000}), args[2].value);
  // Left out, the time stamp is the current time.
  EXPECT_EQ(Times({int64_t(kT0)}), args[3].value);
}

TEST_F(DataShareValuesTest, TypedValuesAndLimitsFollowTheChannelsDataType) {
  // Each row gives a channel type, a double to store and the Variant it must come back as.
  // Fractions round to the nearest whole number (3.6 to 4, -2.4 to -2), values beyond the range
  // stop at its end (300 to 255 in 8 bits, -1e30 to the smallest 64-bit integer), and a boolean is
  // true for a value other than 0, such as 0.5.
  const struct {
    int32_t type;
    double value;
    Variant typed;
  } rows[] = {
      {dstyInteger16, 3.6, Variant(int16_t{4})},
      // The 64 bits of the CURRENCY are the whole number, not 10000 times it.
      {dstyInteger64, 3.6, Variant::Currency(4)},
      {dstyInteger64, -1e30, Variant::Currency(std::numeric_limits<int64_t>::min())},
      {dstyInteger32, -2.4, Variant(int32_t{-2})},
      {dstyReal32, 2.5, Variant(2.5f)},
      {dstyBoolean, 0.5, Variant(true)},
      {dstyUInteger8, 300, Variant(uint8_t{255})},
  };
  ChannelID id = kOwn;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed.DebugString());
    // Each row gets its own channel, the first being kOwn + 1, so no earlier value or data type
    // carries over.
    ++id;
    // The row's value also serves as lower and upper limit, so one row checks the conversion of
    // limits together with that of values.
    ASSERT_EQ(S_OK, Call(*object_, kDispAddTyChannel,
                         {In(Variant(int32_t(id))), In(Variant(row.type)), In(Variant("Count")),
                          In(Variant("")), In(Variant("")), In(Variant(int16_t{0})),
                          In(Variant(row.value)), In(Variant(row.value))})
                        .hr);
    ASSERT_EQ(S_OK,
              Call(*object_, kDispAddTyValue, {In(Variant(int32_t(id))), In(Variant(row.value))}).hr);
    // Built in full because History reads only kOwn.
    ArgumentList history{In(Variant(int32_t(id))), Ref(Variant(int32_t{1})), Ref(Variant()),
                         Ref(Variant()), Ref(Variant())};
    ASSERT_EQ(S_OK, Call(*object_, kDispGetTyChannelHistory, &history).hr);
    EXPECT_EQ(ArrayOf(VT_VARIANT, std::vector<Variant>{row.typed}), history[2].value);
    ArgumentList info{In(Variant(int32_t(id))), Ref(Variant()), Ref(Variant()), Ref(Variant()),
                      Ref(Variant()), Ref(Variant()), Ref(Variant()), Ref(Variant())};
    ASSERT_EQ(S_OK, Call(*object_, kDispGetTyChannelInformation, &info).hr);
    // The two limits are the last arguments, and they come back in the channel's type like the
    // value.
    EXPECT_EQ(row.typed, info[6].value);
    EXPECT_EQ(row.typed, info[7].value);
  }
}

// An unknown channel is no error: the call succeeds, answers false and still writes the outputs.
TEST_F(DataShareValuesTest, UnknownChannelClearsTheCallersLimits) {
  // The outputs start with values that differ from the expected ones, so the checks show that the
  // method overwrote them.
  ArgumentList info{In(Variant(int32_t(kOwn + 99))), Ref(Variant("n")),  Ref(Variant("d")),
                    Ref(Variant("u")),                Ref(Variant(int16_t{3})),
                    Ref(Variant(7.5)),                Ref(Variant(8.5))};
  const InvokeResult r = Call(*object_, kDispGetChannelInformation, &info);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(false), r.value);
  EXPECT_EQ(Variant(0.0), info[5].value);
  EXPECT_EQ(Variant(0.0), info[6].value);
  // The default here is 9999, not 0, in place of the 3 passed in.
  EXPECT_EQ(Variant(int16_t{9999}), info[4].value);
}

TEST_F(DataShareValuesTest, UnknownChannelReportsTheDefaultsInTheTypedAndFormatForms) {
  const Variant unknown(int32_t(kOwn + 99));
  // The data type is an extra argument in second place, so the later ones sit one position higher
  // than in the untyped form.
  ArgumentList ty{In(unknown),           Ref(Variant(int32_t{3})), Ref(Variant("n")),
                  Ref(Variant("d")),     Ref(Variant("u")),        Ref(Variant(int16_t{3})),
                  Ref(Variant(7.5)),     Ref(Variant(8.5))};
  InvokeResult r = Call(*object_, kDispGetTyChannelInformation, &ty);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(false), r.value);
  EXPECT_EQ(Variant(int32_t{0}), ty[1].value);
  // The text becomes a null string, which is distinct from an empty one.
  EXPECT_TRUE(ty[2].value.String().IsNull());
  EXPECT_EQ(Variant(int16_t{9999}), ty[5].value);
  // Without a channel there is no type to express a limit in, so the typed form gives empty
  // Variants where the untyped form gives 0.0.
  EXPECT_EQ(VT_EMPTY, ty[6].value.vt());
  EXPECT_EQ(VT_EMPTY, ty[7].value.vt());

  ArgumentList format{In(unknown),          Ref(Variant("n")),         Ref(Variant("d")),
                      Ref(Variant("u")),    Ref(Variant(int16_t{3})),  Ref(Variant(7.5)),
                      Ref(Variant(8.5)),    Ref(Variant(int16_t{1})),  Ref(Variant(int16_t{1}))};
  r = Call(*object_, kDispGetChannelInformationWithFormat, &format);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(false), r.value);
  // The two format arguments have defaults of their own, 5 and 4, in place of the 1 passed for
  // each.
  EXPECT_EQ(Variant(int16_t{5}), format[7].value);
  EXPECT_EQ(Variant(int16_t{4}), format[8].value);
}

TEST_F(DataShareValuesTest, LimitsAreValuesOfTheChannelsTypeAndNoNumberClearsBoth) {
  // The first row shows limits converted to the channel's type: 7.6 is stored as 8. In the second,
  // "low" is no number, and this clears the upper limit of 10.0 as well, so a channel never has
  // only one of the two.
  const struct {
    Variant lower, upper;
    double lower_read, upper_read;
  } rows[] = {
      {Variant(-5.0), Variant(7.6), -5.0, 8.0},  // whole numbers of an Integer16 channel
      {Variant("low"), Variant(10.0), 0.0, 0.0},
  };
  ChannelID id = kOwn;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lower.DebugString());
    ++id;
    // Defining the channel succeeds even with a limit that is no number.
    ASSERT_EQ(S_OK, Call(*object_, kDispAddTyChannel,
                         {In(Variant(int32_t(id))), In(Variant(int32_t{dstyInteger16})),
                          In(Variant("Count")), In(Variant("")), In(Variant("")),
                          In(Variant(int16_t{0})), In(row.lower), In(row.upper)})
                        .hr);
    // The limits start as 7.5 and 8.5, so the zeros expected in the second row must have been
    // written by the call.
    ArgumentList info{In(Variant(int32_t(id))), Ref(Variant()),    Ref(Variant()), Ref(Variant()),
                      Ref(Variant()),           Ref(Variant(7.5)), Ref(Variant(8.5))};
    ASSERT_EQ(S_OK, Call(*object_, kDispGetChannelInformation, &info).hr);
    EXPECT_EQ(Variant(row.lower_read), info[5].value);
    EXPECT_EQ(Variant(row.upper_read), info[6].value);
  }
}

TEST_F(DataShareValuesTest, DNTwinsCarryTheSameTimeBits) {
  AddChannel(*object_, kOwn, "Force");
  // The DN form takes times as 64-bit integers instead of currencies. The value goes in through
  // this form and is read back through both, so the same bits must appear under either type.
  ArgumentList add{In(Variant(int32_t{1})), Ref(Ids({int32_t(kOwn)})), Ref(Doubles({7})),
                   Ref(ArrayOf(VT_I8, std::vector<int64_t>{int64_t(kT0 + 5)})),
                   Ref(Qualities({192}))};
  ASSERT_EQ(S_OK, Call(*object_, kDispAddValuesDN, &add).hr);
  ArgumentList dn{Ref(Variant()), Ref(Variant()), Ref(Variant())};
  ASSERT_EQ(S_OK, History(kDispGetChannelHistoryDN, 1, &dn).hr);
  EXPECT_EQ(ArrayOf(VT_I8, std::vector<int64_t>{int64_t(kT0 + 5)}), dn[3].value);
  ArgumentList cy{Ref(Variant()), Ref(Variant()), Ref(Variant())};
  ASSERT_EQ(S_OK, History(kDispGetChannelHistory, 1, &cy).hr);
  EXPECT_EQ(Times({int64_t(kT0 + 5)}), cy[3].value);
}

TEST_F(DataShareValuesTest, OleDatesAreLocalTime) {
  // In this notation the sign is reversed: -1 means one hour ahead of UTC. No summer time is
  // named, so the offset is the same for every date.
  const ScopedEnv zone("TZ", "CET-1");
  constexpr int64_t kTicksPerDay = 864000000000;
  // Day 0 of OLE dates is 109205 days after time 0 of FILETIME.
  const InvokeResult to_time =
      Call(*object_, kDispDateToMSecTime, {In(Variant::Date(0.0))});
  // 1899-12-30 00:00 local time is 23:00 UTC the day before.
  EXPECT_EQ(Variant::Currency(109205 * kTicksPerDay - 3600 * int64_t(kTicksPerSecond)),
            to_time.value);
  const InvokeResult back = Call(*object_, kDispMSecTimeToDate, {In(to_time.value)});
  // The tolerance of 1e-9 days is about 0.09 ms, room for rounding in a double but not for a wrong
  // hour.
  EXPECT_NEAR(0.0, back.value.Date(), 1e-9);
  // Time 0 in UTC is 01:00 local time, so the date is 1/24 of a day above -109205.
  const InvokeResult zero = Call(*object_, kDispMSecTimeToDate, {In(Variant::Currency(0))});
  EXPECT_NEAR(-109205.0 + 1.0 / 24, zero.value.Date(), 1e-9);
}

// Outside the FILETIME range a date gives time 0, and time stamps near the
// 64-bit limits give dates at those limits, never an overflow.
TEST_F(DataShareValuesTest, TimeConversionsHoldAtTheEndsOfTheRange) {
  const ScopedEnv zone("TZ", "CET-1");
  constexpr double kDaysPerTick = 1.0 / 864000000000.0;
  // The first date is only one day below the lowest possible one; the huge ones would overflow the
  // 64-bit count if converted before checking. NaN compares false with everything, so a range
  // check must be written to refuse it too.
  for (const double date : {-109206.0, -700000.0, -1e300, 1e300, std::nan("")}) {
    const InvokeResult r = Call(*object_, kDispDateToMSecTime, {In(Variant::Date(date))});
    EXPECT_EQ(Variant::Currency(0), r.value) << date;
  }
  // The expected dates are worked out in floating point without the zone: about 10,675,199 days
  // from time 0 in either direction, less 109205.
  const struct {
    int64_t bits;
    double date;
  } rows[] = {
      {std::numeric_limits<int64_t>::max(),
       static_cast<double>(std::numeric_limits<int64_t>::max()) * kDaysPerTick - 109205.0},
      {std::numeric_limits<int64_t>::min(),
       static_cast<double>(std::numeric_limits<int64_t>::min()) * kDaysPerTick - 109205.0},
  };
  for (const auto& row : rows) {
    const InvokeResult r = Call(*object_, kDispMSecTimeToDate, {In(Variant::Currency(row.bits))});
    ASSERT_EQ(S_OK, r.hr);
    // A tolerance of a whole day covers the one-hour zone offset, whether or not it can still be
    // added at the limit, and the rounding of such large numbers.
    EXPECT_NEAR(row.date, r.value.Date(), 1.0) << row.bits;
  }
}

TEST_F(DataShareValuesTest, ArchiveDirectoryWithMaskZeroBecomesTheServers) {
  AddChannel(*object_, kOwn, "Force");
  // Lies inside the fixture's temporary directory, apart from the archive directory the history
  // was constructed with.
  const std::string dir = temp_.path() + "/elsewhere";
  ASSERT_EQ(S_OK, Call(*object_, kDispSetArchiveDirectory,
                       {In(Variant(dir)), In(Variant(int32_t{0})), In(Variant(int32_t{0}))})
                      .hr);
  // The call must reach two places: the module's settings keep the text as given, and the history
  // in use holds it with a closing slash.
  EXPECT_EQ(dir, module_->settings().archive_directory);
  EXPECT_EQ(dir + "/", history_.directory());
}

}  // namespace
}  // namespace mv
