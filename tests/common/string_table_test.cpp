/*
 * Checks the two resource string tables, the lookup through the installed table, and the generator
 * that turns tab-separated text into a table. A text is found by its English id plus a language
 * offset, so most tests walk the English ids and add the offsets. The installed table is state
 * shared by the whole process, and a test that swaps it must put it back. The generator tests run
 * the real program in a temporary directory and exist only if MV_STRING_TABLE_GEN is defined.
 */
#include "common/string_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "resources/strings/limtrak_strings.h"
#include "resources/strings/tessavo_strings.h"
#include <filesystem>

#include "tests/testing/run_program.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Holds the first and last English id of a table, both inclusive. The other languages follow at
// steps of 2000: 1071 is English, 3071 German, 5071 Dutch and 7071 French.
struct TableSpec {
  const StringTable* table;
  int first;
  int last;
};

// A text added at the end of a table needs a higher last id here and a higher count in the first
// test.
TableSpec Tessavo() { return {&TessavoStringTable(), 1000, 1502}; }
TableSpec Limtrak() { return {&LimtrakStringTable(), 1000, 1138}; }

// The search resumes one character after each match, so overlapping matches count too: "||" occurs
// twice in "|||".
size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// Restores the installed table when a test that swaps it ends.
class InstalledTableGuard {
 public:
  // Remembers the table without owning it. The destructor also runs when a failed ASSERT leaves
  // the test early, so later tests still find the table they expect.
  InstalledTableGuard() : saved_(InstalledStringTable()) {}
  ~InstalledTableGuard() { InstallStringTable(saved_); }

 private:
  const StringTable* saved_;
};

TEST(StringTableTest, EveryIdHasAllFourLanguagesAndNothingElse) {
  for (const TableSpec& spec : {Tessavo(), Limtrak()}) {
    SCOPED_TRACE(std::string(spec.table->Name()));
    for (int id = spec.first; id <= spec.last; ++id) {
      for (int offset : kLanguageOffsets) {
        EXPECT_TRUE(spec.table->Contains(id + offset)) << "missing id " << id + offset;
      }
    }
    // Every expected id was looked up above, so an exact size leaves no room for extra entries.
    EXPECT_EQ(spec.table->Size(), 4u * (spec.last - spec.first + 1));
    EXPECT_FALSE(spec.table->Contains(spec.first - 1));
    EXPECT_FALSE(spec.table->Contains(spec.last + 1));
  }
  // Written out as numbers, so a range changed by mistake in TableSpec fails here: 1502 - 1000 + 1
  // = 503 and 1138 - 1000 + 1 = 139.
  EXPECT_EQ(TessavoStringTable().Size(), 503u * 4);
  EXPECT_EQ(LimtrakStringTable().Size(), 139u * 4);
}

// Code replaces "|1" and "|2" and windows show "&" as the accelerator, so a
// translation that loses or adds one breaks a message or a key. List texts
// are split at "|" by position, so their item counts must agree too (file
// filters may end in an extra "||", which the file dialog ignores).
TEST(StringTableTest, TranslationsKeepPlaceholdersAcceleratorsAndListItems) {
  for (const TableSpec& spec : {Tessavo(), Limtrak()}) {
    for (int id = spec.first; id <= spec.last; ++id) {
      const std::string_view english = *spec.table->Find(id);
      for (int offset : {kLangOffsetGerman, kLangOffsetDutch, kLangOffsetFrench}) {
        const std::string_view text = *spec.table->Find(id + offset);
        SCOPED_TRACE(std::string(spec.table->Name()) + " " + std::to_string(id + offset) + " \"" +
                     std::string(text) + "\"");
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(Count(text, "|1"), Count(english, "|1"));
        EXPECT_EQ(Count(text, "|2"), Count(english, "|2"));
        EXPECT_EQ(Count(text, "&"), Count(english, "&"));
        // This count includes the "|" of placeholders. Where those agree, a difference that
        // remains comes from the list separators.
        size_t pipes = Count(text, "|");
        // Id 7083 has five "|" because it ends in "||"; less two, it matches the three of 1083.
        // Without this step a valid file filter would fail.
        if (english.find("(*.") != std::string_view::npos && text.ends_with("||")) pipes -= 2;
        EXPECT_EQ(pipes, Count(english, "|"));
      }
    }
  }
}

