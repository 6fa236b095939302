// Argument checks of the DataShare methods: each bad call is refused with
// its error and changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "server/call_args.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

// Rows that call with a source registered and use this channel are meant to fail for another
// reason than ownership, since the range belongs to that source.
constexpr ChannelID kOwn = 0x09000001;    // ComputerID 1, slot 1: the first source's range
constexpr ChannelID kOther = 0x0A000001;  // ComputerID 1, slot 2

// Builds a 2 by 2 array with both lower bounds 0. Its element type is the VT_I4 that identifiers
// use, so in the row that passes it as identifiers the number of dimensions is the only thing
// wrong with it.
Variant TwoDimensional() {
  SafeArray a;
  EXPECT_EQ(S_OK, SafeArray::Create(VT_I4, {{2, 0}, {2, 0}}, &a));
  return Variant(std::move(a));
}

// One row of the table. The arguments are a function rather than a ready list because the list is
// built inside the test: Invoke takes it by reference and may write to it, and the EXPECT in
// TwoDimensional then reports to a running test.
struct BadCall {
  const char* what;
  // When set, the test also defines kOwn, so the channel count expected after the call is 1
  // instead of 0.
  bool source;  // the object registered as a source first
  DispIdNumber dispid;
  std::function<ArgumentList()> args;
  HRESULT expected;
};

// gtest finds this through the type's namespace and prints the row's text when it shows the
// parameter; without it a failing row would appear as raw bytes.
void PrintTo(const BadCall& call, std::ostream* os) { *os << call.what; }

// Arguments in the order of AddValues: count, identifiers, values, times, qualities. Times and
// qualities hold exactly one element whatever n is, so only n = 1 makes a consistent call; with n
// = 2 they are too short as well.
ArgumentList AddValuesArgs(int32_t n, Variant ids, Variant values) {
  return {In(Variant(n)), Ref(std::move(ids)), Ref(std::move(values)),
          Ref(Times({int64_t(DataShareTest::kT0)})), Ref(Qualities({192}))};
}

// Each row names a call and the exact error it must give. Several rows differ mainly in the
// registration: adding a value without a source gives E_ACCESSDENIED, while a source that names a
// channel outside its range gets E_HANDLE. A new row must leave no value and no channel behind,
// because the shared test body checks both.
const BadCall kBadCalls[] = {
    {"no values", true, kDispAddValues,
     [] { return AddValuesArgs(0, Ids({int32_t(kOwn)}), Doubles({1})); }, E_INVALIDARG},
    {"two-dimensional identifiers", true, kDispAddValues,
     [] { return AddValuesArgs(1, TwoDimensional(), Doubles({1})); }, DISP_E_BADINDEX},
    {"lower bound 1", true, kDispAddValues,
     [] {
       // One element, as n asks, but numbered from 1. The length fits, so the lower bound is what
       // makes this an index error.
       return AddValuesArgs(1, Ids({int32_t(kOwn)}), Variant(SafeArray::Vector(VT_R8, 1, 1)));
     },
     DISP_E_BADINDEX},
    {"too few elements", true, kDispAddValues,
     [] { return AddValuesArgs(2, Ids({int32_t(kOwn), int32_t(kOwn)}), Doubles({1})); },
     DISP_E_BADINDEX},
    {"float values", true, kDispAddValues,
     [] { return AddValuesArgs(1, Ids({int32_t(kOwn)}), ArrayOf(VT_R4, std::vector<float>{1})); },
     DISP_E_TYPEMISMATCH},
    {"no source", false, kDispAddValues,
     [] { return AddValuesArgs(1, Ids({int32_t(kOwn)}), Doubles({1})); }, E_ACCESSDENIED},
    {"text that is no number", true, kDispAddTyValues,
     [] {
       // The array holds Variants, so the text inside an element is the mismatch here, not the
       // element type of the array as in the row with float values.
       return AddValuesArgs(1, Ids({int32_t(kOwn)}),
                            ArrayOf(VT_VARIANT, std::vector<Variant>{Variant("abc")}));
     },
     DISP_E_TYPEMISMATCH},
    {"value of another source's channel", true, kDispAddTyValue,
     [] { return ArgumentList{In(Variant(int32_t(kOther))), In(Variant(1.0))}; }, E_HANDLE},
    {"channel of another source", true, kDispAddChannel,
     [] { return ArgumentList{In(Variant(int32_t(kOther))), In(Variant("x"))}; }, E_HANDLE},
    {"channel without source", false, kDispAddChannel,
     [] { return ArgumentList{In(Variant(int32_t(kOwn))), In(Variant("x"))}; }, E_ACCESSDENIED},
    {"second source registration", true, kDispRegisterSource,
     [] { return ArgumentList{In(Variant("Other|O"))}; }, E_ACCESSDENIED},
    {"empty source name", false, kDispRegisterSource,
     [] { return ArgumentList{In(Variant(""))}; }, E_INVALIDARG},
    {"unregister a source of another object", true, kDispUnregisterSource,
     [] { return ArgumentList{In(Variant(int32_t(0x0A000000)))}; }, E_ACCESSDENIED},
    {"unregister a sink never registered", false, kDispUnregisterSink, [] { return ArgumentList{}; },
     E_ACCESSDENIED},
    {"negative selected-channel count", false, kDispRegisterSinkChannels,
     [] { return ArgumentList{In(Variant(int32_t{-1})), Ref(Ids({}))}; }, E_FAIL},
    {"negative injection count", true, kDispInjectValues,
     [] {
       // Only negative counts are refused: the same method accepts a count of 0 with empty arrays,
       // which the sink tests use to finish an injection.
       return ArgumentList{In(Variant(int32_t{-1})), In(Variant(int32_t(kOwn))), Ref(Doubles({})),
                           Ref(Times({})), Ref(Qualities({}))};
     },
     E_INVALIDARG},
    {"empty archive directory", false, kDispSetArchiveDirectory,
     [] {
       // The two zeros are also what the successful call in the values tests passes, so the empty
       // text alone causes the refusal.
       return ArgumentList{In(Variant("")), In(Variant(int32_t{0})), In(Variant(int32_t{0}))};
     },
     E_INVALIDARG},
    {"history without count", false, kDispGetChannelHistory,
     [] { return ArgumentList{In(Variant(int32_t(kOwn)))}; }, E_POINTER},
    {"required argument left out", false, kDispRemoveChannel, [] { return ArgumentList{}; },
     DISP_E_PARAMNOTFOUND},
    {"one argument too many", false, kDispChannelCount,
     [] { return ArgumentList{In(Variant(int32_t{1}))}; }, DISP_E_BADPARAMCOUNT},
    {"unknown method", false, 15, [] { return ArgumentList{}; }, DISP_E_MEMBERNOTFOUND},
};

