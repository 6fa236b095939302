/*
 * Checks the file-backed registry both through its calls and through the files it leaves on disk.
 * Every fixture test gets its own temporary directory, with hives stored as text files under
 * registry/ inside it. Data is often written through one Registry object and read through another,
 * in a forked child or by the mvreg program, so that a pass shows it went through the file. Other
 * tests plant damaged hives or leftover temporaries at the paths the registry uses and check what
 * becomes of them.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// No test creates this key first, so a write to it also has to make the missing parent keys.
const std::string kValdock = "Software\\Marvelt Virerovaraz\\Valdock";

class RegistryTest : public ::testing::Test {
 protected:
  std::string HivePath(const char* stem) const { return dir_.path() + "/registry/" + stem + ".reg"; }

  // Must stay above registry_: members are built in this order, and registry_ takes its path from
  // dir_.
  ScopedTempDir dir_;
  Registry registry_{dir_.path()};
};

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffered output copied from the parent, which would
  // otherwise run or be written twice. A true result becomes status 0.
  if (pid == 0) {
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes) {
  // The length is given because the text contains a NUL, where the plain constructor would stop.
  // The literal has 19 characters, so 20 takes in its terminator and the string ends in a NUL as
  // well.
  const std::string any_bytes("a\\b\"c%d\n\r\t\x01\x7f\xc3\xa9 \0end", 20);
  ASSERT_TRUE(registry_.SetDword(Hive::kLocalMachine, kValdock, "TCPPort", 5050));
  ASSERT_TRUE(registry_.SetString(Hive::kLocalMachine, kValdock, any_bytes, any_bytes));
  ASSERT_TRUE(registry_.SetValue(Hive::kLocalMachine, kValdock, "Blob",
                                 RegistryBinary{0, 0xff, 0x10}));
  ASSERT_TRUE(registry_.SetValue(Hive::kLocalMachine, kValdock, "Empty", RegistryBinary{}));
  ASSERT_TRUE(registry_.SetString(Hive::kLocalMachine, kValdock, "", "default"));

  // A fresh object reads the file again; names compare case-insensitively.
  Registry other(dir_.path());
  EXPECT_EQ(other.GetDword(Hive::kLocalMachine, "software\\MARVELT virerovaraz\\valdock", "tcpport"),
            5050u);
  EXPECT_EQ(other.GetString(Hive::kLocalMachine, kValdock, any_bytes), any_bytes);
  EXPECT_EQ(other.GetValue(Hive::kLocalMachine, kValdock, "Blob"),
            RegistryValue(RegistryBinary{0, 0xff, 0x10}));
  // A missing value would compare as nullopt, so this tells an empty binary from none at all.
  EXPECT_EQ(other.GetValue(Hive::kLocalMachine, kValdock, "Empty"), RegistryValue(RegistryBinary{}));
  EXPECT_EQ(other.GetString(Hive::kLocalMachine, kValdock, ""), "default");
  // Typed reads of another type, and other hives, give nothing.
  EXPECT_EQ(other.GetString(Hive::kLocalMachine, kValdock, "TCPPort"), std::nullopt);
  EXPECT_EQ(other.GetDword(Hive::kCurrentUser, kValdock, "TCPPort"), std::nullopt);
  // Overwriting keeps the stored name and position.
  ASSERT_TRUE(other.SetString(Hive::kLocalMachine, kValdock, "TCPPORT", "x"));
  // The list follows the order of first writing; TCPPort stays first although the overwrite turned
  // it from a dword into a string.
  EXPECT_EQ(other.ListValues(Hive::kLocalMachine, kValdock),
            (std::vector<std::string>{"TCPPort", any_bytes, "Blob", "Empty", ""}));
}

TEST_F(RegistryTest, KeysNestAndDeleteWithTheirSubkeys) {
  ASSERT_TRUE(registry_.CreateKey(Hive::kCurrentUser, "A\\B\\C"));
  ASSERT_TRUE(registry_.SetDword(Hive::kCurrentUser, "a\\x", "n", 1));
  ASSERT_TRUE(registry_.CreateKey(Hive::kCurrentUser, "\\AB\\"));
  EXPECT_TRUE(registry_.KeyExists(Hive::kCurrentUser, "a\\b"));
  EXPECT_TRUE(registry_.KeyExists(Hive::kCurrentUser, "AB"));
  // The empty path is the hive's root. The write to a\x went into the existing A, so A is listed
  // once.
  EXPECT_EQ(registry_.ListSubkeys(Hive::kCurrentUser, ""), (std::vector<std::string>{"A", "AB"}));
  EXPECT_EQ(registry_.ListSubkeys(Hive::kCurrentUser, "A"), (std::vector<std::string>{"B", "x"}));

  EXPECT_TRUE(registry_.DeleteKey(Hive::kCurrentUser, "a"));
  EXPECT_FALSE(registry_.KeyExists(Hive::kCurrentUser, "A\\B\\C"));
  EXPECT_FALSE(registry_.GetDword(Hive::kCurrentUser, "A\\x", "n").has_value());
  EXPECT_TRUE(registry_.KeyExists(Hive::kCurrentUser, "AB")) << "a sibling sharing the prefix stays";
  EXPECT_FALSE(registry_.DeleteKey(Hive::kCurrentUser, "a"));
  EXPECT_FALSE(registry_.DeleteKey(Hive::kCurrentUser, ""));
  EXPECT_FALSE(registry_.DeleteValue(Hive::kCurrentUser, "AB", "none"));
}

TEST_F(RegistryTest, ValueWrittenByOneProcessIsReadByAnother) {
  EXPECT_EQ(InChild([&] {
              return Registry(dir_.path()).SetDword(Hive::kLocalMachine, kValdock, "ComputerID", 7);
            }),
            0);
  // registry_ was built before the child wrote, so its answer cannot come from what it found at
  // construction.
  EXPECT_EQ(registry_.GetDword(Hive::kLocalMachine, kValdock, "ComputerID"), 7u);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kPerWriter = 60;
  const auto writer = [&](const std::string& prefix) {
    // Each writer opens its own Registry on the same hive. The prefixes keep the names apart, so a
    // value missing at the end points to one writer's save undoing another's.
    Registry r(dir_.path());
    for (int i = 0; i < kPerWriter; ++i) {
      if (!r.SetDword(Hive::kLocalMachine, kValdock, prefix + std::to_string(i), i)) return false;
    }
    return true;
  };
  // Two processes and, inside this one, a thread: every lock path at once.
  pid_t children[2];
  // The forks come before the thread starts: a child gets only the forking thread, and a lock held
  // by another at that moment would stay locked in it.
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    if (children[c] == 0) ::_exit(writer("p" + std::to_string(c) + "_") ? 0 : 1);
  }
  bool thread_ok = false;
  std::thread thread([&] { thread_ok = writer("t_"); });
  thread.join();
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_TRUE(thread_ok);
  // Three writers of 60 distinct names leave 180 values.
  EXPECT_EQ(registry_.ListValues(Hive::kLocalMachine, kValdock).size(), 3u * kPerWriter);
  for (const char* prefix : {"p0_", "p1_", "t_"}) {
    EXPECT_EQ(registry_.GetDword(Hive::kLocalMachine, kValdock, prefix + std::to_string(kPerWriter - 1)),
              static_cast<uint32_t>(kPerWriter - 1));
  }
}

TEST_F(RegistryTest, TemporariesOfDeadWritersAreClearedByTheNextWrite) {
  // This first write also creates the registry directory, without which the files below could not
  // be planted.
  ASSERT_TRUE(registry_.SetDword(Hive::kLocalMachine, kValdock, "ComputerID", 1));
  // A writer killed between writing its temporary and renaming it.
  const pid_t dead = ::fork();
  // The child ends at once and is reaped, leaving a process id whose process is gone.
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string hklm = HivePath("HKLM");
  // The four names differ in the point that decides: a dead process's id, a live one's, another
  // hive, and no process id at all. Only the first goes.
  const std::string stale = hklm + ".tmp." + std::to_string(dead) + ".0";
  const std::string running = hklm + ".tmp." + std::to_string(::getpid()) + ".999999";
  const std::string other = HivePath("HKCU") + ".tmp." + std::to_string(dead) + ".1";
  const std::string foreign = hklm + ".tmp.notes";
  for (const std::string& path : {stale, running, other, foreign}) std::ofstream(path) << "half";

  ASSERT_TRUE(registry_.SetDword(Hive::kLocalMachine, kValdock, "ComputerID", 2));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(running)) << "its writer still runs";
  EXPECT_TRUE(std::filesystem::exists(other)) << "another hive's, cleared by its own writes";
  EXPECT_TRUE(std::filesystem::exists(foreign)) << "not a temporary of ours";
  EXPECT_EQ(registry_.GetDword(Hive::kLocalMachine, kValdock, "ComputerID"), 2u);
}

TEST_F(RegistryTest, DamagedHiveIsSetAsideAndReadsEmpty) {
  // One fault per entry. In the range case, 4294967296 is 2^32, one more than a dword can hold.
  const char* const damages[] = {
      "",                                                      // empty file
      "garbage\n",                                             // no header
      "mvreg-hive 1\nkey \"A\"\n  \"n\" dword 1",              // last line cut short
      "mvreg-hive 1\nkey \"A\n",                               // unterminated quote
      "mvreg-hive 1\nkey \"A%G1\"\n",                          // bad escape
      "mvreg-hive 1\n  \"n\" dword 1\n",                       // value before any key
      "mvreg-hive 1\nkey \"A\"\n  \"n\" dword 4294967296\n",   // dword out of range
      "mvreg-hive 1\nkey \"A\"\n  \"n\" binary 0\n",           // odd hex digits
      "mvreg-hive 1\nkey \"A\"\n  \"n\" qword 1\n",            // unknown type
      "mvreg-hive 1\nkey \"A\"\n\x01\n",                       // unknown line
  };
  for (size_t i = 0; i < std::size(damages); ++i) {
    SCOPED_TRACE(i);
    // A new directory per case, so the set-aside copy is numbered 1 each time.
    ScopedTempDir dir;
    std::filesystem::create_directories(dir.path() + "/registry");
    const std::string hive = dir.path() + "/registry/HKCU.reg";
    std::ofstream(hive, std::ios::binary) << damages[i];
    Registry registry(dir.path());
    // A is absent even in the cases where its own key line is sound: the whole hive is rejected,
    // not just the bad line.
    EXPECT_FALSE(registry.KeyExists(Hive::kCurrentUser, "A"));
    EXPECT_FALSE(std::filesystem::exists(hive));
    std::ifstream aside(hive + ".damaged-1", std::ios::binary);
    std::stringstream kept;
    // For the empty file this copies nothing and sets kept's failbit; str() still gives the empty
    // text.
    kept << aside.rdbuf();
    EXPECT_EQ(kept.str(), damages[i]) << "the damaged file is kept unchanged";
    // The hive works again from empty.
    EXPECT_TRUE(registry.SetDword(Hive::kCurrentUser, "A", "n", 2));
    EXPECT_EQ(registry.GetDword(Hive::kCurrentUser, "A", "n"), 2u);
  }
}

TEST_F(RegistryTest, SecondDamagedHiveKeepsTheFirstSetAsideCopy) {
  std::filesystem::create_directories(dir_.path() + "/registry");
  const std::string hive = dir_.path() + "/registry/HKCU.reg";
  auto read = [](const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  };
  for (const char* damage : {"first damage\n", "second damage\n"}) {
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << damage;
    Registry registry(dir_.path());
    EXPECT_FALSE(registry.KeyExists(Hive::kCurrentUser, "A"));
  }
  EXPECT_EQ(read(hive + ".damaged-1"), "first damage\n");
  EXPECT_EQ(read(hive + ".damaged-2"), "second damage\n");
}

TEST_F(RegistryTest, ParseHiveNames) {
  // Starts at a value other than the first one expected, and each success below changes it, so a
  // parse that leaves it untouched is noticed.
  Hive hive = Hive::kLocalMachine;
  EXPECT_TRUE(ParseHive("hkcu", &hive));
  EXPECT_EQ(hive, Hive::kCurrentUser);
  EXPECT_TRUE(ParseHive("HKEY_CLASSES_ROOT", &hive));
  EXPECT_EQ(hive, Hive::kClassesRoot);
  EXPECT_TRUE(ParseHive("HKEY_LOCAL_MACHINE", &hive));
  EXPECT_EQ(hive, Hive::kLocalMachine);
  EXPECT_FALSE(ParseHive("HKU", &hive));
}

#ifdef MV_MVREG_PATH
// Runs mvreg with MARVELT_HOME pointing at `home`; returns its exit status
// and standard output.
int RunMvreg(const std::string& home, const std::string& args, std::string* out) {
  // The quotes keep the paths whole in the shell, but args goes in as it stands, so callers quote
  // their own keys. MV_MVREG_PATH has to be a string literal to be joined here.
  const std::string command = "MARVELT_HOME='" + home + "' '" MV_MVREG_PATH "' " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  out->clear();
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegistryTest, MvregToolSharesTheHives) {
  // Single quotes stop the shell from taking the backslashes as escapes.
  const std::string key = "'HKLM\\Software\\Marvelt Virerovaraz\\Valdock'";
  std::string out;
  EXPECT_EQ(RunMvreg(dir_.path(), "set " + key + " TCPPort dword 5050", &out), 0);
  EXPECT_EQ(registry_.GetDword(Hive::kLocalMachine, kValdock, "TCPPort"), 5050u);

  ASSERT_TRUE(registry_.SetString(Hive::kLocalMachine, kValdock, "ArchiveDirectory", "/data/a b"));
  EXPECT_EQ(RunMvreg(dir_.path(), "get " + key + " archivedirectory", &out), 0);
  EXPECT_EQ(out, "/data/a b\n");
  EXPECT_EQ(RunMvreg(dir_.path(), "set " + key + " Blob binary 00ff", &out), 0);
  EXPECT_EQ(RunMvreg(dir_.path(), "list 'HKLM\\Software\\Marvelt Virerovaraz'", &out), 0);
  EXPECT_EQ(out, "Valdock\\\n");
  EXPECT_EQ(RunMvreg(dir_.path(), "list " + key, &out), 0);
  EXPECT_EQ(out, "TCPPort = dword 5050\nArchiveDirectory = sz /data/a b\nBlob = binary 00ff\n");
  EXPECT_EQ(RunMvreg(dir_.path(), "delete " + key + " Blob", &out), 0);
  EXPECT_FALSE(registry_.GetValue(Hive::kLocalMachine, kValdock, "Blob").has_value());

  // Missing things fail with 1, wrong command lines with 2; nothing changes.
  EXPECT_EQ(RunMvreg(dir_.path(), "get " + key + " Blob", &out), 1);
  EXPECT_EQ(RunMvreg(dir_.path(), "delete 'HKLM\\Nothing'", &out), 1);
  // A dword is unsigned, so -1 is refused; abc below has an odd count of hex digits.
  EXPECT_EQ(RunMvreg(dir_.path(), "set " + key + " TCPPort dword -1", &out), 2);
  EXPECT_EQ(RunMvreg(dir_.path(), "set " + key + " TCPPort binary abc", &out), 2);
  EXPECT_EQ(RunMvreg(dir_.path(), "set " + key + " TCPPort qword 1", &out), 2);
  EXPECT_EQ(RunMvreg(dir_.path(), "set 'HKXY\\a' n sz x", &out), 2);
  EXPECT_EQ(RunMvreg(dir_.path(), "frob " + key, &out), 2);
  EXPECT_EQ(RunMvreg(dir_.path(), "", &out), 2);
  EXPECT_EQ(registry_.GetDword(Hive::kLocalMachine, kValdock, "TCPPort"), 5050u);
}
#endif

}  // namespace
}  // namespace mv
