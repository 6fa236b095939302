/*
 * Checks how a language is settled on and what follows from it. A preference stored in the
 * registry comes first, then the environment variables, then English; the language found gives an
 * offset for string ids and the names of the help and tips files. The registry tests share a
 * fixture built on a temporary directory, while environment and file system are passed in as
 * functions, so tables of rows can stand in for the machine's own settings.
 */
#include "common/language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "common/language_files.h"
#include "common/reg_helpers.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// An environment made of a table.
EnvironmentLookup Env(std::map<std::string, std::string> table) {
  // The closure owns the table, and the pointers it returns point into that table, so they are
  // good only while the lookup lives. An absent name gives nullptr, a name set to "" gives an
  // empty text.
  return [table = std::move(table)](const char* name) -> const char* {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second.c_str();
  };
}

class RegistryFixture : public ::testing::Test {
 protected:
  // Must stay above registry_: members are built in order of declaration, and registry_ needs the
  // path. On the way out the registry goes first, then its directory.
  ScopedTempDir dir_;
  Registry registry_{dir_.path()};
};

using RegHelpersTest = RegistryFixture;
using LanguageTest = RegistryFixture;

TEST_F(RegHelpersTest, TextAndNumberValuesRoundTrip) {
  const std::string key = "Software\\Marvelt Virerovaraz\\Test";
  ASSERT_TRUE(RegCreateKeyPath(registry_, Hive::kCurrentUser, key));
  EXPECT_TRUE(RegCreateKeyPath(registry_, Hive::kCurrentUser, key)) << "an existing key is fine";
  // No row expects -99, so a read that fails and falls back on this default cannot pass by
  // accident.
  const RegData none(int64_t{-99});
  struct Row {
    RegData written;
    uint32_t kind;
    RegData read;
  };
  // The kind decides the form, not the type of the data written: number 12 stored as text reads
  // back as "12", and text "42" stored as a number reads back as 42. Numbers keep 32 bits and are
  // read as signed, so -1 and 0xFFFFFFFF both come back as -1.
  const Row rows[] = {
      {RegData(std::string("abc")), kRegSz, RegData(std::string("abc"))},
      {RegData(int64_t{12}), kRegSz, RegData(std::string("12"))},
      {RegData(int64_t{2}), kRegDword, RegData(int64_t{2})},
      {RegData(std::string("42")), kRegDword, RegData(int64_t{42})},
      {RegData(int64_t{-1}), kRegDword, RegData(int64_t{-1})},
      {RegData(int64_t{0xFFFFFFFF}), kRegDword, RegData(int64_t{-1})},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(RegSetKeyValue(registry_, Hive::kCurrentUser, key, "V", row.written, row.kind));
    EXPECT_EQ(RegGetKeyValue(registry_, Hive::kCurrentUser, key, "V", none), row.read);
  }
  // Relies on the last row above: V now holds the number 0xFFFFFFFF, so asking for a text gives
  // nothing although earlier rows had stored one there.
  EXPECT_EQ(registry_.GetString(Hive::kCurrentUser, key, "V"), std::nullopt);
  EXPECT_EQ(registry_.GetDword(Hive::kCurrentUser, key, "V"), 0xFFFFFFFFu);
}

TEST_F(RegHelpersTest, RefusedWritesLeaveTheRegistryUnchanged) {
  const std::string key = "Software\\Marvelt Virerovaraz";
  const std::string missing = "Software\\Nowhere";
  ASSERT_TRUE(RegCreateKeyPath(registry_, Hive::kCurrentUser, key));
  // The 5 is a marker: after all the refused writes it must still be there.
  ASSERT_TRUE(registry_.SetDword(Hive::kCurrentUser, key, "V", 5));
  const RegData one(int64_t{1});
  EXPECT_FALSE(RegSetKeyValue(registry_, Hive::kCurrentUser, missing, "V", one, kRegDword));
  EXPECT_FALSE(registry_.KeyExists(Hive::kCurrentUser, missing)) << "the key is not created";
  EXPECT_FALSE(RegSetKeyValue(registry_, Hive::kCurrentUser, key, "V", one, 3));
  EXPECT_FALSE(RegSetKeyValue(registry_, Hive::kCurrentUser, key, "V",
                              RegData(std::string("x")), kRegDword));
  // 1 << 33 is 8589934592, which does not fit in 32 bits. It is refused, not cut down to 0.
  EXPECT_FALSE(RegSetKeyValue(registry_, Hive::kCurrentUser, key, "V",
                              RegData(int64_t{1} << 33), kRegDword));
  EXPECT_FALSE(RegCreateKeyPath(registry_, Hive::kCurrentUser, ""));
  EXPECT_EQ(registry_.GetDword(Hive::kCurrentUser, key, "V"), 5u);
}

