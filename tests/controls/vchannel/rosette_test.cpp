// Rosettes in the virtual-channel control without a server: which
// definitions are sound, how a rosette's outputs become its channels, and
// how they are saved.
#include "controls/vchannel/rosette.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/vchannel/vchannel.h"
#include "platform/property_bag.h"

namespace mv {
namespace {

// A rectangular rosette on gauges 11, 12 and 13 that asks for the given outputs. An output is
// asked for by having a name. Outputs count from 1 and names from 0, so output 7 is named "R_eps1"
// in names[6].
RosetteDefinition Rectangular(std::initializer_list<int> outputs) {
  RosetteDefinition rosette;
  rosette.gauges = {11, 12, 13};
  for (const int k : outputs) rosette.names[k - 1] = "R_" + std::string(RosetteOutput(k).suffix);
  return rosette;
}

TEST(RosetteTest, OnlySoundDefinitionsAreBuilt) {
  struct Case {
    const char* what;
    std::function<void(RosetteDefinition&)> change;
    const char* error;  // "" when sound
  };
  const std::vector<Case> cases{
      {"rectangular", [](RosetteDefinition&) {}, ""},
      {"tee without gauge C",
       [](RosetteDefinition& r) {
         // Starts from an empty definition because the names of outputs 7 and 10 would make a tee
         // unsound, as the next case shows. names[11] is output 12, which a tee does have.
         r = RosetteDefinition();
         r.parameters.type = kRosetteTee;
         r.gauges = {11, 12, 0};
         r.names[11] = "X";
       },
       ""},
      {"tee output 7", [](RosetteDefinition& r) { r.parameters.type = kRosetteTee; },
       "A Tee rosette has no output eps1"},
      {"no gauge C", [](RosetteDefinition& r) { r.gauges[2] = 0; }, "A delta or rectangular"},
      {"a gauge twice", [](RosetteDefinition& r) { r.gauges[1] = 11; }, "The rosette needs"},
      {"no outputs", [](RosetteDefinition& r) { r.names = {}; }, "Name at least one output"},
      {"type 3", [](RosetteDefinition& r) { r.parameters.type = 3; }, "Unknown rosette type"},
      {"modulus not a number", [](RosetteDefinition& r) { r.parameters.modulus = NAN; },
       "The rosette's material values"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one case's change cannot reach the next.
    RosetteDefinition rosette = Rectangular({7, 10});
    c.change(rosette);
    std::string error;
    EXPECT_EQ(*c.error == '\0', CheckRosette(rosette, &error));
    // The expected text need only be the start of the message. For the sound cases it is empty,
    // which find reports at 0 for whatever text there is.
    EXPECT_EQ(0u, error.find(c.error)) << error;
  }
  const RosetteDefinition tee = DefaultRosette(kRosetteTee, {1, 2, 3}, "T");
  // Three gauges are offered, but a tee uses two, so the third is dropped to 0.
  EXPECT_EQ(0, tee.gauges[2]);
  EXPECT_EQ("T_sigmaX", tee.names[11]);
  // A caller that does not want the reason may pass null for the error.
  EXPECT_TRUE(CheckRosette(tee, nullptr));
}

TEST(RosetteTest, ARosettesChannelsAreTheOutputsItNames) {
  VChannel control;
  std::vector<int32_t> ids;
  std::string error;
  // The identifiers come back in the order of the outputs, so ids[0] belongs to output 7 and
  // ids[1] to output 10.
  ASSERT_TRUE(control.SetRosette(Rectangular({7, 10}), &ids, &error)) << error;
  ASSERT_EQ(2u, ids.size());
  ASSERT_EQ(2, control.ChannelCount());
  EXPECT_EQ("R_eps1", control.Name(1));
  EXPECT_EQ("m/m", control.Units(1));
  EXPECT_EQ(-6, control.Exponent(1));
  EXPECT_EQ("N/mm\xC2\xB2", control.Units(2));
  EXPECT_EQ("Rosette", control.TypeText(2));
  // The output number comes first and the gauges last. No name lookup is set here, so the gauges
  // appear as their identifiers.
  EXPECT_EQ("ros_rect(10, 0.3, 0.3, 2, 210000, 11, 12, 13)", control.Formula(ids[1]));
  EXPECT_FALSE(control.IsMeasuring(1));  // calculated on every gauge value

  // Named anew with output 10 only: output 7 goes, output 10 keeps its
  // identifier; a tee on the same gauges is another rosette.
  const int32_t sigma1 = ids[1];
  RosetteDefinition changed = Rectangular({10});
  // The changed parameter does not make this another rosette: with the same type and gauges it
  // updates the one already held.
  changed.parameters.kt = 0;
  ASSERT_TRUE(control.SetRosette(changed, &ids, &error)) << error;
  EXPECT_EQ(std::vector<int32_t>{sigma1}, ids);
  ASSERT_EQ(1, control.ChannelCount());
  EXPECT_EQ(0, control.Channels()[0].rosette.kt);
  int32_t tee = 0;
  // Gauge C is 0, which makes this a tee. The empty name lets the control choose the stem, here
  // Rosette1.
  ASSERT_TRUE(control.AddRosette("", {11, 12, 0}, 12, &tee, &error)) << error;
  EXPECT_EQ(2, control.ChannelCount());
  EXPECT_EQ("Rosette1_sigmaX", control.Name(2));
  EXPECT_EQ("ros_tee(12, 0.3, 0.3, 2, 210000, 11, 12)", control.Formula(tee));
  // A refused definition changes nothing.
  EXPECT_FALSE(control.SetRosette(Rectangular({}), &ids, &error));
  EXPECT_EQ(2, control.ChannelCount());

  // A second control must take over identifiers and rosette parameters alike, and saving it again
  // must give the same bytes.
  VChannel back;
  ASSERT_EQ(S_OK, back.RestoreSettings(control.SaveSettings()));
  ASSERT_EQ(2, back.ChannelCount());
  EXPECT_EQ(control.Formula(sigma1), back.Formula(sigma1));
  EXPECT_EQ(control.Channels()[0].rosette, back.Channels()[0].rosette);
  EXPECT_EQ(back.SaveSettings(), control.SaveSettings());
}

TEST(RosetteTest, RosettesOfTheFirstStateFormBecomeOutputsOfDefaultRosettes) {
  // The earlier form kept no rosette and numbered outputs 7..14 from 0.
  PropertyBag one;
  (void)one.WriteProperty("Id", Variant(int32_t{0x07000001}));
  (void)one.WriteProperty("Kind", Variant(int16_t{1}));
  (void)one.WriteProperty("Name", Variant(std::string("Principal")));
  (void)one.WriteProperty("Input1", Variant(int32_t{5}));
  (void)one.WriteProperty("Input2", Variant(int32_t{6}));
  (void)one.WriteProperty("Input3", Variant(int32_t{7}));
  (void)one.WriteProperty("Output", Variant(int16_t{3}));
  // The state is built by hand as nested bags: Count says how many channels there are, and each
  // lies in its own bag, numbered from Channel1.
  PropertyBag bag;
  (void)bag.WriteProperty("Version", Variant(int32_t{1}));
  (void)bag.WriteProperty("Count", Variant(int32_t{1}));
  (void)bag.WriteBag("Channel1", one);
  VChannel control;
  ASSERT_EQ(S_OK, control.RestoreSettings(bag.Contents()));
  ASSERT_EQ(1, control.ChannelCount());
  // The saved Output 3 counts from 0 starting at output 7, so it becomes 7 + 3 = 10.
  EXPECT_EQ(10, control.Channels()[0].rosette_output);
  // The earlier form saved no parameters, so the restored channel must have the default ones.
  EXPECT_EQ(RosetteParameters(), control.Channels()[0].rosette);
  EXPECT_EQ("ros_rect(10, 0.3, 0.3, 2, 210000, 5, 6, 7)", control.Formula(0x07000001));
}

}  // namespace
}  // namespace mv
