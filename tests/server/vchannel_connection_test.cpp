// VChannels objects on a real server core: the virtual-channel server wired
// to the module as the server program wires it, called in process.
#include "server/vchannel_connection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "interfaces/vchannels_methods.h"
#include "server/core/diagnostics/exception_guard.h"
#include "server/exe_module_vchannel_core.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

class VChannelConnectionTest : public DataShareTest {
 protected:
  VChannelConnectionTest() : vchannels_(core_, clock_), connection_(vchannels_) {}

  void SetUp() override {
    DataShareTest::SetUp();
    core_.Attach(module_.get());
    vchannels_.Begin(/*with_thread=*/false);
    source_ = NewObject();
    const uint32_t source = MakeSource(*source_);
    load_ = source + 1;
    AddChannel(*source_, load_, "Load");
  }
  void TearDown() override { vchannels_.Stop(); }
  VChannelPort* vchannels() override { return &vchannels_; }

  InvokeResult V(DispIdNumber dispid, ArgumentList* args) { return connection_.Invoke(dispid, *args); }
  InvokeResult V(DispIdNumber dispid, ArgumentList args) { return connection_.Invoke(dispid, args); }

  // A new virtual channel named `name` with `formula`.
  ChannelID Formula(const char* name, const char* formula) {
    ArgumentList args = {Ref(Variant(int32_t{-1})), In(Variant(name))};
    EXPECT_EQ(S_OK, V(kDispVcSetChannel, &args).hr);
    const auto id = static_cast<ChannelID>(args[0].value.I4());
    EXPECT_EQ(S_OK, V(kDispVcSetChannelFormula, {In(Variant(static_cast<int32_t>(id))),
                                                 In(Variant(formula)), In(Variant::Currency(0))})
                        .hr);
    return id;
  }

  ExeModuleVChannelCore core_;
  CVChannelServer vchannels_;
  CConnection connection_;
  std::unique_ptr<CDataShare> source_;
  ChannelID load_ = 0;
};

TEST_F(VChannelConnectionTest, ResultsEnterTheCoreAsChannelsOfTheirOwnSource) {
  const ChannelID twice = Formula("Twice", "Load * 2");
  EXPECT_EQ(SourceSlotOf(twice), SourceSlotOf(vchannels_.SourceId()));
  EXPECT_NE(SourceSlotOf(twice), SourceSlotOf(load_));
  ChannelDefinition info;
  ASSERT_TRUE(module_->GetChannelDefinition(twice, &info));
  EXPECT_EQ(info.name, "Twice");
  EXPECT_EQ(info.data_type, dstyReal32);

  ASSERT_EQ(S_OK, Call(*source_, kDispAddValue,
                       {In(Variant(static_cast<int32_t>(load_))), In(Variant(21.0)),
                        In(Variant::Currency(static_cast<int64_t>(kT0)))})
                      .hr);
  int32_t n = 5;
  std::vector<HistoryItem> items;
  ASSERT_TRUE(module_->GetChannelHistory(twice, &n, &items));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().value, 42.0);
  EXPECT_EQ(items.back().time, kT0);

  // The core's own view of the channels: only the input is not virtual.
  EXPECT_EQ(vchannels_.GetChannelVTQ(load_).value, 21.0);
  ArgumentList ids = {In(Variant(int32_t{-1})), Ref(Variant(SafeArray()))};
  const InvokeResult listed = V(kDispVcGetChannelIDs, &ids);
  EXPECT_EQ(listed.value, Variant(int32_t{1}));
  EXPECT_EQ(ids[1].value.Array().ElementCount(), 1u);  // a new array of exactly that count
}

TEST_F(VChannelConnectionTest, TripsArePublishedAndRaisedInTheCore) {
  const ChannelID out = Formula("Out", "");
  // Three trips at once, each in its place; the fourth is switched off.
  ArgumentList trips = {In(Variant(static_cast<int32_t>(out))), In(Variant(int16_t{3})),
                        Ref(ArrayOf<int16_t>(VT_I2, {1, 2, 1})),
                        Ref(ArrayOf<Bstr>(VT_BSTR, {Bstr("high"), Bstr("low"), Bstr("higher")})),
                        Ref(Doubles({10, -5, 20})), Ref(Doubles({1, 0.5, 2})),
                        Ref(Times({0, 0, 0}))};
  ASSERT_EQ(S_OK, V(kDispVcSetChannelTrips, &trips).hr);
  std::vector<TripInfo> defined;
  ASSERT_TRUE(module_->GetTripInformation(out, 4, &defined));
  ASSERT_EQ(defined.size(), 4u);
  EXPECT_EQ(defined[0].type, 1);
  EXPECT_EQ(defined[0].name, "high");
  EXPECT_EQ(defined[1].type, 2);
  EXPECT_EQ(defined[1].name, "low");
  EXPECT_EQ(defined[1].level, -5);
  EXPECT_EQ(defined[2].name, "higher");
  EXPECT_EQ(defined[2].level, 20);
  EXPECT_EQ(defined[3].type, 0);

  const InvokeResult set = V(kDispVcSetOutput, {In(Variant(static_cast<int32_t>(out))), In(Variant(12.0))});
  EXPECT_EQ(set.value, Variant::FromVariantBool(VARIANT_TRUE));
  clock_.AdvanceMillis(200);
  vchannels_.RunCalculationPeriod();
  EXPECT_NE(module_->IsTripActive(out, 0), 0);
}