// gtest constructs the fixture anew for each row, so every row starts with its own server core and
// temporary directory, and no row can affect another.
class DataShareArgsTest : public DataShareTest,
                          public ::testing::WithParamInterface<BadCall> {};

// Prepares the state the row asks for, makes the call, then looks at the module directly rather
// than through DataShare, so that a fault in a reading method cannot hide a stored value.
TEST_P(DataShareArgsTest, IsRefusedAndStoresNothing) {
  const BadCall& row = GetParam();
  auto object = NewObject();
  if (row.source) {
    // The rows rely on this identifier: kOwn lies in the range that begins here and kOther does
    // not. With another range their expected errors would no longer apply, so the test stops.
    ASSERT_EQ(0x09000000u, MakeSource(*object));
    AddChannel(*object, kOwn, "Force");
  }
  ArgumentList args = row.args();
  EXPECT_EQ(row.expected, Call(*object, row.dispid, &args).hr) << row.what;
  // In and out: the number of items wanted. The result of the read is not checked, since rows
  // without a source have no channel kOwn to read.
  int32_t n = 250;
  std::vector<HistoryItem> items;
  module_->GetChannelHistory(kOwn, &n, &items);
  // An empty list passes. The rows send kT0 or leave the time to the clock, which stands at kT0,
  // so a value that was stored would show a time other than 0.
  for (const HistoryItem& item : items) EXPECT_EQ(0u, item.time) << "a value was stored";
  // A refused AddChannel must not leave a half-defined channel, nor may a refused call remove the
  // one defined above.
  EXPECT_EQ(row.source ? 1u : 0u, module_->ChannelCount());
}

// The rows are named by their index, so inserting one renumbers those after it; the row's text
// identifies it in a failure.
INSTANTIATE_TEST_SUITE_P(Rows, DataShareArgsTest, ::testing::ValuesIn(kBadCalls));

