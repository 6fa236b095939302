/*
 * Tests the virtual-channel control through its public calls, both alone and with a calculating
 * server attached. Alone, the control numbers its channels itself from its source part; with a
 * server, definitions go through FakeSink, which assigns the identifiers the control then uses.
 * The tests cover checking of formulas, rosettes as single requests, positions after deletes,
 * saving and restoring, type texts by language and the handover to a server. Some calls take a
 * channel's position, counted from 1, and others its identifier, so the two must not be mixed up.
 */
#include "controls/vchannel/vchannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "common/string_table.h"
#include "platform/property_bag.h"

namespace mv {
namespace {

// The calculating server as the control sees it.
class FakeSink final : public VirtualChannelSink {
 public:
  int32_t SourcePart() override { return 0x0C000000; }
  // Numbers a channel it does not hold yet, as the server does.
  bool DefineChannel(VirtualChannelSpec* channel) override {
    if (defined.count(channel->id) == 0) channel->id = 0x0C000000 + next++;
    defined[channel->id] = *channel;
    return true;
  }
  // Numbers output k of the n-th rosette 0x0C000000 + 0x100 * n + k.
  bool DefineRosette(const RosetteDefinition& rosette,
                     std::vector<std::pair<int16_t, int32_t>>* outputs) override {
    rosettes.push_back(rosette);
    // A repeated request for the rosette with third gauge 23 must get the same numbers again, so
    // its n is fixed at 1. Other rosettes use the count of requests so far, this one included: the
    // third request gives output 10 the identifier 0x0C00030A.
    const auto n = static_cast<int32_t>(rosette.gauges[2] == 23 ? 1 : rosettes.size());
    outputs->clear();
    for (int16_t k = 1; k <= kRosetteOutputCount; ++k) {
      if (!rosette.names[k - 1].empty()) outputs->emplace_back(k, 0x0C000000 + 0x100 * n + k);
    }
    return true;
  }
  void RemoveChannel(int32_t id) override { defined.erase(id); }
  std::vector<RosetteDefinition> rosettes;
  int32_t next = 1;
  bool LatestValue(int32_t id, VirtualValue* value) override {
    // Only channels from DefineChannel have a value here; rosette outputs are not entered in
    // defined.
    if (!defined.count(id)) return false;
    value->value = 42.5;
    return true;
  }
  bool SetOutput(int32_t, double value) override {
    last_output = value;
    return true;
  }
  std::map<int32_t, VirtualChannelSpec> defined;
  double last_output = 0;
};

TEST(VChannelTest, FormulasAreCheckedBeforeTheyAreKept) {
  VChannel control;
  // The two lookups are opposite directions: name to identifier, with -1 for an unknown name, and
  // identifier to name, with nullopt for an unknown identifier.
  control.SetChannelNames([](std::string_view name) { return name == "Force" ? 0x09000041 : -1; },
                          [](int32_t id) -> std::optional<std::string> {
                            if (id == 0x09000041) return "Force";
                            return std::nullopt;
                          });
  int32_t id = 0;
  std::string error;
  // In turn an operand is missing, a bracket stays open, a name is unknown and a function gets one
  // argument too many.
  for (const char* bad : {"1 +", "(2", "Nobody * 2", "sqrt(1, 2)"}) {
    EXPECT_FALSE(control.AddFormula("x", bad, &id, &error)) << bad;
    EXPECT_NE(error, "");
  }
  EXPECT_EQ(control.ChannelCount(), 0);
  ASSERT_TRUE(control.AddFormula("Twice", "Force*2", &id, &error)) << error;
  // The refused formulas used up no number, so the first kept channel gets the first one.
  EXPECT_EQ(id, VChannel::kDefaultSourcePart + 1);
  const std::string kept = control.Formula(id);
  EXPECT_NE(kept.find("Force"), std::string::npos);
  int32_t second = 0;
  // The lookup above knows only Force, so Twice has to be found among the control's own channels.
  ASSERT_TRUE(control.AddFormula("More", "Twice + 1", &second, &error)) << error;
  EXPECT_FALSE(control.SetFormula(second, "Twice +", &error));
  // A refused formula must not blank the one already in place.
  EXPECT_NE(control.Formula(second), "");
}

// A rosette reaches the server as one rosette request naming its outputs;
// the control shows each output's rosette call over its gauges' names.
TEST(VChannelTest, RosettesAreHandedToTheServerAsOneRosetteRequest) {
  VChannel control;
  // No name leads to a gauge here; the rosette is given identifiers, and names are needed only to
  // show its formula.
  control.SetChannelNames([](std::string_view) { return -1; },
                          [](int32_t id) -> std::optional<std::string> {
                            if (id == 21) return "Gauge A";
                            if (id == 22 || id == 23) return "G" + std::to_string(id);
                            return std::nullopt;
                          });
  FakeSink sink;
  control.SetSink(&sink);
  int32_t rosette = 0;
  std::string error;
  ASSERT_TRUE(control.AddRosette("Principal", {21, 22, 23}, 8, &rosette, &error)) << error;
  ASSERT_EQ(1u, sink.rosettes.size());
  EXPECT_EQ("Principal", sink.rosettes[0].names[7]);
  EXPECT_EQ((std::array<int32_t, 3>{21, 22, 23}), sink.rosettes[0].gauges);
  // Output 8 of rosette 1: 0x0C000000 + 0x100 * 1 + 8.
  EXPECT_EQ(0x0C000108, rosette);
  // A name with a space is put in quotes, while a plain one such as G22 stands bare.
  EXPECT_EQ(control.Formula(rosette),
            "ros_rect(8, 0.3, 0.3, 2, 210000, \"Gauge A\", G22, G23)");
  // A second output of the same rosette: the request names both.
  int32_t second = 0;
  // The same three gauges mean the same rosette, so the control sends its whole definition again
  // with output 7 added. The empty name is filled in as Rosette1_eps1.
  ASSERT_TRUE(control.AddRosette("", {21, 22, 23}, 7, &second, &error)) << error;
  ASSERT_EQ(2u, sink.rosettes.size());
  EXPECT_EQ("Principal", sink.rosettes[1].names[7]);
  EXPECT_EQ("Rosette1_eps1", sink.rosettes[1].names[6]);
  EXPECT_EQ(2, control.ChannelCount());
  // A gauge without a name shows as its identifier.
  int32_t unnamed = 0;
  ASSERT_TRUE(control.AddRosette("", {21, 22, 99}, 10, &unnamed, &error)) << error;
  EXPECT_EQ(control.Formula(unnamed), "ros_rect(10, 0.3, 0.3, 2, 210000, \"Gauge A\", G22, 99)");
  // Output 16 does not exist. The control refuses it by itself, so the server's count of requests
  // stays at 3.
  EXPECT_FALSE(control.AddRosette("", {21, 22, 23}, 16, &unnamed, &error));
  EXPECT_EQ(3u, sink.rosettes.size());
}

TEST(VChannelTest, PositionsAndIdentifiersStayConsistentAcrossDeletes) {
  VChannel control(0x0B000000);
  int changes = 0;
  control.SetChangeHandler([&changes] { ++changes; });
  int32_t ids[3];
  std::string error;
  for (int i = 0; i < 3; ++i) {
    // An empty name makes the control choose one, VChannel2 for the second channel.
    ASSERT_TRUE(control.AddFormula("", std::to_string(i), &ids[i], &error)) << error;
  }
  EXPECT_EQ(control.Name(2), "VChannel2");
  EXPECT_EQ(control.ChannelIndex(ids[2]), 3);
  // The second identifier belongs to no channel and is passed over without stopping the delete.
  const int32_t gone[] = {ids[0], 12345};
  control.DeleteChannels(gone);
  EXPECT_EQ(control.ChannelIndex(ids[0]), -1);
  // Channels behind a deleted one move up, here from position 3 to 2, but keep their identifiers.
  EXPECT_EQ(control.ChannelIndex(ids[2]), 2);
  EXPECT_EQ(control.ChannelId(1), ids[1]);
  int32_t next = 0;
  ASSERT_TRUE(control.AddFormula("", "7", &next, &error));
  EXPECT_EQ(next, ids[2] + 1);  // identifiers are never given out twice while held
  // Three channels are held again, so 0 and 4 lie just outside the valid positions 1 to 3. Reads
  // there give 0 or an empty text, and writes are ignored.
  for (int32_t position : {0, -1, 4, 1000}) {
    EXPECT_EQ(control.ChannelId(position), 0);
    EXPECT_EQ(control.Name(position), "");
    control.SetName(position, "ignored");
  }
  // Three adds, one delete call and one more add make five. The SetName calls outside the range
  // must not report a change.
  EXPECT_EQ(changes, 5);
  control.Clear();
  EXPECT_EQ(control.ChannelCount(), 0);
}

TEST(VChannelTest, SettingsRoundTripAndDamagedBytesKeepTheOldChannels) {
  VChannel control;
  int32_t formula = 0;
  int32_t rosette = 0;
  std::string error;
  ASSERT_TRUE(control.AddFormula("F", "3*4", &formula, &error));
  ASSERT_TRUE(control.AddRosette("R", {11, 12, 13}, 5, &rosette, &error));
  control.SetInterval(formula, 250);
  control.SetTrip(rosette, 3, VirtualTrip{"Limit", 2, 9.5, 0.5, 100});
  // SetDescription takes the position, unlike SetInterval, SetTrip and SetLimits around it, which
  // take the identifier.
  control.SetDescription(1, "product");
  EXPECT_TRUE(control.SetLimits(formula, -1.5, 2.5));
  // A limit that is not finite refuses the pair as a whole: after the restore below, the limits
  // are still -1.5 and 2.5.
  EXPECT_FALSE(control.SetLimits(formula, -1.5, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(control.SetLimits(12345, 0, 1));
  const std::vector<uint8_t> bytes = control.SaveSettings();

  VChannel back;
  ASSERT_EQ(S_OK, back.RestoreSettings(bytes));
  // Equal bytes show that whatever is saved also survives the restore, beyond the fields checked
  // one by one below.
  EXPECT_EQ(back.SaveSettings(), bytes);
  ASSERT_EQ(back.Channels().size(), 2u);
  EXPECT_EQ(back.Channels()[1].rosette_inputs, (std::array<int32_t, 3>{11, 12, 13}));
  EXPECT_EQ(back.QueryTrips(rosette)[3].name, "Limit");
  EXPECT_EQ(back.Interval(formula), 250);
  EXPECT_EQ(back.Channels()[0].lower_limit, -1.5);
  EXPECT_EQ(back.Channels()[0].upper_limit, 2.5);

  std::vector<std::vector<uint8_t>> damaged = {{}, {1, 2, 3}};
  // Only the last byte is missing, so nearly all of the state is still readable and must be
  // refused all the same.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  damaged.push_back(cut);
  // Twice the same identifier.
  VChannel twice;
  ASSERT_TRUE(twice.AddFormula("A", "1", &formula, &error));
  std::vector<uint8_t> same = twice.SaveSettings();
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.SetContents(same));
  PropertyBag one;
  ASSERT_EQ(S_OK, bag.ReadBag("Channel1", &one));
  // The same channel bag is stored under a second name, and Count is raised to 2 to match.
  ASSERT_EQ(S_OK, bag.WriteBag("Channel2", one));
  ASSERT_EQ(S_OK, bag.WriteProperty("Count", Variant(int32_t{2})));
  damaged.push_back(bag.Contents());
  // Count now promises far more channels than the two bags present.
  ASSERT_EQ(S_OK, bag.WriteProperty("Count", Variant(int32_t{1000000})));
  damaged.push_back(bag.Contents());
  // A limit that is no finite number.
  ASSERT_EQ(S_OK, one.WriteProperty("LowerLimit", Variant(std::nan(""))));
  ASSERT_EQ(S_OK, bag.WriteBag("Channel1", one));
  // Count returns to 1, so neither the repeated identifier nor the excessive count is at work and
  // the limit is left as the fault.
  ASSERT_EQ(S_OK, bag.WriteProperty("Count", Variant(int32_t{1})));
  damaged.push_back(bag.Contents());
  // The control already holds two channels, and each refusal must leave them in place, so a state
  // has to be checked in full before it replaces anything.
  for (const auto& d : damaged) {
    EXPECT_EQ(E_INVALIDARG, back.RestoreSettings(d));
    EXPECT_EQ(back.ChannelCount(), 2);
  }
}

TEST(VChannelTest, TypeTextsAreReadFromTheTableInTheProgramsLanguage) {
  // German texts only: French falls back to English.
  static constexpr StringTable::Entry kEntries[] = {
      {1491, "Formula"}, {1492, "Output"}, {1493, "Rosette"},
      {3491, "Formel"},  {3492, "Ausgang"}, {3493, "Rosette (de)"}};
  // A German entry has the number of its English one plus 2000, such as 1491 and 3491. There are
  // no French entries.
  const StringTable table("VChannelTypes", kEntries);
  // Returns the table that was installed before, which is kept to be put back at the end.
  const StringTable* installed = InstallStringTable(&table);

  VChannel made;
  int32_t id = 0;
  std::string error;
  ASSERT_TRUE(made.AddFormula("F", "1", &id, &error)) << error;
  ASSERT_TRUE(made.AddFormula("O", "2", &id, &error)) << error;
  ASSERT_TRUE(made.AddRosette("R", {11, 12, 13}, 5, &id, &error)) << error;
  // The second channel is one the program writes to.
  PropertyBag bag;
  ASSERT_EQ(S_OK, bag.SetContents(made.SaveSettings()));
  PropertyBag second;
  ASSERT_EQ(S_OK, bag.ReadBag("Channel2", &second));
  // The flag is set in the saved state, and after the restore it turns the type text of this
  // formula channel from Formula to Output.
  ASSERT_EQ(S_OK, second.WriteProperty("Writable", Variant(true)));
  ASSERT_EQ(S_OK, bag.WriteBag("Channel2", second));
  VChannel control;
  ASSERT_EQ(S_OK, control.RestoreSettings(bag.Contents()));

  struct Row {
    int32_t language_id;
    std::vector<std::string> types;
  };
  for (const Row& row : {Row{kLanguageEnglish, {"Formula", "Output", "Rosette"}},
                         Row{kLanguageGerman, {"Formel", "Ausgang", "Rosette (de)"}},
                         Row{kLanguageFrench, {"Formula", "Output", "Rosette"}}}) {
    // The language changes while the channels stay, so the texts must follow it without a new
    // restore.
    control.SetLanguage(row.language_id);
    EXPECT_EQ(row.types, (std::vector<std::string>{control.TypeText(1), control.TypeText(2),
                                                   control.TypeText(3)}))
        << row.language_id;
  }
  EXPECT_EQ("", control.TypeText(4));
  // The installed table is shared by the whole program, and this one is a local object, so it must
  // not stay installed after the test returns.
  InstallStringTable(installed);
}

TEST(VChannelTest, ChannelsGoToTheCalculatingServerWhenThereIsOne) {
  VChannel control;
  int32_t kept = 0;
  std::string error;
  ASSERT_TRUE(control.AddFormula("Early", "1", &kept, &error));
  VirtualValue value;
  // Without a server nothing calculates, so there is no value to give.
  EXPECT_FALSE(control.QueryValue(kept, &value));
  FakeSink sink;
  // Attaching the server hands it the channel added earlier, which gets the number 0x0C000001. The
  // identifier in kept is void from here on and has to be read again by position.
  control.SetSink(&sink);
  EXPECT_EQ(control.SourcePart(), 0x0C000000);
  EXPECT_EQ(sink.defined.count(kept), 0u);  // numbered anew by the server
  kept = control.ChannelId(1);
  EXPECT_EQ(sink.defined.count(kept), 1u);
  int32_t added = 0;
  ASSERT_TRUE(control.AddFormula("Late", "2", &added, &error));
  // The server's second number, since Early took the first.
  EXPECT_EQ(added, 0x0C000002);
  ASSERT_TRUE(control.QueryValue(kept, &value));
  EXPECT_EQ(value.value, 42.5);
  const int32_t ids[] = {kept, added};
  control.DeleteChannels(ids);
  EXPECT_TRUE(sink.defined.empty());
  // FakeSink would accept an output for any identifier, so the refusal comes from the control,
  // which no longer holds this channel.
  EXPECT_FALSE(control.SetOutput(kept, 1));
}

}  // namespace
}  // namespace mv
