/*
 * Checks how semicolon-separated description texts become clsSettParameter and clsSettGroup
 * objects, and how LocalizedCaption picks one language out of a caption. The tests parse a text
 * with AssignData for a language number and then read the fields and accessors. Several parse
 * again into the same object, so that anything left over from the earlier text would show.
 */
#include "common/sett_parameter.h"

#include <gtest/gtest.h>

#include "common/description_text.h"
#include "common/sett_group.h"

namespace mv {
namespace {

// These are the numbers a caption part carries in front of "=", so kGerman selects "~7=Modus". No
// caption here has a part for 9 or 12, so English and French get the untagged text.
constexpr int32_t kGerman = 7;
constexpr int32_t kEnglish = 9;
constexpr int32_t kFrench = 12;
constexpr int32_t kDutch = 19;

TEST(LocalizedCaptionTest, LastApplicablePartWins) {
  struct Row {
    const char* text;
    int32_t language;
    const char* expected;
  };
  // Parts are separated by "~", and a part without a number applies to every language. "A~7=B~C"
  // for German passes through A and B and ends at C. If no part applies, as with "7=Einheit" for
  // English, the result is empty but still a success.
  const Row rows[] = {
      {"Signal Mode~7=Signalmodus~19=Signaalmode", kGerman, "Signalmodus"},
      {"Signal Mode~7=Signalmodus~19=Signaalmode", kFrench, "Signal Mode"},
      {"Signal Mode~7=Signalmodus~19=Signaalmode", kDutch, "Signaalmode"},
      {"7=Einheit", kEnglish, ""},
      {"A~7=B~C", kGerman, "C"},
      {"Unit     ~7=Einheit", kEnglish, "Unit     "},
      {"", kEnglish, ""},
  };
  for (const Row& row : rows) {
    // Starts filled, so the rows that expect "" prove that the old content is replaced.
    std::string caption = "before";
    EXPECT_TRUE(LocalizedCaption(row.text, row.language, &caption)) << row.text;
    EXPECT_EQ(caption, row.expected) << row.text << " for " << row.language;
  }
  std::string caption = "kept";
  // "x" is no language number, which fails the whole text; the usable "Ratio" before it must not
  // reach the caption.
  EXPECT_FALSE(LocalizedCaption("Ratio~x=a=b", kEnglish, &caption));
  EXPECT_EQ(caption, "kept");
}

TEST(SettParameterTest, DecimalLimits) {
  clsSettParameter p;
  // The fields are id, caption, type letter, minimum and maximum. The hex escapes are the UTF-8
  // bytes of "ä" and end before "r", which is no hex digit.
  ASSERT_TRUE(p.AssignData("5;Gain~7=Verst\xC3\xA4rkung;F;-1e30;1e30", kGerman));
  EXPECT_EQ(p.id, 5);
  EXPECT_EQ(p.Name, "Verst\xC3\xA4rkung");
  EXPECT_EQ(p.VarType, kParamDecimal);
  EXPECT_EQ(p.FloatMin, -1e30f);
  EXPECT_EQ(p.FloatMax, 1e30f);
  // The limits of the first parse must not survive in the reused object.
  ASSERT_TRUE(p.AssignData("6;Gain;F", kGerman));  // missing limits read as 0
  EXPECT_EQ(p.FloatMin, 0.0f);
  EXPECT_EQ(p.FloatMax, 0.0f);
}

TEST(SettParameterTest, ChoiceWithTranslatedTexts) {
  clsSettParameter p;
  ASSERT_TRUE(p.AssignData(
      "1800;Use Balance~7=Abgleichwert~19=Balanswaarde;I;0;1;NO~7=Aus~19=Uit;"
      "YES~7=Aktiv~19=Actief",
      kDutch));
  EXPECT_EQ(p.Name, "Balanswaarde");
  EXPECT_EQ(p.VarType, kParamChoice);
  EXPECT_EQ(p.IntMin, 0);
  EXPECT_EQ(p.IntMax, 1);
  EXPECT_EQ(p.SelectionText(0), "Uit");
  EXPECT_EQ(p.SelectionText(1), "Actief");
  EXPECT_EQ(p.SelectionText(2), "");
  EXPECT_FALSE(p.SetCollectionVal(0, 1.0f)) << "a choice has no value list";
}

TEST(SettParameterTest, ChoiceWithFewerTextsThanValues) {
  clsSettParameter p;
  // Values 2 and 3 are in range but have no text: they read as empty and can still be given one.
  // Values 4 and -1 lie outside the limits and are refused.
  ASSERT_TRUE(p.AssignData("3;Mode;I;0;3;A;B", kEnglish));
  EXPECT_EQ(p.SelectionText(1), "B");
  EXPECT_EQ(p.SelectionText(2), "");
  EXPECT_EQ(p.SelectionText(3), "");
  EXPECT_TRUE(p.SetSelectionText(3, "D"));
  EXPECT_EQ(p.SelectionText(3), "D");
  EXPECT_FALSE(p.SetSelectionText(4, "E"));
  EXPECT_FALSE(p.SetSelectionText(-1, "E"));
  // Texts beyond the last value are not read.
  ASSERT_TRUE(p.AssignData("3;Mode;I;1;2;A;B;C", kEnglish));
  // Texts are looked up by value, not by position: with a minimum of 1, A belongs to 1 and B to 2.
  // The "D" set for 3 above is gone as well.
  EXPECT_EQ(p.SelectionText(2), "B");
  EXPECT_EQ(p.SelectionText(3), "");
}

TEST(SettParameterTest, CodedListOfValueTextPairs) {
  clsSettParameter p;
  // For the letter C the limits 0 and 2 are positions in the list, so three pairs of value and
  // text are read. The fourth pair, 9 and "Nine", is left out.
  ASSERT_TRUE(p.AssignData(
      "30;Input~7=Eingang;C;0;2;0;None~7=Keine;5;Five;7.5;Seven~19=Zeven;9;Nine", kGerman));
  EXPECT_EQ(p.VarType, kParamCodedList);
  EXPECT_EQ(p.Name, "Eingang");
  const float values[] = {0.0f, 5.0f, 7.5f};
  const char* texts[] = {"Keine", "Five", "Seven"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.CollectionVal(i), values[i]);
    EXPECT_EQ(p.SelectionText(i), texts[i]);
  }
  EXPECT_EQ(p.CollectionVal(3), 0.0f);
  EXPECT_EQ(p.SelectionText(3), "");
  EXPECT_TRUE(p.SetCollectionVal(2, 8.0f));
  EXPECT_EQ(p.CollectionVal(2), 8.0f);
  EXPECT_FALSE(p.SetCollectionVal(3, 8.0f));
}

TEST(SettParameterTest, ListFromTheChannelFreeTextAndUnknownLetters) {
  struct Row {
    const char* description;
    int32_t var_type;
    const char* name;
  };
  const Row rows[] = {
      {"20;Range~7=Messbereich~19=Meetbereik;M", kParamChannelList, "Meetbereik"},
      {"21;Unit     ~7=Einheit~19=Eenheid;s", kParamText, "Eenheid"},
      {"22;Odd;X;1;2", kParamDecimal, "Odd"},
      {"23;Odd;f;1;2", kParamDecimal, "Odd"},
  };
  for (const Row& row : rows) {
    clsSettParameter p;
    ASSERT_TRUE(p.AssignData(row.description, kDutch)) << row.description;
    EXPECT_EQ(p.VarType, row.var_type) << row.description;
    EXPECT_EQ(p.Name, row.name) << row.description;
    // The last two rows do carry the limits 1 and 2, but these are not read for an unknown letter.
    // Letters are case-sensitive: "f" is treated like "X", not like "F".
    EXPECT_EQ(p.FloatMax, 0.0f) << row.description;
  }
}

TEST(SettParameterTest, BadDescriptionChangesNothing) {
  clsSettParameter p;
  ASSERT_TRUE(p.AssignData("3;Mode;I;0;1;A;B", kEnglish));
  // Set by hand rather than by a description, to show that a refused text leaves such a field
  // alone too.
  p.ColWidth = 120;
  // Some faults come late: "~q=" sits in the last text, after a valid id, name and range. So
  // nothing may be stored before the whole text has been read. 1e39 is too large for a float and
  // 3e10 for a 32-bit integer.
  for (const char* bad : {"x;Mode;s", "", "4;Mode~seven=Modus;s", "4;Mode;I;0;1;A;B~q=C",
                          "4;Mode;F;1e39;1", "4;Mode;I;0;3e10"}) {
    EXPECT_FALSE(p.AssignData(bad, kEnglish)) << bad;
    EXPECT_EQ(p.id, 3) << bad;
    EXPECT_EQ(p.VarType, kParamChoice) << bad;
    EXPECT_EQ(p.SelectionText(1), "B") << bad;
  }
  EXPECT_EQ(p.ColWidth, 120);
}

TEST(SettParameterTest, HugeRangesCostNothing) {
  clsSettParameter p;
  // Storage must follow the texts given, not the range, or this line would ask for two billion
  // strings.
  ASSERT_TRUE(p.AssignData("9;Count;I;0;2000000000;Zero", kEnglish));
  EXPECT_EQ(p.SelectionText(0), "Zero");
  EXPECT_EQ(p.SelectionText(1999999999), "");
  EXPECT_TRUE(p.SetSelectionText(2000000000, "Last"));
  // The range ends at the largest int32_t, so counting one past the last value would overflow. B
  // belongs to 2147483647 and C has no value left.
  ASSERT_TRUE(p.AssignData("9;Count;I;2147483646;2147483647;A;B;C", kEnglish));
  EXPECT_EQ(p.SelectionText(2147483647), "B");
}

TEST(SettGroupTest, ParsesGroupDescriptions) {
  clsSettGroup g;
  ASSERT_TRUE(
      g.AssignData("400;Range~7=Messbereich~19=Meetbereik;V;1500;1600;1601;1610;1620;1621;1700",
                   kGerman));
  EXPECT_EQ(g.id, 400);
  EXPECT_EQ(g.Name, "Messbereich");
  EXPECT_TRUE(g.DefaultVisible);
  EXPECT_EQ(g.NumParams(), 7);
  EXPECT_EQ(g.ParamID(0), 1500);
  EXPECT_TRUE(g.HasParameter(1700));
  EXPECT_FALSE(g.HasParameter(1701));

  ASSERT_TRUE(g.AssignData("100;General;I;100;101", kGerman));
  EXPECT_FALSE(g.DefaultVisible);
  EXPECT_EQ(g.NumParams(), 2);
  EXPECT_TRUE(g.HasParameter(101));
  EXPECT_FALSE(g.HasParameter(1500)) << "the list is replaced";

  // A trailing ";" leaves an empty last field, which is no number.
  EXPECT_FALSE(g.AssignData("200;Other;V;5;", kGerman));
  // The refused text began with the readable id 200, which must not have been stored.
  EXPECT_EQ(g.id, 100);
  EXPECT_EQ(g.NumParams(), 2);
}

TEST(SettGroupTest, WritingBeyondTheEndGrowsTheList) {
  clsSettGroup g;
  // Writing at index 5 of an empty list gives six entries, with 0 in the gap. A gap therefore
  // reads as 0, while an index outside the list reads as nullopt.
  ASSERT_TRUE(g.SetParamID(5, 77));
  EXPECT_EQ(g.NumParams(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.ParamID(i), 0);
  EXPECT_EQ(g.ParamID(5), 77);
  EXPECT_EQ(g.ParamID(6), std::nullopt);
  EXPECT_EQ(g.ParamID(-1), std::nullopt);
  EXPECT_FALSE(g.SetParamID(-1, 1));
  // kMaxParams is itself refused as an index, which bounds how far a write can grow the list.
  EXPECT_FALSE(g.SetParamID(clsSettGroup::kMaxParams, 1));
  EXPECT_EQ(g.NumParams(), 6);
}

}  // namespace
}  // namespace mv
