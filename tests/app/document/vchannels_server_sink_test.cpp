// The virtual-channel control stand-in handing its channels to a real
// virtual-channel server (IVChannels) on a server core in this process.
#include "controls/vchannel/vchannels_server_sink.h"

#include <gtest/gtest.h>

#include <map>

#include "app/document/settings.h"
#include "interfaces/vchannels_methods.h"
#include "server/exe_module_vchannel_core.h"
#include "server/vchannel_connection.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

// Runs the channel server without a process boundary: the control calls the sink, the sink's
// callback counts the call and passes it to the connection, and the connection works on the server
// object. Input values come from a separate data source whose "Load" channel the formulas refer
// to.
class VChannelsServerSinkTest : public DataShareTest {
 protected:
  VChannelsServerSinkTest() : vchannels_(core_, clock_), connection_(vchannels_) {}

  void SetUp() override {
    DataShareTest::SetUp();
    core_.Attach(module_.get());
    // Without a thread of its own the server has to calculate within the calls made here, so a
    // test can query a result directly after adding an input value, with no waiting.
    vchannels_.Begin(/*with_thread=*/false);
    source_ = NewObject();
    // The first identifier after the base that the source was given.
    load_ = MakeSource(*source_) + 1;
    AddChannel(*source_, load_, "Load");
    // Counting before forwarding means a call is recorded even when the server rejects it.
    sink_ = std::make_unique<VChannelsServerSink>(
        [this](DispId dispid, ArgumentList& args) {
          ++calls_[dispid];
          return connection_.Invoke(dispid, args);
        });
    // Formulas name their inputs, so the control needs both directions: "Load" to its identifier,
    // with -1 for an unknown name, and the identifier back to "Load", with nullopt for an unknown
    // one.
    control_.SetChannelNames(
        [this](std::string_view name) { return name == "Load" ? static_cast<int32_t>(load_) : -1; },
        [this](int32_t id) {
          return id == static_cast<int32_t>(load_) ? std::optional<std::string>("Load")
                                                   : std::nullopt;
        });
  }
  void TearDown() override { vchannels_.Stop(); }
  VChannelPort* vchannels() override { return &vchannels_; }

  // Asks for identifiers with -1 as the selector and uses only the returned count; the array
  // passed by reference is there because the method takes one.
  int32_t ServerChannelCount() {
    ArgumentList ids = {In(Variant(int32_t{-1})), Ref(Variant(SafeArray()))};
    return connection_.Invoke(kDispVcGetChannelIDs, ids).value.I4();
  }
  // The method answers through its by-reference arguments, of which the name is the first after
  // the identifier. The call's own result is dropped, so a test sees a failure only as an
  // unexpected name.
  std::string ServerName(int32_t id) {
    ArgumentList args = {In(Variant(id)),   Ref(Variant("")),         Ref(Variant("")),
                         Ref(Variant("")),  Ref(Variant(int16_t{0})), Ref(Variant(0.0)),
                         Ref(Variant(0.0)), Ref(Variant(int16_t{0}))};
    (void)connection_.Invoke(kDispVcGetChannelInformation, args);
    return args[1].value.String().Text();
  }

  ExeModuleVChannelCore core_;
  CVChannelServer vchannels_;
  CConnection connection_;
  std::unique_ptr<CDataShare> source_;
  ChannelID load_ = 0;
  std::unique_ptr<VChannelsServerSink> sink_;
  std::map<DispId, int> calls_;  // IVChannels calls of the sink, by DISPID
  // Declared last and therefore destroyed first, while the sink it was given still exists.
  VChannel control_;
};

TEST_F(VChannelsServerSinkTest, FormulaChannelsAreCalculatedByTheServer) {
  control_.SetSink(sink_.get());
  int32_t twice = 0;
  std::string error;
  ASSERT_TRUE(control_.AddFormula("Twice", "Load * 2", &twice, &error)) << error;
  // The same source slot as the server's shows that the identifier was assigned there and not by
  // the control.
  EXPECT_EQ(SourceSlotOf(static_cast<ChannelID>(twice)), SourceSlotOf(vchannels_.SourceId()));
  EXPECT_EQ(ServerName(twice), "Twice");
  control_.SetInterval(twice, 0);  // calculated on every new input value

  // One input of 21 at kT0 is enough: with interval 0, "Load * 2" must give 42 at once.
  ASSERT_EQ(S_OK, Call(*source_, kDispAddValue,
                       {In(Variant(static_cast<int32_t>(load_))), In(Variant(21.0)),
                        In(Variant::Currency(static_cast<int64_t>(kT0)))})
                      .hr);
  VirtualValue value;
  ASSERT_TRUE(control_.QueryValue(twice, &value));
  EXPECT_EQ(value.value, 42.0);

  // Renaming goes by position, deleting by identifier; both have to reach the server, not just the
  // control's own list.
  control_.SetName(1, "Double");
  EXPECT_EQ(ServerName(twice), "Double");
  const int32_t ids[] = {twice};
  control_.DeleteChannels(ids);
  EXPECT_EQ(ServerChannelCount(), 0);
}

