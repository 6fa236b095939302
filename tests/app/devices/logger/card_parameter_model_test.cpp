/*
 * Checks how the channels of two logger cards, the amplifier in slot 1 and the analog input in
 * slot 3, present their settings to a grid as numbered parameters. The read tests compare ids,
 * values, texts and descriptions by position, because these lists run in parallel. The write tests
 * send id and value pairs through SetParameters or WriteParameters and then look at the property
 * puts and batch calls that reached the card control.
 */
#include "app/devices/logger/card_parameter_model.h"

#include <gtest/gtest.h>

#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "card_channel_fixture.h"
#include "common/sett_parameter.h"

namespace mv::testing {
namespace {

class CardParameterModelTest : public CardChannelFixture {
 protected:
  // Writes (id, value) pairs through the channel and returns the calls the
  // card control saw.
  std::vector<std::string> Write(const ChannelPtr& channel, std::vector<int32_t> ids,
                                 std::vector<float> values) {
    // Drops the calls left by earlier work on the card, so that the result holds just those of
    // this write.
    TakeCalls();
    channel->SetParameters(static_cast<int32_t>(ids.size()), ids, values);
    return TakeCalls();
  }
  // The value the grid reads for `id`.
  static float ValueOf(const ChannelPtr& channel, int32_t id) {
    std::vector<int32_t> ids;
    std::vector<float> values;
    std::vector<std::string> texts;
    channel->GetParameters(&ids, &values, &texts);
    // The id is searched for because its position differs between the two cards. A missing id
    // fails the test without ending it, and the -1 merely lets the caller's comparison run on.
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == id) return values[i];
    }
    ADD_FAILURE() << "no parameter " << id;
    return -1;
  }
};

TEST_F(CardParameterModelTest, AmplifierHasItsGroupsAndTwentyEightParametersInOrder) {
  auto channel = ChannelOf(Vantrel(), 1, 1);
  std::vector<int32_t> groups;
  EXPECT_EQ(6, channel->GetGroupDescriptions(&groups));
  EXPECT_EQ((std::vector<int32_t>{100, 200, 300, 400, 500, 600}), groups);

  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  ASSERT_EQ(28, channel->GetParameters(&ids, &values, &texts));
  // The order is part of the contract: the numeric ids come first and 2301 follows 2300, then the
  // four text parameters 1401, 1601, 2001 and 2201 close the list at positions 24 to 27.
  EXPECT_EQ((std::vector<int32_t>{100,  200,  300,  400,  500,  600,  700,  800,  900,  1000,
                                  1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000,
                                  2100, 2200, 2300, 2301, 1401, 1601, 2001, 2201}),
            ids);
  // Defaults of a new card: supply 4.5 V, sensor unit code 14, balance in
  // use; units beside the values.
  EXPECT_FLOAT_EQ(4.5f, values[0]);
  // Position 8 is id 900. Its code counts from 0 in the unit list checked below, so 14 stands for
  // N.
  EXPECT_FLOAT_EQ(14.0f, values[8]);
  EXPECT_FLOAT_EQ(1.0f, values[17]);
  EXPECT_EQ((std::vector<std::string>{"N/mm²", "-", "-", "-"}),
            std::vector<std::string>(texts.begin() + 24, texts.end()));
  // A text parameter has its content in the texts list and reads 0 as a number; a numeric one,
  // such as id 100 at position 0, has an empty text.
  EXPECT_EQ(0.0f, values[24]);
  EXPECT_EQ("", texts[0]);
}