// Ownership is not required for a batch: AddTyValue refuses a channel of another source with
// E_HANDLE, whereas AddValuesSingleChannel from a registered source stores the value in it.
TEST_F(DataShareTest, BatchOfAnotherSourcesChannelIsAccepted) {
  auto owner = NewObject();
  auto feeder = NewObject();
  MakeSource(*owner);
  // The second source gets a range of its own, so kOwn, defined by the owner, lies outside it.
  MakeSource(*feeder, "Feeder|F");
  AddChannel(*owner, kOwn, "Force");
  ArgumentList args{In(Variant(int32_t{1})), In(Variant(int32_t(kOwn))), Ref(Doubles({2.5})),
                    Ref(Times({int64_t(kT0)})), Ref(Qualities({192}))};
  EXPECT_EQ(S_OK, Call(*feeder, kDispAddValuesSingleChannel, &args).hr);
  int32_t n = 1;
  std::vector<HistoryItem> items;
  ASSERT_TRUE(module_->GetChannelHistory(kOwn, &n, &items));
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(2.5, items[0].value);
}

TEST_F(DataShareTest, RefusedArrayLeavesALineInTheDiagnosticLog) {
  const std::string logs = temp_.path() + "/logs";
  // Answers the log's lookups by name: COMErrorLog is 1 and any other name has no value.
  DiagnosticLog log(clock_, logs, [](const std::string& name) -> std::optional<uint32_t> {
    if (name == "COMErrorLog") return 1;
    return std::nullopt;
  });
  // The installed pointer refers to a local object, so the previous log has to be put back before
  // this one goes out of scope. For that reason no fatal assertion may stand between the two
  // Install calls: it would leave the function with the pointer still set.
  DiagnosticLog* previous = DiagnosticLog::Install(&log);
  auto object = NewObject();
  MakeSource(*object);
  ArgumentList args =
      AddValuesArgs(1, Ids({int32_t(kOwn)}), ArrayOf(VT_R4, std::vector<float>{1}));
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(*object, kDispAddValues, &args).hr);
  DiagnosticLog::Install(previous);
  // The log object still exists at this point, so the line must have reached the file without the
  // help of its destructor.
  std::ifstream in(log.CurrentPath());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("AddValues Values-array contents"))
      << text.str();
}

// The readers of a batch's arrays write every one of the n elements into
// the vector they reuse: what it held before never shows, and elements the
// array lacks are zero.
TEST(CallArgsReadersTest, ReusedVectorsHoldExactlyTheArraysElements) {
  SafeArray ids = SafeArray::Vector(VT_I4, 2);
  // Identifiers are signed in the array and unsigned in the vector: -1 keeps its bits and is read
  // as 0xFFFFFFFF.
  ids.Elements<int32_t>()[0] = -1;
  ids.Elements<int32_t>()[1] = 7;
  SafeArray times = SafeArray::Vector(VT_CY, 2);
  times.Elements<int64_t>()[0] = 5;
  times.Elements<int64_t>()[1] = 6;
  SafeArray values = SafeArray::Vector(VT_R8, 2);
  values.Elements<double>()[0] = 1.5;
  values.Elements<double>()[1] = -2.0;
  SafeArray qualities = SafeArray::Vector(VT_I1, 2);
  // As an unsigned byte -64 is 256 - 64 = 192, that is 0xC0.
  qualities.Elements<int8_t>()[0] = -64;
  qualities.Elements<int8_t>()[1] = 1;
  // With n = 2 the arrays fit exactly; with n = 3 each lacks its last element.
  for (size_t n : {2u, 3u}) {
    // The vectors start longer or shorter than n and filled with 99, so both shrinking and growing
    // are covered and a leftover would be seen.
    std::vector<ChannelID> id_out(5, 99);
    std::vector<FileTime> time_out(1, 99);
    std::vector<float> value_out(4, 99.0f);
    std::vector<Quality> quality_out(7, 99);
    ReadIdsInto(ids, n, &id_out);
    ReadTimesInto(times, n, &time_out);
    ReadDoublesAsFloatsInto(values, n, &value_out);
    ReadQualitiesInto(qualities, n, &quality_out);
    std::vector<ChannelID> want_ids = {0xFFFFFFFFu, 7};
    std::vector<FileTime> want_times = {5, 6};
    std::vector<float> want_values = {1.5f, -2.0f};
    std::vector<Quality> want_qualities = {0xC0, 1};
    // For n = 3 this appends the zero expected for the missing element, giving 0xFFFFFFFF, 7, 0;
    // for n = 2 it changes nothing.
    want_ids.resize(n);
    want_times.resize(n);
    want_values.resize(n);
    want_qualities.resize(n);
    EXPECT_EQ(id_out, want_ids) << n;
    EXPECT_EQ(time_out, want_times) << n;
    EXPECT_EQ(value_out, want_values) << n;
    EXPECT_EQ(quality_out, want_qualities) << n;
  }
}

}  // namespace
}  // namespace mv