TEST_F(RegHelpersTest, MissingOrBinaryValuesGiveTheDefault) {
  const std::string key = "Software\\Marvelt Virerovaraz";
  // SetValue works here without the key being created first, unlike RegSetKeyValue, which refuses
  // a missing key.
  ASSERT_TRUE(registry_.SetValue(Hive::kCurrentUser, key, "Blob", RegistryBinary{1, 2}));
  const RegData fallback(std::string("dflt"));
  EXPECT_EQ(RegGetKeyValue(registry_, Hive::kCurrentUser, key, "Blob", fallback), fallback);
  EXPECT_EQ(RegGetKeyValue(registry_, Hive::kCurrentUser, key, "None", fallback), fallback);
  EXPECT_EQ(RegGetKeyValue(registry_, Hive::kCurrentUser, "No\\Such\\Key", "V", fallback),
            fallback);
}

TEST(UserLanguageTest, EnvironmentDecides) {
  struct Row {
    std::map<std::string, std::string> env;
    int32_t expected;
  };
  // The order is LANGUAGE, then LC_ALL or LC_MESSAGES, then LANG. Of a list such as "nl:de" the
  // first entry counts, and an empty LANGUAGE is passed over. Region, encoding and "@" modifier do
  // not matter, but the language part must match whole: "den_XX" is not German. Languages without
  // texts of their own give English.
  const Row rows[] = {
      {{}, kLanguageEnglish},
      {{{"LANG", "nl_NL.UTF-8"}}, kLanguageDutch},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, kLanguageFrench},
      {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "de_AT@euro"}}, kLanguageGerman},
      {{{"LANGUAGE", "nl:de"}, {"LC_ALL", "de_DE"}}, kLanguageDutch},
      {{{"LANGUAGE", ""}, {"LANG", "de"}}, kLanguageGerman},
      {{{"LANG", "es_ES.UTF-8"}}, kLanguageEnglish},
      {{{"LANG", "C"}}, kLanguageEnglish},
      {{{"LANG", "den_XX"}}, kLanguageEnglish},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(UserLanguageID(Env(row.env)), row.expected)
        << ::testing::PrintToString(row.env);
  }
  EXPECT_EQ(UserLanguageID(nullptr), kLanguageEnglish);
}

TEST_F(LanguageTest, PreferenceWinsOverTheEnvironment) {
  const EnvironmentLookup dutch = Env({{"LANG", "nl_NL.UTF-8"}});
  // 0 means that no preference is stored, which is why the setter below refuses 0 as a language.
  EXPECT_EQ(GetPreferredLanguage(registry_), 0);
  EXPECT_EQ(GetLanguageID(registry_, dutch), kLanguageDutch);

  ASSERT_TRUE(SetPreferredLanguage(registry_, kLanguageEnglish));
  EXPECT_EQ(registry_.GetDword(Hive::kCurrentUser, kCompanyKeyPath, kPreferredLanguageValue),
            9u);
  // English is also the last resort, so only an environment asking for another language shows that
  // the preference won.
  EXPECT_EQ(GetLanguageID(registry_, Env({{"LANG", "de_DE.UTF-8"}})), kLanguageEnglish);

  EXPECT_FALSE(SetPreferredLanguage(registry_, 0));
  EXPECT_FALSE(SetPreferredLanguage(registry_, 0x400));
  EXPECT_EQ(GetPreferredLanguage(registry_), kLanguageEnglish);
}

TEST_F(LanguageTest, PreferenceStoredAsText) {
  // A text that holds a number counts as a preference, so "12" means French. "Deutsch" is no
  // number and counts as none, which leaves the decision to the environment.
  ASSERT_TRUE(registry_.SetString(Hive::kCurrentUser, kCompanyKeyPath, kPreferredLanguageValue,
                                  "12"));
  EXPECT_EQ(GetPreferredLanguage(registry_), kLanguageFrench);
  ASSERT_TRUE(registry_.SetString(Hive::kCurrentUser, kCompanyKeyPath, kPreferredLanguageValue,
                                  "Deutsch"));
  EXPECT_EQ(GetPreferredLanguage(registry_), 0);
  EXPECT_EQ(GetLanguageID(registry_, Env({{"LANG", "de_CH"}})), kLanguageGerman);
}