TEST_F(CardParameterModelTest, DescriptionsAreExactAndReadableByTheGrid) {
  auto logger = Vantrel();
  struct Row {
    ChannelPtr channel;
    size_t count;
  };
  for (const Row& row : {Row{ChannelOf(logger, 1, 1), 28}, Row{ChannelOf(logger, 3, 1), 10}}) {
    std::vector<std::string> descriptions;
    ASSERT_EQ(static_cast<int32_t>(row.count),
              row.channel->GetParameterDescriptions(&descriptions));
    std::vector<int32_t> ids;
    std::vector<float> values;
    std::vector<std::string> texts;
    row.channel->GetParameters(&ids, &values, &texts);
    for (size_t i = 0; i < row.count; ++i) {
      clsSettParameter parameter;
      ASSERT_TRUE(parameter.AssignData(descriptions[i], 7)) << descriptions[i];
      // Descriptions and values must list the same ids in the same order, since a reader matches
      // them by position.
      EXPECT_EQ(ids[i], parameter.id);
    }
  }
  std::vector<std::string> tx2b;
  ChannelOf(logger, 1, 1)->GetParameterDescriptions(&tx2b);
  // The fields are id, name, type, lowest value, highest value and then the choices, separated by
  // semicolons. Within a name or a choice, each ~n= starts the wording for language n. Trailing
  // spaces belong to the name.
  EXPECT_EQ(
      "300;Polarity   ~7=Polarität   ~19=Polariteit   ~12=Polarité   ;I;0;1;Normal~19=Normaal;"
      "Inverted~7=Invertiert~19=Geïnverteerd~12=Inversée",
      tx2b[2]);
  // The limits must fit the choices: 23 units are listed, so the codes run from 0 to 22.
  EXPECT_EQ(
      "900;Unit     ~7=Einheit~19=Eenheid~12=Unité;I;0;22;%;bar;°C;g;g/mm²;G;Hz;inch;K;lbs;m;m/m;m/s;"
      "m/s²;N;Nm;N/mm²;Pa;ppm;psi;t;V;V/V",
      tx2b[8]);
  EXPECT_EQ("1500;Range Of    ~7=Eingabe über~19=Bereik van~12=Saisie par;I;0;2;"
            "Signal V/V~19=Versterker;Sensor~12=Capteur;Strain~7=Dehnung~19=Rekstroken"
            "~12=Déformation",
            tx2b[14]);
  // A float parameter gives limits but no choices, and a text parameter, as in the next check,
  // ends after its type letter.
  EXPECT_EQ("1600;Range       ~7=Messbereich~19=Meetbereik~12=Étendue;F;-1e30;1e30", tx2b[15]);
  EXPECT_EQ("1401;Unit     ~7=Einheit~19=Eenheid~12=Unité;s", tx2b[24]);

  clsSettParameter polarity;
  // Language 7 picks the ~7= wordings. Choices count from 0, so code 1 is the second one, and the
  // padding of the name survives the parsing.
  ASSERT_TRUE(polarity.AssignData(tx2b[2], 7));
  EXPECT_EQ("Polarität   ", polarity.Name);
  EXPECT_EQ(kParamChoice, polarity.VarType);
  EXPECT_EQ("Invertiert", polarity.SelectionText(1));

  std::vector<std::string> tx4v;
  ChannelOf(logger, 3, 1)->GetParameterDescriptions(&tx4v);
  EXPECT_EQ(
      "104;Input Type~7=Eingangstyp~19=Soort ingang~12=Type d'entrée;I;0;4;DCV;"
      "Current~7=Strom~19=Stroom~12=Courant;Resistance~7=Widerstand~19=Weerstand~12=Résistance;"
      "Thermocouple~7=Thermoelement~19=Thermokoppel;Pt-100",
      tx4v[1]);
  EXPECT_EQ("2201;Unit     ~7=Einheit~19=Eenheid~12=Unité;s", tx4v[9]);
}

TEST_F(CardParameterModelTest, AnalogInputHasThreeGroupsAndTenParametersInOrder) {
  auto channel = ChannelOf(Vantrel(), 3, 2);
  std::vector<int32_t> groups;
  EXPECT_EQ(3, channel->GetGroupDescriptions(&groups));
  EXPECT_EQ((std::vector<int32_t>{100, 500, 600}), groups);
  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  ASSERT_EQ(10, channel->GetParameters(&ids, &values, &texts));
  EXPECT_EQ((std::vector<int32_t>{101, 104, 2020, 2030, 2100, 2200, 2300, 2301, 2001, 2201}), ids);
  EXPECT_FALSE(texts[8].empty());
  // Both text parameters of this card, 2001 and 2201, show the same unit, the one BalanceUnits
  // returns.
  EXPECT_EQ(texts[8], texts[9]);
  EXPECT_EQ(texts[8], channel->BalanceUnits());
}