TEST_F(VChannelsServerSinkTest, TheDocumentFindsChannelsTheServerNumbered) {
  clsSettings document;
  document.SetVirtualChannelSink(sink_.get());
  auto& control = static_cast<VChannel&>(document.VChn());
  // Only the lookup from name to identifier is needed to add the formula, so the reverse one finds
  // nothing.
  control.SetChannelNames(
      [this](std::string_view name) { return name == "Load" ? static_cast<int32_t>(load_) : -1; },
      [](int32_t) { return std::optional<std::string>(); });
  int32_t id = 0;
  std::string error;
  ASSERT_TRUE(control.AddFormula("Sum", "Load + 1", &id, &error)) << error;
  EXPECT_EQ(ServerChannelCount(), 1);
  const ChannelPtr channel = document.GetChannelByID(id);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->Name(), "Sum");
  // Cleaning up the document must also take its channels off the server, or they would outlive the
  // configuration.
  ASSERT_TRUE(document.Cleanup());
  EXPECT_EQ(ServerChannelCount(), 0);
}

TEST_F(VChannelsServerSinkTest, ChannelsHeldBeforeTheServerTakeItsNumbers) {
  int32_t early = 0;
  std::string error;
  ASSERT_TRUE(control_.AddFormula("Early", "Load + 1", &early, &error)) << error;
  // Without a sink the control numbers channels itself, starting one above its default source
  // part.
  EXPECT_EQ(early, VChannel::kDefaultSourcePart + 1);
  control_.SetSink(sink_.get());
  // The source part is the top byte of an identifier; the mask clears the lower 24 bits of the
  // server's source identifier before comparing.
  EXPECT_EQ(static_cast<uint32_t>(control_.SourcePart()), vchannels_.SourceId() & 0xFF000000u);
  EXPECT_EQ(ServerChannelCount(), 1);
  // Attaching the sink renumbers the channel, so its identifier is fetched again by position; the
  // value in `early` is the old one.
  const int32_t now = control_.ChannelId(1);
  EXPECT_EQ(SourceSlotOf(static_cast<ChannelID>(now)), SourceSlotOf(vchannels_.SourceId()));
  EXPECT_EQ(control_.ChannelIndex(now), 1);
  EXPECT_EQ(ServerName(now), "Early");
}

TEST_F(VChannelsServerSinkTest, RestoredChannelsKeepTheirIdentifiers) {
  control_.SetSink(sink_.get());
  int32_t first = 0;
  int32_t kept = 0;
  std::string error;
  ASSERT_TRUE(control_.AddFormula("First", "1", &first, &error)) << error;
  ASSERT_TRUE(control_.AddFormula("Kept", "Load + 1", &kept, &error)) << error;
  // Deleting the first channel leaves "Kept" with an identifier that simple renumbering from the
  // start would not reproduce, which is what makes the check after the restore meaningful.
  const int32_t gone[] = {first};
  control_.DeleteChannels(gone);
  const std::vector<uint8_t> saved = control_.SaveSettings();
  // Saved first, then cleared, so that the server holds nothing when the restore begins.
  control_.Clear();
  ASSERT_EQ(ServerChannelCount(), 0);

  // Restored while the server is there, and handed to it after the restore.
  for (const bool sink_first : {true, false}) {
    SCOPED_TRACE(sink_first ? "sink, then restore" : "restore, then sink");
    VChannel reloaded;
    if (sink_first) reloaded.SetSink(sink_.get());
    ASSERT_EQ(S_OK, reloaded.RestoreSettings(saved));
    if (!sink_first) reloaded.SetSink(sink_.get());
    ASSERT_EQ(reloaded.ChannelCount(), 1);
    EXPECT_EQ(reloaded.ChannelId(1), kept);
    EXPECT_EQ(ServerChannelCount(), 1);
    EXPECT_EQ(ServerName(kept), "Kept");
    // Empties the server for the next round, which again expects exactly one channel.
    reloaded.Clear();
  }
}

