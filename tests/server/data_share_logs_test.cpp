// Trips, log rules and log groups through the DataShare methods.
#include <gtest/gtest.h>

#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

constexpr ChannelID kOwn = 0x09000001;

// Each test starts with one registered source that owns the single channel kOwn.
class DataShareLogsTest : public DataShareTest {
 protected:
  void SetUp() override {
    // First, because NewObject needs the module created there.
    DataShareTest::SetUp();
    object_ = NewObject();
    MakeSource(*object_);
    AddChannel(*object_, kOwn, "Force");
  }
  // Releases the object while the module it points to still exists.
  void TearDown() override { object_.reset(); }
  std::unique_ptr<CDataShare> object_;
};

TEST_F(DataShareLogsTest, TripDefinitionsComeBackWithUndefinedTripsAfterThem) {
  // Two trips for the channel. The arrays of Variants may mix types: the first holds a double
  // beside a 32-bit integer.
  ArgumentList set{In(Variant(int32_t(kOwn))), In(Variant(int16_t{2})),
                   Ref(ArrayOf(VT_I2, std::vector<int16_t>{1, 2})),
                   Ref(ArrayOf(VT_BSTR, std::vector<Bstr>{Bstr("High"), Bstr("")})),
                   Ref(ArrayOf(VT_VARIANT, std::vector<Variant>{Variant(5.0), Variant(int32_t{1})})),
                   Ref(ArrayOf(VT_VARIANT, std::vector<Variant>{Variant(0.5), Variant(0.25)}))};
  ASSERT_EQ(S_OK, Call(*object_, kDispSetTripInformation, &set).hr);

  // Asks for six trips where two are defined. The outputs start empty, and the method makes the
  // arrays itself.
  ArgumentList get{In(Variant(int32_t(kOwn))), In(Variant(int16_t{6})), Ref(Variant()),
                   Ref(Variant()), Ref(Variant()), Ref(Variant()), Ref(Variant())};
  const InvokeResult r = Call(*object_, kDispGetTripInformation, &get);
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(true), r.value);
  // The two defined entries come first, then a 0 for each of the four trips that have no
  // definition.
  EXPECT_EQ(ArrayOf(VT_I2, std::vector<int16_t>{1, 2, 0, 0, 0, 0}), get[2].value);
  // GetFlat returns the element through a pointer, so a lambda turns it into a value that can be
  // compared.
  EXPECT_EQ(Variant(Bstr("High")), [&] {
    Variant v;
    EXPECT_EQ(S_OK, get[3].value.Array().GetFlat(0, &v));
    return v;
  }());
  Variant level;
  // Index 5 is the last of the six entries, well past the two defined ones, so it shows the
  // default level.
  ASSERT_EQ(S_OK, get[4].value.Array().GetFlat(5, &level));
  EXPECT_EQ(Variant(0.0), level);

  // Reports trip 0 of the channel as set, with the value 6.0. A VT_BOOL array holds 16-bit
  // elements, hence the vector of int16_t.
  ArgumentList trips{In(Variant(int32_t{1})), Ref(Ids({int32_t(kOwn)})),
                     Ref(ArrayOf(VT_I2, std::vector<int16_t>{0})),
                     Ref(ArrayOf(VT_BOOL, std::vector<int16_t>{VARIANT_TRUE})),
                     Ref(Times({int64_t(kT0)})),
                     Ref(ArrayOf(VT_VARIANT, std::vector<Variant>{Variant(6.0)}))};
  ASSERT_EQ(S_OK, Call(*object_, kDispNewTrips, &trips).hr);
  ArgumentList list{Ref(Variant()), Ref(Variant()), Ref(Variant()), Ref(Variant()),
                    Ref(Variant()), Ref(Variant()), Ref(Variant())};
  // The list covers the two defined trips only; the padding seen in the answer above does not
  // appear here.
  EXPECT_EQ(Variant(int32_t{2}), Call(*object_, kDispGetTripList, &list).value);
  // Trip 0 was set by NewTrips and trip 1 was never reported, so the flags are true, then false.
  EXPECT_EQ(ArrayOf(VT_BOOL, std::vector<int16_t>{VARIANT_TRUE, VARIANT_FALSE}), list[6].value);
}