TEST_F(CardParameterModelTest, CodesAreRoundedHalfToEven) {
  auto logger = Vantrel();
  struct Row {
    int16_t slot;
    int32_t id;
    DispId property;
    float value;
    Variant sent;
  };
  // Ties go to the even neighbour: 1.5 gives 2, 0.5 gives 0, 2.5 gives 2 and 3.5 gives 4, while
  // 1.49 is no tie and gives 1. These values are sent as 16-bit integers. The last two rows are
  // real float parameters and must pass unrounded, with their sign.
  for (const Row& row : {Row{1, 200, 3, 1.5f, Variant(int16_t{2})},
                         Row{1, 200, 3, 0.5f, Variant(int16_t{0})},
                         Row{1, 600, 24, 1.49f, Variant(int16_t{1})},
                         Row{3, 104, 1019, 2.5f, Variant(int16_t{2})},
                         Row{3, 104, 1019, 3.5f, Variant(int16_t{4})},
                         Row{1, 100, 1, 2.25f, Variant(2.25f)},
                         Row{3, 2030, 1018, -0.75f, Variant(-0.75f)}}) {
    auto channel = ChannelOf(logger, row.slot, 1);
    Write(channel, {row.id}, {row.value});
    EXPECT_EQ(row.sent, writes_[row.property]) << row.id << " " << row.value;
  }
  // What the card took reads back.
  EXPECT_FLOAT_EQ(4.0f, ValueOf(ChannelOf(logger, 3, 1), 104));
}

TEST_F(CardParameterModelTest, SeveralValuesAreWrittenInOneBatchAndOneValueWithout) {
  auto logger = Vantrel();
  auto amplifier = ChannelOf(logger, 1, 1);
  // Parameter 200 is property 3 and 300 is property 2.
  EXPECT_EQ((std::vector<std::string>{"put 3"}), Write(amplifier, {200}, {1}));
  // The calls 45 and 46 enclose the batch on this card. The puts between them follow the caller's
  // order, here 200, 300, 100, and not the order of the ids.
  EXPECT_EQ((std::vector<std::string>{"45", "put 3", "put 2", "put 1", "46"}),
            Write(amplifier, {200, 300, 100}, {1, 1, 2}));
  // Text parameters and unknown ids write nothing.
  EXPECT_TRUE(Write(amplifier, {1601}, {1}).empty());
  EXPECT_TRUE(Write(amplifier, {999}, {1}).empty());
  // A count beyond the lists is held to them.
  TakeCalls();
  const std::vector<int32_t> ids{200};
  const std::vector<float> values{0};
  // The count of 5 is cut to the one pair given before the choice between single write and batch
  // is made, so no 45 and 46 appear.
  amplifier->SetParameters(5, ids, values);
  EXPECT_EQ((std::vector<std::string>{"put 3"}), TakeCalls());

  auto analog = ChannelOf(logger, 3, 1);
  EXPECT_EQ((std::vector<std::string>{"put 1019"}), Write(analog, {104}, {1}));
  // This card encloses its batch in 2006 and 2007. The text parameter 2001 is among the three ids
  // but causes no put.
  EXPECT_EQ((std::vector<std::string>{"2006", "put 1013", "put 1014", "2007"}),
            Write(analog, {2100, 2200, 2001}, {5, 1, 0}));
}

TEST_F(CardParameterModelTest, FailingWriteStopsButEndsTheBatch) {
  auto amplifier = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(Vantrel(), 1, 1));
  TakeCalls();
  // A code beyond 16 bits fails before it is written; the supply before it
  // stays written and reaches the card.
  const std::vector<int32_t> ids{100, 200, 300};
  // 40000 exceeds 32767, the largest 16-bit value, so parameter 200 fails. Parameter 300 is then
  // never reached, yet 46 must still follow, or the batch would stay open.
  const std::vector<float> values{3.0f, 40000.0f, 1.0f};
  EXPECT_EQ(DISP_E_OVERFLOW, amplifier->WriteParameters(3, ids, values));
  EXPECT_EQ((std::vector<std::string>{"45", "put 1", "46"}), TakeCalls());
  EXPECT_FLOAT_EQ(3.0f, ValueOf(amplifier, 100));
  // A value the card refuses (supply above 5 V) is the caller's error.
  const std::vector<int32_t> supply{100};
  const std::vector<float> high{9.0f};
  EXPECT_TRUE(FAILED(amplifier->WriteParameters(1, supply, high)));
  EXPECT_FLOAT_EQ(3.0f, ValueOf(amplifier, 100));
}

}  // namespace
}  // namespace mv::testing