TEST_F(VChannelsServerSinkTest, RosettesAreBuiltByTheServerInOneRequestAndKeepTheirIdentifiers) {
  // Three strain gauges of another source.
  std::vector<int32_t> gauges;
  // The gauges take the three identifiers after "Load" and the unit "m/m", which makes them strain
  // channels the rosette proposal can pick up.
  for (int i = 0; i < 3; ++i) {
    gauges.push_back(static_cast<int32_t>(load_) + 1 + i);
    ASSERT_EQ(S_OK, Call(*source_, kDispAddChannel,
                         {In(Variant(gauges.back())), In(Variant("Gauge" + std::to_string(i))),
                          In(Variant("")), In(Variant("m/m"))})
                        .hr);
  }
  control_.SetSink(sink_.get());
  // Drops whatever attaching the sink has called, so the counts below belong to the rosette alone.
  calls_.clear();
  control_.AddRosetteChannel();  // proposed on the server's strain channels
  // All six outputs come from a single request; setting them one by one would show up as
  // kDispVcSetChannel calls.
  EXPECT_EQ(1, calls_[kDispVcSetRosette]);
  EXPECT_EQ(0, calls_[kDispVcSetChannel]);
  ASSERT_EQ(6, control_.ChannelCount());
  EXPECT_EQ(6, ServerChannelCount());
  std::vector<int32_t> ids;
  for (int position = 1; position <= 6; ++position) {
    ids.push_back(control_.ChannelId(position));
    EXPECT_EQ(control_.Name(position), ServerName(ids.back())) << position;
  }
  EXPECT_EQ("Rosette1_eps1", control_.Name(1));
  EXPECT_EQ("Rosette1_sigmaV", control_.Name(6));
  EXPECT_EQ(control_.ChannelId(1), control_.CurrentChannel());
  // Its outputs are no candidates for gauges, though eps1 and eps2 are strains.
  EXPECT_EQ((std::vector<RosetteGauge>{
                {gauges[0], "Gauge0"}, {gauges[1], "Gauge1"}, {gauges[2], "Gauge2"}}),
            sink_->PossibleRosetteInputs());

  // Defined again without transverse sensitivity: the same channels, now
  // calculated as the rosette says.
  RosetteDefinition rosette =
      DefaultRosette(kRosetteRectangular, {gauges[0], gauges[1], gauges[2]}, "Rosette1");
  rosette.parameters.kt = 0;
  std::vector<int32_t> rebuilt;
  std::string error;
  ASSERT_TRUE(control_.SetRosette(rosette, &rebuilt, &error)) << error;
  // Defining a rosette under the same name must reuse its channels, since other parts of a
  // configuration may refer to them by identifier.
  EXPECT_EQ(ids, rebuilt);
  for (const int32_t gauge : gauges) {
    ASSERT_EQ(S_OK, Call(*source_, kDispAddValue,
                         {In(Variant(gauge)), In(Variant(0.001)),
                          In(Variant::Currency(static_cast<int64_t>(kT0)))})
                        .hr);
  }
  VirtualValue eps1;
  VirtualValue sigma1;
  ASSERT_TRUE(control_.QueryValue(ids[0], &eps1));
  ASSERT_TRUE(control_.QueryValue(ids[3], &sigma1));
  // The gauges' values travel in single precision.
  EXPECT_NEAR(0.001, eps1.value, 1e-9);
  // Equal strain in all three gauges means equal strain in every direction, so the stress is E *
  // eps / (1 - nu). With 210000 N/mm² and 0.3 that is 210 / 0.7 = 300. The tolerance leaves room
  // for the single-precision inputs.
  EXPECT_NEAR(300.0, sigma1.value, 1e-3);

  // Saved, gone from the server and restored: one request again, and the
  // outputs come back under their identifiers.
  const std::vector<uint8_t> saved = control_.SaveSettings();
  control_.Clear();
  ASSERT_EQ(0, ServerChannelCount());
  VChannel reloaded;
  // The sink is attached before the restore, so the restore itself has to send the rosette.
  reloaded.SetSink(sink_.get());
  calls_.clear();
  ASSERT_EQ(S_OK, reloaded.RestoreSettings(saved));
  EXPECT_EQ(1, calls_[kDispVcSetRosette]);
  EXPECT_EQ(6, ServerChannelCount());
  for (int position = 1; position <= 6; ++position) {
    // Positions count from 1, the vector from 0.
    EXPECT_EQ(ids[static_cast<size_t>(position - 1)], reloaded.ChannelId(position));
    EXPECT_EQ(reloaded.Name(position), ServerName(reloaded.ChannelId(position)));
  }
  // The bytes C2 B2 are the UTF-8 form of the superscript two; position 4 is the first stress
  // output.
  EXPECT_EQ("N/mm\xC2\xB2", reloaded.Units(4));
  reloaded.Clear();
}

}  // namespace
}  // namespace mv
