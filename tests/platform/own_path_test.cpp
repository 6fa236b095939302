/*
 * Checks the rule that state under the home folder is used only if nobody else could have placed
 * or changed it. EnsureOwnFolder is tested directly first, then through Registry and NamedMutex,
 * which keep their files in subfolders of that home and must pass the refusal on with a reason.
 * Each test spoils one thing, be it a mode, a link or an owner, in a fresh folder.
 */
#include "platform/own_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

TEST(OwnPathTest, CreatesAndAcceptsPrivateFolders) {
  ScopedTempDir dir("mv-own");
  std::string folder, error;
  ASSERT_TRUE(EnsureOwnFolder(dir.path(), "registry", &folder, &error)) << error;
  EXPECT_EQ(dir.path() + "/registry", folder);
  ASSERT_EQ(0, ::chmod(folder.c_str(), 0755));  // readable by others is fine
  EXPECT_TRUE(EnsureOwnFolder(dir.path(), "registry", nullptr, &error)) << error;
}

// Each row makes the home or one of its folders untrustworthy in one way.
TEST(OwnPathTest, RefusesWhatOthersCouldHavePlacedOrChanged) {
  // `spoil` is a plain function pointer, so its lambdas capture nothing and get the home as an
  // argument. An ASSERT that fails inside one ends only the lambda, not the test.
  struct Case {
    const char* what;
    void (*spoil)(const std::string& home);
  };
  const Case cases[] = {
      {"home writable by the group",
       [](const std::string& home) { ASSERT_EQ(0, ::chmod(home.c_str(), 0770)); }},
      {"home writable by everybody",
       [](const std::string& home) { ASSERT_EQ(0, ::chmod(home.c_str(), 0777)); }},
      {"folder writable by others",
       [](const std::string& home) {
         ASSERT_EQ(0, ::mkdir((home + "/registry").c_str(), 0700));
         // mkdir applies the umask to its mode, so chmod sets the exact bits: 0703 lets others
         // write and enter while the group gets nothing.
         ASSERT_EQ(0, ::chmod((home + "/registry").c_str(), 0703));
       }},
      {"folder is a link",
       [](const std::string& home) {
         ASSERT_EQ(0, ::mkdir((home + "/elsewhere").c_str(), 0700));
         // The target is a private folder of the same user, so the link itself is the one thing
         // wrong here.
         ASSERT_EQ(0, ::symlink("elsewhere", (home + "/registry").c_str()));
       }},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir("mv-own");
    c.spoil(dir.path());
    std::string error;
    EXPECT_FALSE(EnsureOwnFolder(dir.path(), "registry", nullptr, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // The registry built on that home refuses too, with the reason.
    Registry registry(dir.path());
    EXPECT_FALSE(registry.CreateKey(Hive::kClassesRoot, "CLSID")) << c.what;
    EXPECT_FALSE(RegistryLastError().empty()) << c.what;
  }
}

TEST(OwnPathTest, AForeignHiveIsNotRead) {
  ScopedTempDir dir("mv-own");
  Registry registry(dir.path());
  // Makes the registry write its hive file, which the next lines then tamper with.
  ASSERT_TRUE(registry.CreateKey(Hive::kClassesRoot, "CLSID\\{x}\\LocalServer32"));
  const std::string hive = dir.path() + "/registry/HKCR.reg";
  ASSERT_EQ(0, ::chmod(hive.c_str(), 0666));
  // The same object has just created this key, so false means that the file was checked again and
  // refused, not that the key is absent.
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "CLSID\\{x}\\LocalServer32"));
  EXPECT_NE(std::string::npos, RegistryLastError().find("HKCR.reg")) << RegistryLastError();

  // Replaced by a link to a file of the attacker's: refused as well.
  const std::string planted = dir.path() + "/planted.reg";
  ASSERT_TRUE(AppendToFile(planted, ""));
  ASSERT_EQ(0, ::unlink(hive.c_str()));
  ASSERT_EQ(0, ::symlink(planted.c_str(), hive.c_str()));
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "CLSID"));
}

TEST(OwnPathTest, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
  ScopedTempDir dir("mv-own");
  const std::string folder = dir.path() + "/locks";
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
  // The test runs as root here, so uid 65534 is certain to differ from the caller's.
  ASSERT_EQ(0, ::chown(folder.c_str(), 65534, 65534));
  std::string error;
  EXPECT_FALSE(EnsureOwnFolder(dir.path(), "locks", nullptr, &error));
  EXPECT_NE(std::string::npos, error.find("another user")) << error;
  // NamedMutex keeps its locks in the folder spoiled above and so meets the same refusal.
  NamedMutex mutex(dir.path());
  // Refused with the folder named, unlike a lock another holder has.
  error.clear();
  // A lock held by someone else leaves the text empty; here it has to name the folder, so a caller
  // can tell a broken setup from a busy mutex.
  EXPECT_FALSE(mutex.TryAcquire("Tessavo1Mutex", &error));
  EXPECT_NE(std::string::npos, error.find(folder)) << error;
}

}  // namespace
}  // namespace mv