TEST_F(VChannelConnectionTest, RosetteOutputsAreNoRosetteInputs) {
  const ChannelID gauge_b = load_ + 1;
  for (ChannelID id : {load_, gauge_b}) {
    ASSERT_EQ(S_OK, Call(*source_, kDispAddChannel,
                         {In(Variant(static_cast<int32_t>(id))), In(Variant(id == load_ ? "A" : "B")),
                          In(Variant("`")), In(Variant("m/m"))})
                        .hr);
  }
  std::vector<Bstr> names(15);
  names[3] = "A corrected";  // output 4: a strain, units m/m
  ArgumentList rosette = {In(Variant(int16_t{0})),  In(Variant(0.3)), In(Variant(0.3)),
                          In(Variant(2.0)),          In(Variant(210000.0)),
                          In(Variant(static_cast<int32_t>(load_))),
                          In(Variant(static_cast<int32_t>(gauge_b))), In(Variant(int32_t{0})),
                          Ref(ArrayOf<Bstr>(VT_BSTR, names)), Ref(ArrayOf<Bstr>(VT_BSTR, names))};
  ASSERT_EQ(S_OK, V(kDispVcSetRosette, &rosette).hr);
  ASSERT_EQ(vchannels_.VirtualChannelCount(), 1);

  ArgumentList inputs = {In(Variant(int32_t{10})), Ref(Variant(SafeArray())), Ref(Variant(SafeArray()))};
  const InvokeResult listed = V(kDispVcGetPossibleRosetteInputs, &inputs);
  ASSERT_EQ(listed.value, Variant(int32_t{2}));
  EXPECT_EQ(inputs[1].value, Ids({static_cast<int32_t>(load_), static_cast<int32_t>(gauge_b)}));

  // Name arrays shorter than fifteen are replaced by empty ones: every
  // output of the rosette goes.
  rosette[8] = Ref(ArrayOf<Bstr>(VT_BSTR, {Bstr("x")}));
  ASSERT_EQ(S_OK, V(kDispVcSetRosette, &rosette).hr);
  EXPECT_EQ(rosette[8].value.Array().ElementCount(), 15u);
  EXPECT_EQ(vchannels_.VirtualChannelCount(), 0);
}

// A client switching to a decimal comma in either order ends with the pair
// it asked for; a pair that can never serve, or a character that never can,
// is reported.
TEST_F(VChannelConnectionTest, DecimalCommaInEitherOrder) {
  auto set = [](CConnection& c, DispIdNumber dispid, char ch) {
    ArgumentList args = {In(Variant(static_cast<int16_t>(ch)))};
    return c.Invoke(dispid, args).hr;
  };
  auto point = [&](CConnection& c, char ch) { return set(c, kDispVcSetDecimalPoint, ch); };
  auto separator = [&](CConnection& c, char ch) { return set(c, kDispVcSetListSeparator, ch); };
  auto check = [&](const char* formula) {
    ArgumentList args = {In(Variant::FromVariantBool(VARIANT_FALSE)), In(Variant("Check")),
                         Ref(Variant(formula)), Ref(Variant(int16_t{0})),
                         Ref(Variant(int16_t{0})), Ref(Variant(int16_t{0}))};
    EXPECT_EQ(S_OK, V(kDispVcCheckFormula, &args).hr);
    return args[3].value.I2();
  };
  // Decimal point first: it waits for the separator, then both apply.
  CConnection first(vchannels_);
  EXPECT_EQ(S_OK, point(first, ','));
  EXPECT_EQ(S_OK, separator(first, ';'));
  EXPECT_EQ(kFormulaOk, check("max(Load; 1,5)"));
  // Back to the defaults, separator first.
  CConnection second(vchannels_);
  EXPECT_EQ(S_OK, separator(second, ','));
  EXPECT_EQ(S_OK, point(second, '.'));
  EXPECT_EQ(kFormulaOk, check("max(Load, 1.5)"));
  // Both asked for as the same character: the second call says so, and the
  // working pair stays in use.
  CConnection same(vchannels_);
  EXPECT_EQ(S_OK, separator(same, ';'));
  EXPECT_EQ(E_INVALIDARG, point(same, ';'));
  EXPECT_EQ(kFormulaOk, check("max(Load; 1.5)"));
  // A character that can never serve is refused at once.
  CConnection letters(vchannels_);
  EXPECT_EQ(E_INVALIDARG, point(letters, 'e'));
  EXPECT_EQ(E_INVALIDARG, separator(letters, '7'));
}

TEST_F(VChannelConnectionTest, FaultContextsNameTheCallAndStayShort) {
  CallArgs args;
  ArgumentList list = {Ref(Variant(int32_t{0x0A000001})), In(Variant(std::string(5000, 'n'))),
                       In(Variant("d")), In(Variant("u")), In(Variant(int16_t{3}))};
  ASSERT_EQ(S_OK, args.Bind(*FindVChannelsMethod(kDispVcSetChannel), list));
  const std::string text = VChannelsFaultContext(connection_, kDispVcSetChannel, args);
  EXPECT_EQ(text, "SetChannel(0A000001," + std::string(64, 'n') + ",d,u,3,...)");
}

TEST_F(VChannelConnectionTest, FaultsAreReportedUnderTheModulesName) {
  ExceptionReporter server(clock_, temp_.path() + "/logs");
  ExceptionReporter* previous = ExceptionReporter::Install(&server);
  std::string text;
  EXPECT_EQ(RPC_E_SERVERFAULT, ReportVChannelsFault("RemoveChannel(0A000001)", "boom", &text));
  ExceptionReporter::Install(previous);
  EXPECT_EQ(text.rfind("Calcmux Exception 'boom'", 0), 0u) << text;
  std::ifstream file(server.CurrentPath());
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("Calcmux Exception 'boom'"), std::string::npos) << written;
  EXPECT_NE(written.find("Context 'RemoveChannel(0A000001)'"), std::string::npos) << written;
}

}  // namespace
}  // namespace mv
