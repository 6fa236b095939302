#include "common/qt/string_table_translator.h"
#include "tests/testing/test_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <string>

namespace mv {
namespace {

constexpr StringTable::Entry kTranslatorEntries[] = {
    {1000, "&Add"},         {1001, "Channels"},    {1002, "Channels"},      {1003, "Only English"},
    {1004, "Channel %1"},
    {3000, "&Hinzufügen"},  {3001, "Kanäle"},      {3002, "Kanalliste"},    {3004, "Kanal %1"},
    {7000, "&Ajouter"},     {7001, "Voies"},       {7002, "Liste"},         {7004, "Voie %1"},
};
constexpr StringTable kTranslatorTable("Test", kTranslatorEntries);

std::string Translate(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

// The program's own windows (tr of QObject and of classes of the program)
// take the text of the language in use; Qt's own classes, texts the table
// lacks and ids without a text in that language keep the English text.
TEST(StringTableTranslatorTest, OwnWindowsTakeTheLanguageInUseFromTheTable) {
  TestApplication();
  StringTableTranslator translator(kTranslatorTable);
  ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
  struct Case {
    int offset;
    const char* context;
    const char* english;
    const char* shown;
  };
  const Case cases[] = {
      {kLangOffsetEnglish, "QObject", "&Add", "&Add"},
      {kLangOffsetGerman, "QObject", "&Add", "&Hinzufügen"},
      {kLangOffsetGerman, "mv::LogRulesDialog", "Channels", "Kanäle"},  // the lowest id
      {kLangOffsetFrench, "mv::LogRulesDialog", "Channel %1", "Voie %1"},
      {kLangOffsetGerman, "QFileDialog", "Channels", "Channels"},     // Qt's own
      {kLangOffsetGerman, "QObject", "Add", "Add"},                   // not in the table
      {kLangOffsetGerman, "QObject", "Only English", "Only English"},
      {kLangOffsetDutch, "QObject", "&Add", "&Add"},  // no Dutch text
  };
  for (const Case& c : cases) {
    translator.SetLangOffset(c.offset);
    EXPECT_EQ(c.shown, Translate(c.context, c.english)) << c.offset << " " << c.context << " " << c.english;
  }
  EXPECT_EQ(1001, translator.EnglishId("Channels"));
  EXPECT_EQ(0, translator.EnglishId("Kanäle"));
}

}  // namespace
}  // namespace mv