TEST(LanguageChoiceTest, OffsetsAndFiles) {
  const std::string folder = "/opt/suite";
  struct Row {
    int32_t language;
    int32_t app_type;
    std::set<std::string> present;
    int32_t offset;
    const char* help;
    const char* tips;
  };
  // Offsets go in steps of 2000 from English at 0. Each file falls back by itself: German with
  // only its help file present still gets the English tips, whose name is given without being
  // among the files present. Without a help file of its own language, Dutch gets the plain
  // "Tessavo.chm". Language 10 gets offset 0, and there the edition decides whether the "_ENU"
  // help file is used.
  const Row rows[] = {
      {kLanguageGerman, kMainEdition, {"Tessavo_DEU.chm", "Tips_DEU.txt"}, 2000,
       "Tessavo_DEU.chm", "Tips_DEU.txt"},
      {kLanguageGerman, kMainEdition, {"Tessavo_DEU.chm"}, 2000, "Tessavo_DEU.chm",
       "Tips_ENU.txt"},
      {kLanguageDutch, kMainEdition, {}, 4000, "Tessavo.chm", "Tips_ENU.txt"},
      {kLanguageFrench, kQlmEdition, {"Tips_FRA.txt"}, 6000, "QLM-DAQ.chm", "Tips_FRA.txt"},
      {kLanguageEnglish, kMainEdition, {"Tessavo_ENU.chm", "Tips_ENU.txt"}, 0, "Tessavo.chm",
       "Tips_ENU.txt"},
      {10, kMainEdition, {"Tessavo_ENU.chm"}, 0, "Tessavo.chm", "Tips_ENU.txt"},
      {10, kQlmEdition, {"QLM-DAQ_ENU.chm"}, 0, "QLM-DAQ_ENU.chm", "Tips_ENU.txt"},
  };
  for (const Row& row : rows) {
    const FileProbe probe = [&](const std::string& path) {
      // A path counts only inside the folder: "/opt/suite/Tips_DEU.txt" is looked up as
      // "Tips_DEU.txt", and a path elsewhere is reported as absent.
      return path.rfind(folder + "/", 0) == 0 && row.present.count(path.substr(folder.size() + 1));
    };
    const LanguageChoice choice =
        ChooseLanguage(row.language, EditionValues(row.app_type), folder, probe);
    EXPECT_EQ(choice.lang_offset, row.offset) << row.language;
    EXPECT_EQ(choice.help_file, folder + "/" + row.help) << row.language;
    EXPECT_EQ(choice.tips_file, folder + "/" + row.tips) << row.language;
  }
}

TEST(LanguageChoiceTest, CodesCannotLeaveTheProgramFolder) {
  int probes = 0;
  // Says yes to every path, so a bad code can only be stopped by the check of the code itself,
  // before any probe.
  const FileProbe probe = [&](const std::string&) {
    ++probes;
    return true;
  };
  LanguageChoice choice{0, "help", "tips"};
  // Each code breaks the form of three capital letters in its own way: by a path, its length,
  // small letters, a slash or by being empty. A refusal must also leave the earlier choice as it
  // was.
  for (const char* code : {"../x", "DE", "deu", "D/U", "DEUX", ""}) {
    EXPECT_FALSE(SetLanguageFiles(code, "Tessavo", "/opt/suite", probe, &choice)) << code;
  }
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(choice.help_file, "help");
  EXPECT_EQ(choice.tips_file, "tips");
}

TEST(LanguageChoiceTest, RealProbeWantsAReadableFile) {
  ScopedTempDir dir;
  const std::string file = dir.path() + "/Tips_DEU.txt";
  // The unnamed stream closes at the end of this statement, so the file is complete on disk before
  // it is probed.
  std::ofstream(file) << "tip\n";
  EXPECT_TRUE(CanOpenForReading(file));
  // A directory exists but does not count as a readable file.
  EXPECT_FALSE(CanOpenForReading(dir.path()));
  EXPECT_FALSE(CanOpenForReading(dir.path() + "/Tips_NLD.txt"));
}

}  // namespace
}  // namespace mv
