// The measuring-system channel adapter: its members, the interval it sets
// and the parameter model of the settings editor.
#include <gtest/gtest.h>

#include "app/devices/measuring_system/tr5120_parameters.h"
#include "tests/app/devices/measuring_system/device_fixture.h"

namespace mv::testing {
namespace {

using namespace tr5120;

// The first two numbers are the module's place and the third is the channel, counted from 0: {0,
// 1, 0, 0} is called Channel_A1.1. kDc and kStrain lie on the analog module at A1, kOutput on the
// digital module at A3.
constexpr ChannelAt kDc{0, 1, 0, 0};
constexpr ChannelAt kStrain{0, 1, 3, 0};
constexpr ChannelAt kOutput{0, 3, 1, 2};

class Tr5120ChannelTest : public DeviceFixture {
 protected:
  // The base has to run first: Add needs the document, the registered control and the bus that it
  // sets up.
  void SetUp() override {
    DeviceFixture::SetUp();
    device_ = Add();
  }
  HRESULT Put(ChannelAt at, DispId dispid, Variant value) {
    return device_->calls().Put(dispid, at, std::move(value));
  }
  // Returns the texts of list 1610 for the channel's present settings. The channel is looked up
  // anew at each call, and the returned count has to match the number of texts.
  std::vector<std::string> Ranges(ChannelAt at) {
    std::vector<int16_t> values;
    std::vector<std::string> texts;
    const int16_t n = ChannelOf(*device_, at)->GetListItems(1610, &values, &texts);
    EXPECT_EQ(static_cast<size_t>(n), texts.size());
    return texts;
  }
  std::shared_ptr<clsTR5120Device> device_;
};

// Two views of one name are compared: ChannelName of the device gives what is stored, while Name
// of the channel puts the default built from the address in place of an empty stored name.
TEST_F(Tr5120ChannelTest, NameKeepsTheDefaultWithoutStoringIt) {
  auto channel = ChannelOf(*device_, kDc);
  ASSERT_NE(nullptr, channel);
  EXPECT_EQ(kChannelTypeMeasuring, channel->ChannelType());
  EXPECT_EQ("Channel_A1.1", channel->Name());
  RecordingControl& control = ControlOf(*device_);
  channel->SetName("Force");
  EXPECT_EQ("Force", device_->ChannelName(0, 1, 0, 0));
  // The name it has already: nothing is written.
  const int writes = control.Writes(kChannelName);
  channel->SetName("Force");
  EXPECT_EQ(writes, control.Writes(kChannelName));
  // Exactly the default name: no name of its own is stored.
  channel->SetName("Channel_A1.1");
  EXPECT_EQ("", device_->ChannelName(0, 1, 0, 0));
  EXPECT_EQ("Channel_A1.1", channel->Name());
}

TEST_F(Tr5120ChannelTest, FieldsReadTheControlAtEachCall) {
  auto channel = ChannelOf(*device_, kStrain);
  // A second lookup of the same address, used to read back what was written through the first.
  auto twin = ChannelOf(*device_, kStrain);
  EXPECT_EQ("m/m", channel->Units());
  EXPECT_EQ(-6, channel->DefaultExponent());
  // Has no effect: the exponent follows from the unit, and m/m stays at -6.
  channel->SetDefaultExponent(3);
  EXPECT_EQ(-6, channel->DefaultExponent());
  channel->SetTareValue(1.5);
  channel->SetTareUse(true);
  EXPECT_EQ(1.5, twin->TareValue());
  EXPECT_TRUE(twin->TareUse());
  channel->SetBalanceValue(9);  // reaches the control through parameter 1901 only
  EXPECT_EQ(0, twin->BalanceValue());
  channel->SetPeakValueHigh(4);
  EXPECT_EQ(4, twin->PeakValueHigh());
  EXPECT_FALSE(channel->CanPasteSettingsFromClipboard());
  EXPECT_FALSE(channel->PasteSettingsFromClipboard());
  EXPECT_EQ("?", channel->InputTypeName());

  // The exponent follows kUnits and the balance text follows kBalanceUnits, so each row writes its
  // code to both. The unknown code 42 gives exponent 0 and an empty text rather than an error.
  const struct {
    int16_t code;
    int16_t exponent;
    const char* balance_units;
  } units[] = {{1, 252, "V"}, {2, -6, "m/m"}, {3, 0, "°C"}, {9, 252, "Ohms"}, {42, 0, ""}};
  for (const auto& row : units) {
    ASSERT_EQ(S_OK, Put(kStrain, kUnits, Variant(row.code)));
    ASSERT_EQ(S_OK, Put(kStrain, kBalanceUnits, Variant(row.code)));
    EXPECT_EQ(row.exponent, channel->DefaultExponent()) << row.code;
    EXPECT_EQ(row.balance_units, channel->BalanceUnits()) << row.code;
  }
  // The loop ended with the unknown code 42, so a code that has a text is needed before the
  // language is switched.
  ASSERT_EQ(S_OK, Put(kStrain, kBalanceUnits, Variant(int16_t{9})));
  Program().lang_offset = 2000;
  EXPECT_EQ("Ohm", channel->BalanceUnits());
}

TEST_F(Tr5120ChannelTest, IntervalCodes) {
  auto dc = ChannelOf(*device_, kDc);
  // A small positive interval is raised to 1, a negative one becomes 0, and 2e9 is cut to 1e9, all
  // without an error. 1005 ends up as 1010 in the control, and 1002 reports that this differs from
  // the request. The error belongs to the latest write, so it is read after each row.
  const struct {
    double written;
    int32_t in_control;
    int16_t error;
  } rows[] = {{0.3, 1, 0}, {-5, 0, 0}, {2e9, 1000000000, 0}, {200.4, 200, 0}, {1005, 1010, 1002}};
  for (const auto& row : rows) {
    dc->PutScanInterval(row.written);
    EXPECT_EQ(row.in_control, device_->calls().I4(kMeasInterval, kDc)) << row.written;
    EXPECT_EQ(row.error, dc->IntervalSetError()) << row.written;
  }
  auto output = ChannelOf(*device_, kOutput);
  output->PutScanInterval(100);
  EXPECT_EQ(1003, output->IntervalSetError());  // outputs are not measured

  ASSERT_EQ(S_OK, Put(kDc, kMeasType, Variant(int16_t{0})));
  dc->PutScanInterval(500);
  EXPECT_EQ(1001, dc->IntervalSetError());
  EXPECT_EQ(500, device_->calls().I4(kMeasInterval, kDc));  // still written
  // With measuring type 0 the interval reads as 0 although the control holds 500, so a 0 here does
  // not mean that nothing is stored.
  EXPECT_EQ(0, dc->ScanInterval());
}

TEST_F(Tr5120ChannelTest, ParametersMapOntoTheControl) {
  auto channel = ChannelOf(*device_, kStrain);
  std::vector<int32_t> groups;
  EXPECT_EQ(5, channel->GetGroupDescriptions(&groups));
  EXPECT_EQ((std::vector<int32_t>{100, 250, 300, 400, 500}), groups);
  std::vector<std::string> descriptions;
  ASSERT_EQ(14, channel->GetParameterDescriptions(&descriptions));
  // Fields are separated by semicolons: id, name, type letter, then the limits. Inside a text,
  // ~7=, ~19= and ~12= introduce the German, Dutch and French versions after the English one.
  EXPECT_EQ("2030;Tare    ~7=Tara    ~19=Tarra   ~12=Valeur de tare;F;-1e30;1e30",
            descriptions[12]);
  // Type C is a choice: after the limits 0 and 19 come pairs of value and text. Comparing find
  // with 0 ties the match to the start of the description.
  EXPECT_EQ(0u, descriptions[0].find("102;Input Type        ~7=Eingangstyp         ~19=Soort "
                                     "ingang        ~12=Type d'entrée;C;0;19;"
                                     "0;None~7=Keine~19=Geen~12=Aucun;1;DC"));
  EXPECT_NE(std::string::npos,
            descriptions[0].find(";17;TC Type T~7=TE Typ T~19=TK Type T~12=TC type T;18;"));
  EXPECT_EQ(')', descriptions[0].back());

  // Switches read back as 1 below, not as the 2 or -1 written here.
  for (float on : {2.0f, -1.0f}) {
    SetOne(*channel, 1800, on);
    SetOne(*channel, 2020, on);
  }
  SetOne(*channel, 1901, 0.25f);
  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  ASSERT_EQ(14, channel->GetParameters(&ids, &values, &texts));
  // The three lists run in parallel, so position 8 is parameter 1800 in each of them; the
  // positions used below rely on this fixed order.
  EXPECT_EQ(1800, ids[8]);
  EXPECT_EQ(1, values[8]);
  EXPECT_EQ(1, values[11]);
  EXPECT_EQ(0.25f, values[9]);
  EXPECT_EQ("m/m", texts[13]);
  SetOne(*channel, 1800, 0);
  channel->GetParameters(&ids, &values, &texts);
  EXPECT_EQ(0, values[8]);

  // Units and unknown ids write nothing, but the batch is opened.
  RecordingControl& control = ControlOf(*device_);
  // Closes the batch left open by the calls above. The next SetOne therefore opens a new one, and
  // the two after it join that batch, which is why three calls add just one entry.
  channel->SendParameters();
  const size_t calls = control.calls.size();
  for (int32_t id : {2001, 2031, 4711}) SetOne(*channel, id, 1);
  EXPECT_EQ(calls + 1, control.calls.size());
  EXPECT_EQ(kSetLocalParam, control.calls.back().first);
  // 70000 does not fit a 16-bit parameter: not written, and the list ends
  // there.
  const int32_t ids3[] = {1100, 102, 1200};
  const float values3[] = {2.5f, 70000, 3};
  channel->SetParameters(3, ids3, values3);
  EXPECT_EQ(kMeasStrainFull, device_->calls().I2(kMeasType, kStrain));
  // 1100 came before the value that did not fit and stays written; 1200 came after it, so the
  // bridge factor is still 1.
  EXPECT_EQ(2.5f, device_->calls().R4(kKFactor, kStrain));
  EXPECT_EQ(1.0f, device_->calls().R4(kBridgeFactor, kStrain));

  auto none = ChannelOf(*device_, kDc);
  ASSERT_EQ(S_OK, Put(kDc, kMeasType, Variant(int16_t{0})));
  none->GetParameters(&ids, &values, &texts);
  EXPECT_EQ(0, values[0]);
  EXPECT_EQ("", texts[10]);
}

TEST_F(Tr5120ChannelTest, RangeListsFollowTheInputType) {
  const ChannelAt at = kDc;
  const auto set = [&](int16_t type, int16_t units = -1) {
    ASSERT_EQ(S_OK, Put(at, kMeasType, Variant(type)));
    if (units >= 0) {
      ASSERT_EQ(S_OK, Put(at, kUnits, Variant(units)));
    }
  };
  set(5);
  // Strain ranges need excitation, K factor and bridge factor, so all three are set before the
  // first comparison.
  ASSERT_EQ(S_OK, Put(at, kExcitation, Variant(int16_t{10})));
  ASSERT_EQ(S_OK, Put(at, kKFactor, Variant(2.0f)));
  ASSERT_EQ(S_OK, Put(at, kBridgeFactor, Variant(1.0f)));
  EXPECT_EQ((std::vector<std::string>{"+/-270000 µm/m", "+/-30000 µm/m", "+/-3000 µm/m"}),
            Ranges(at));
  const std::vector<std::string> plain{"+/-1000 mV", "+/-100 mV", "+/-10 mV"};
  // With a K factor of 0 the list falls back to plain voltages. Further down the K factor is
  // restored first, so that the excitation of 0 is tested by itself.
  ASSERT_EQ(S_OK, Put(at, kKFactor, Variant(0.0f)));
  EXPECT_EQ(plain, Ranges(at));
  ASSERT_EQ(S_OK, Put(at, kKFactor, Variant(2.0f)));
  ASSERT_EQ(S_OK, Put(at, kExcitation, Variant(int16_t{0})));
  EXPECT_EQ(plain, Ranges(at));

  auto channel = ChannelOf(*device_, at);
  set(2);
  EXPECT_EQ((std::vector<std::string>{"+/- 50 mA"}), Ranges(at));
  // Item numbers are not positions in the list: the only range of this type has number 1, and 0 is
  // unknown.
  EXPECT_EQ("?", channel->GetListItemName(1610, 0));
  EXPECT_EQ("+/- 50 mA", channel->GetListItemName(1610, 1));
  set(13, 3);
  EXPECT_EQ((std::vector<std::string>{"-200 - 1370 °C"}), Ranges(at));
  set(13, 7);
  // The Celsius range converted: -200 * 1.8 + 32 = -328 and 1370 * 1.8 + 32 = 2498.
  EXPECT_EQ((std::vector<std::string>{"-328 - 2498 °F"}), Ranges(at));
  set(13, 6);
  // Shifted by 273: -200 becomes 73 and 1370 becomes 1643.
  EXPECT_EQ((std::vector<std::string>{"73 - 1643 K"}), Ranges(at));
  set(37);
  // The excitation was left at 0 above. Value 10 is listed as 5.0 V, and 1000, 100 and 10 mV
  // divided by 5 V give 200, 20 and 2.0 mV/V.
  ASSERT_EQ(S_OK, Put(at, kExcitation, Variant(int16_t{10})));
  EXPECT_EQ((std::vector<std::string>{"+/-200 mV/V", "+/-20 mV/V", "+/-2.0 mV/V"}), Ranges(at));
  const std::vector<std::string> volts{"+/-10 V", "+/-1000 mV", "+/-100 mV", "+/-10 mV"};
  for (int16_t type : {18, 19, 50}) {
    set(type);
    EXPECT_EQ(volts, Ranges(at)) << type;
  }
  // The loop leaves type 50 set; 4 is not a number of any of its four ranges.
  EXPECT_EQ("?", channel->GetListItemName(1610, 4));
  EXPECT_EQ("?", channel->GetListItemName(710, 3));
  std::vector<int16_t> values;
  std::vector<std::string> texts;
  // A list without items is reported by the count 0.
  EXPECT_EQ(0, channel->GetListItems(710, &values, &texts));
}

TEST(Tr5120ParametersTest, TrimAndListTexts) {
  // Each expected value is 95 percent of the input, for example 2 * 0.95 = 1.9, over seven powers
  // of ten. EXPECT_FLOAT_EQ allows for rounding, as 1.9 has no exact float.
  const struct {
    float y, trimmed;
  } trims[] = {{2.0f, 1.9f}, {20, 19}, {200, 190}, {2000, 1900}, {20000, 19000},
               {200000, 190000}, {2000000, 1900000}};
  for (const auto& row : trims) EXPECT_FLOAT_EQ(row.trimmed, TrimRangeValue(row.y)) << row.y;
  // The last argument is the language, numbered as in the descriptions: 7 for German, 19 for
  // Dutch. A value or a list that is not known gives "?".
  EXPECT_EQ("Maximum", Tr5120ListText(1060, 1, 7));
  EXPECT_EQ("Mittelwert", Tr5120ListText(1060, 0, 7));
  EXPECT_EQ("?", Tr5120ListText(1060, 5, 7));
  EXPECT_EQ("5.0 V", Tr5120ListText(710, 10, 9));
  EXPECT_EQ("Actief", Tr5120ListText(1800, 1, 19));
  EXPECT_EQ("?", Tr5120ListText(102, 1, 9));  // not of type I
  EXPECT_EQ("?", Tr5120ListText(9999, 0, 9));
}

}  // namespace
}  // namespace mv::testing