// The group logs only once its rule is active, and a manual rule becomes active by a call. The
// test therefore defines the rule, then a group that refers to it, activates the rule and asks
// whether the channel is being logged.
TEST_F(DataShareLogsTest, ManualRuleOfAGroupLogsItsChannels) {
  // The rule names no channels: its count is 0 and both arrays are empty.
  ArgumentList rule{In(Variant("Manual")), In(Variant(int32_t{dsrtManual})),
                    In(Variant(int16_t{0})), Ref(Ids({})),
                    Ref(ArrayOf(VT_I2, std::vector<int16_t>{})), In(Variant::Currency(0)),
                    In(Variant::Currency(0)), In(Variant::Currency(0)), In(Variant::Currency(0)),
                    In(Variant::Currency(0)), In(Variant::Currency(0))};
  const InvokeResult r = Call(*object_, kDispAddLogRule, &rule);
  ASSERT_EQ(S_OK, r.hr);
  // The answer is the rule's index. The group below refers to the rule by this 0, so another index
  // would make the rest of the test meaningless.
  ASSERT_EQ(Variant(int32_t{0}), r.value);
  // One channel and one rule, each given as a count with an array of that length.
  ArgumentList group{In(Variant("Group")), In(Variant(int32_t{1})), Ref(Ids({int32_t(kOwn)})),
                     In(Variant(int16_t{1})), Ref(ArrayOf(VT_I2, std::vector<int16_t>{0}))};
  ASSERT_EQ(Variant(int32_t{0}), Call(*object_, kDispAddLogGroup, &group).value);
  // Takes -1 in place of a rule index; with one manual rule defined the answer is 1.
  EXPECT_EQ(Variant(int16_t{1}),
            Call(*object_, kDispActivateManualLogRule, {In(Variant(int32_t{-1})), In(Variant(true))})
                .value);

  ArgumentList activation{In(Variant(int32_t{1})), Ref(Ids({int32_t(kOwn)})), Ref(Variant())};
  ASSERT_EQ(S_OK, Call(*object_, kDispGetChannelLogActivation, &activation).hr);
  EXPECT_EQ(ArrayOf(VT_BOOL, std::vector<int16_t>{VARIANT_TRUE}), activation[2].value);

  // The outputs start with values other than the expected ones, an empty name and a 5, so a method
  // that left them alone would fail the checks.
  ArgumentList get{In(Variant(int16_t{0})), Ref(Variant("")), Ref(Variant(int32_t{5})),
                   Ref(Variant()), Ref(Variant(int16_t{5})), Ref(Variant())};
  ASSERT_EQ(Variant(true), Call(*object_, kDispGetLogGroup, &get).value);
  EXPECT_EQ(Variant("Group"), get[1].value);
  EXPECT_EQ(Variant(int32_t{1}), get[2].value);
  EXPECT_EQ(Ids({int32_t(kOwn)}), get[3].value);
}

// A group stopped by its removal (at time 0) archives what it logged.
TEST_F(DataShareLogsTest, RemovingALoggingGroupArchivesItsValues) {
  // Both ways of removing a group run against the same module. Rule and group must get index 0 in
  // the second round too, since the calls below use that index.
  for (const DispIdNumber remove : {kDispRemoveLogGroup, kDispRemoveAllLogGroupsAndRules}) {
    SCOPED_TRACE(remove);
    ArgumentList rule{In(Variant("Always")), In(Variant(int32_t{dsrtAlwaysActive})),
                      In(Variant(int16_t{0})), Ref(Ids({})),
                      Ref(ArrayOf(VT_I2, std::vector<int16_t>{})), In(Variant::Currency(0)),
                      In(Variant::Currency(0)), In(Variant::Currency(0)), In(Variant::Currency(0)),
                      In(Variant::Currency(0)), In(Variant::Currency(0))};
    // This kind of rule needs no activation call, so the group logs from the moment it is added.
    ASSERT_EQ(Variant(int32_t{0}), Call(*object_, kDispAddLogRule, &rule).value);
    ArgumentList group{In(Variant("Group")), In(Variant(int32_t{1})), Ref(Ids({int32_t(kOwn)})),
                       In(Variant(int16_t{1})), Ref(ArrayOf(VT_I2, std::vector<int16_t>{0}))};
    ASSERT_EQ(Variant(int32_t{0}), Call(*object_, kDispAddLogGroup, &group).value);

    // One second after the clock's present time, so every value is later than the start of the
    // group.
    const FileTime first = clock_.Now() + kTicksPerSecond;
    std::vector<int32_t> ids(10, int32_t(kOwn));
    std::vector<double> values;
    std::vector<int64_t> times;
    // Value i is stamped i milliseconds after the first: 0 at first, 9 at first + 9 ms.
    for (int i = 0; i < 10; ++i) {
      values.push_back(i);
      times.push_back(static_cast<int64_t>(first + i * kTicksPerMillisecond));
    }
    ArgumentList add{In(Variant(int32_t{10})), Ref(Ids(ids)), Ref(Doubles(values)),
                     Ref(Times(times)), Ref(Qualities(std::vector<uint8_t>(10, 0xC0)))};
    ASSERT_EQ(S_OK, Call(*object_, kDispAddValues, &add).hr);
    // RemoveLogGroup takes the index of the group; the other method takes no arguments.
    ArgumentList args = remove == kDispRemoveLogGroup
                            ? ArgumentList{In(Variant(int16_t{0}))}
                            : ArgumentList{};
    ASSERT_EQ(S_OK, Call(*object_, remove, &args).hr);

    // Reading starts at this round's first value, so in the second round the ten records of the
    // first are not counted again.
    std::vector<ValueRecord> logged = history_.ReadRange(kOwn, dstyReal32, 100, first, 0, false);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(logged.size(), 10u);
    EXPECT_EQ(logged.back().value, 9.0f);
    clock_.AdvanceTicks(60 * kTicksPerSecond);  // the second round logs later values
  }
}

}  // namespace
}  // namespace mv