// Keeps the accessor function instead of the table. It is called only when the test runs, so
// kKnownTexts does not depend on the order in which static objects are set up.
struct KnownText {
  const StringTable& (*table)();
  int id;
  const char* text;
};

// Texts the windows and messages quote as they stand, including their
// blanks, spelling and trailing separators.
const KnownText kKnownTexts[] = {
    {TessavoStringTable, 1210,
     "It is not possible to perform this operation on the current selection of channels."},
    {TessavoStringTable, 1071, "Empty"},
    {TessavoStringTable, 3071, "Leer"},
    {TessavoStringTable, 5071, "Leeg"},
    {TessavoStringTable, 7071, "Vide"},
    {TessavoStringTable, 1129, "Are you sure?"},
    {TessavoStringTable, 3129, "Sind Sie sicher?"},
    {TessavoStringTable, 5129, "Zeker weten?"},
    {TessavoStringTable, 7129, "Etes-vous s\u00fbr?"},
    {TessavoStringTable, 1083, "Channel Settings Files (*.tvsch)|*.tvsch|All Files (*.*)|*.*"},
    {TessavoStringTable, 3083, "Kanal-Parameterdateien (*.tvsch)|*.tvsch|Alle Dateien (*.*)|*.*"},
    {TessavoStringTable, 5083, "Kanaal Settings bestanden (*.tvsch)|*.tvsch|All bestanden (*.*)|*.*"},
    {TessavoStringTable, 7083, "Fichiers de configuration des voies (*.tvsch)|*.tvsch|Tous fichiers (*.*)|*.*||"},
    {TessavoStringTable, 1187,
     "Device '|1' has an old firmware version (|2). Please update the firmware of this device. You can find "
     "a recent firmware version on the Tessavo installation CD-ROM."},
    {TessavoStringTable, 1002, "&Open..."},
    {TessavoStringTable, 1033, "&About "},
    {TessavoStringTable, 1104, "Tessavo Settings Files (*.tvs)|*.tvs|All Files (*.*)|*.*"},
    {TessavoStringTable, 1105,
     "<Name                        |<Log|<Channel Type  |<Device              |Slot #   |Channel #   "
     "|Interval [sec]   |Current Value |Balance Value   |Tare Value       |Low Peak    |High Peak    "
     "|Description"},
    {TessavoStringTable, 1163, "After restarting the program the new language will be used."},
    {TessavoStringTable, 1222, "Status '|1' on '|2'"},
    {TessavoStringTable, 3309,
     "DC|Strom|Widerstand|Pt-100|Pt-1000|TE Typ B|TE Typ E|TE Typ J|TE Typ K|TE Typ N|TE Typ R|TE Typ S|TE "
     "Typ T|CJC|"},
    {TessavoStringTable, 5312, "Volle brug|Halve brug|1/4 brug 120 Ohm|1/4 brug 350 Ohm"},
    {TessavoStringTable, 7312, "Pont complet|Demi-pont|1/4 pont 120 Ohms|1/4 pont 350 Ohms"},
    {TessavoStringTable, 1336, "Ohms"},
    {TessavoStringTable, 3336, "Ohm"},
    {TessavoStringTable, 7199, "Voie de mesure"},
    {TessavoStringTable, 3100, "Ger\u00e4teansicht"},
    {TessavoStringTable, 7185, "Affichage R\u00e8glages"},
    {LimtrakStringTable, 1015, "Trips Group"},
    {LimtrakStringTable, 3015, "Grenzwertgruppe"},
    {LimtrakStringTable, 5015, "Trips groep"},
    {LimtrakStringTable, 7015, "Groupe de Trips"},
    {LimtrakStringTable, 1122, "Trips"},
    {LimtrakStringTable, 3122, "Grenzwerte"},
    {LimtrakStringTable, 7123, "R\u00e8glages..."},
    {LimtrakStringTable, 3125, "Zeige als Historie"},
    {LimtrakStringTable, 7127, "Generer Logfile"},
    {LimtrakStringTable, 3089, "Aktueller Status"},
    {LimtrakStringTable, 3090, "Historie"},
    {LimtrakStringTable, 1130, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"},
    {LimtrakStringTable, 1137, "&Select trip(s) that should trigger the application:"},
    {LimtrakStringTable, 1138, "Execute application"},
};

TEST(StringTableTest, QuotedTextsAreStoredAsTheyStand) {
  for (const KnownText& known : kKnownTexts) {
    const StringTable& table = known.table();
    SCOPED_TRACE(std::string(table.Name()) + " " + std::to_string(known.id));
    // An ASSERT, because the next line dereferences the result of Find. A missing id therefore
    // ends the test and the rows after it go unchecked.
    ASSERT_TRUE(table.Contains(known.id));
    // Compares the full content, so the blank at the end of "&About " counts.
    EXPECT_EQ(*table.Find(known.id), known.text);
  }
}

TEST(StringTableTest, NamesReadTheSameInEveryLanguage) {
  // These ids hold names that must not be translated: 3077, 5077 and 7077 have to repeat the text
  // of 1077.
  const int tessavo_names[] = {1077, 1079, 1080, 1245, 1294, 1298, 1299, 1300};
  for (int id : tessavo_names) {
    for (int offset : kLanguageOffsets) {
      EXPECT_EQ(*TessavoStringTable().Find(id + offset), *TessavoStringTable().Find(id)) << id + offset;
    }
  }
  for (int offset : kLanguageOffsets) EXPECT_EQ(*LimtrakStringTable().Find(1101 + offset), "TripLog.txt");
}

TEST(StringTableTest, MainProgramTableIsInstalledAtStartAndTheLibraryTableIsOnlyRegistered) {
  // Compares addresses, so an equal copy of the table would not do. It also relies on earlier
  // tests having restored the installed table.
  EXPECT_EQ(InstalledStringTable(), &TessavoStringTable());
  EXPECT_EQ(LoadResString(1077), "Tessavo 7400");
  EXPECT_EQ(FindStringTable("Tessavo"), &TessavoStringTable());
  // A table can be found by name without being installed.
  EXPECT_EQ(FindStringTable("Limtrak"), &LimtrakStringTable());
  EXPECT_EQ(FindStringTable("Hintdesk"), nullptr);
}

TEST(StringTableTest, LoadResStringReportsAMissingIdOrTableInsteadOfInventingText) {
  // Must come before the first swap. The test ends with no table installed, and without the guard
  // later lookups in the same process would find nothing.
  InstalledTableGuard guard;
  EXPECT_EQ(LoadResString(1129 + kLangOffsetGerman), "Sind Sie sicher?");
  // Ids 20 and 21 are reserved for a window font that the table leaves out.
  EXPECT_EQ(LoadResString(20), std::nullopt);
  EXPECT_EQ(LoadResString(21), std::nullopt);
  // Lies above the last English id, 1502, but below 3000, where the German texts begin.
  EXPECT_EQ(LoadResString(1999), std::nullopt);
  EXPECT_EQ(LoadResString(-1), std::nullopt);
  // The overload that takes a table reads that one, whatever is installed.
  EXPECT_EQ(LoadResString(LimtrakStringTable(), 1101), "TripLog.txt");
  EXPECT_EQ(LoadResString(LimtrakStringTable(), 1139), std::nullopt);

  // Id 6 is left out between two entries, so a search that settles for a neighbour would be
  // caught. The table is installed by pointer and has to outlive that use, which static storage
  // ensures.
  static constexpr StringTable::Entry kEntries[] = {{5, "five"}, {7, "seven"}};
  static constexpr StringTable kSmall("Small", kEntries);
  // Installing returns the table that was in place before.
  EXPECT_EQ(InstallStringTable(&kSmall), &TessavoStringTable());
  EXPECT_EQ(LoadResString(7), "seven");
  EXPECT_EQ(LoadResString(6), std::nullopt);
  // There is no fallback to the table installed earlier.
  EXPECT_EQ(LoadResString(1077), std::nullopt);
  // Null is allowed and means that no table is installed; lookups then return nullopt.
  InstallStringTable(nullptr);
  EXPECT_EQ(LoadResString(5), std::nullopt);
}

#ifdef MV_STRING_TABLE_GEN
// The generator is the parser of the table sources: a malformed table must
// stop the build with the place of the fault and write nothing.
class StringTableGeneratorTest : public ::testing::Test {
 protected:
  // Runs the generator on `tsv`; its exit code, and what it wrote in
  // `messages`.
  int Run(const std::string& tsv, std::string* messages) {
    const std::string in = dir_ + "/gen_in.tsv", out_cpp = dir_ + "/gen_out.cpp", out_h = dir_ + "/gen_out.h";
    // Output of an earlier run must go first, or the check for generated_ could find an old file
    // and take it for a new one.
    std::remove(out_cpp.c_str());
    std::remove(out_h.c_str());
    // Binary mode keeps "\r\n" and stray bytes as given. The temporary stream closes at the end of
    // the statement, so the file is complete before the generator starts.
    std::ofstream(in, std::ios::binary) << tsv;
    const ProgramRun run = RunProgramCaptured(
        {MV_STRING_TABLE_GEN, in, "T", "TTable", "0", out_cpp, out_h, "gen_out.h"}, {}, dir_ + "/gen");
    *messages = run.out + run.err;
    generated_ = static_cast<bool>(std::ifstream(out_cpp));
    return run.exit_code;
  }
  // Must be declared before dir_, which is initialised from it.
  ScopedTempDir temp_{"stgen"};
  const std::string dir_ = temp_.path();
  bool generated_ = false;
};

TEST_F(StringTableGeneratorTest, MalformedTablesAreRefusedWithTheirLine) {
  struct Case {
    const char* tsv;
    const char* message;
  };
  const Case cases[] = {
      {"# c\n1000\tA\tB\tC\n", "gen_in.tsv:2: error: expected id, four texts"},
      {"1000\tA\tB\tC\tD\tnote\textra\n", ":1: error: expected id"},
      {"1000\tA\tB\tC\tD\n1000\tA\tB\tC\tD\n", ":2: error: id 1000 already given on line 1"},
      {"1000\tA\tB\tC\tD\n1002\tA\tB\tC\tD\n", "id 1001 is missing"},
      {"x1\tA\tB\tC\tD\n", ":1: error: bad English id"},
      {"2000\tA\tB\tC\tD\n", ":1: error: bad English id"},
      {"1000\tA\t\tC\tD\n", ":1: error: empty text in column 3"},
      {"1000\tA\\q\tB\tC\tD\n", ":1: error: unknown escape"},
      {"1000\tA\\\tB\tC\tD\n", ":1: error: text ends in a lone backslash"},
      {"1000\tA\xC3\tB\tC\tD\n", ":1: error: not valid UTF-8"},
      {"# only comments\n", "error: no entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tsv);
    std::string messages;
    EXPECT_NE(Run(c.tsv, &messages), 0);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_FALSE(generated_);
  }
}

TEST_F(StringTableGeneratorTest, TextsAreEmittedByteForByte) {
  std::string messages;
  // The literal is split before "9" because a hex escape takes in every hex digit that follows.
  // The row also has a sixth column and "\r\n" line ends, both of which are accepted.
  ASSERT_EQ(Run("# c\r\n7\tA \"q\"?\\n\tB\\\\\t\xC3\xA9" "9\tD\tnote\r\n", &messages), 0) << messages;
  std::stringstream cpp;
  // The temporary ifstream lives until the end of this statement, long enough for its buffer to be
  // copied.
  cpp << std::ifstream(dir_ + "/gen_out.cpp").rdbuf();
  const std::string text = cpp.str();
  // The two characters "\n" in the source stand for a line break, which is written as octal 012.
  // The "?" is escaped too, so no trigraph can form.
  EXPECT_NE(text.find("{7, \"A \\\"q\\\"\\?\\012\"}"), std::string::npos) << text;
  // Two backslashes in the source mean one, which is escaped again in the C++ text. The German id
  // is 7 + 2000.
  EXPECT_NE(text.find("{2007, \"B\\\\\"}"), std::string::npos) << text;
  // An octal escape cannot swallow the digit that follows it.
  EXPECT_NE(text.find("{4007, \"\\303\\2519\"}"), std::string::npos) << text;
  // Neither the note nor the "\r" may end up in the last text.
  EXPECT_NE(text.find("{6007, \"D\"}"), std::string::npos) << text;
}
#endif

}  // namespace
}  // namespace mv
