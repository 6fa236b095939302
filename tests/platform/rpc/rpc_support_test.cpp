/*
 * Tests the building blocks of the local server inside the test process, without starting a
 * server. Idle time is driven by a manual clock, so its limits are checked to the millisecond
 * without sleeping. The peer check uses a socket pair, and the directory, lock and registry tests
 * work in a temporary home. The registration test runs as one sequence in which later steps depend
 * on what earlier ones wrote or deleted.
 */
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/unique_fd.h"
#include "platform/registry.h"
#include "platform/rpc/activation_registry.h"
#include "platform/rpc/rpc_module.h"
#include "platform/rpc/rpc_server_main.h"
#include "platform/rpc/rpc_socket.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(home_.empty()); }
  ScopedTempDir home_dir_{"mv-rpc"};
  const std::string home_ = home_dir_.path();
};

TEST(LocalServerModuleTest, SuspendsOnlyAfterTheCountStayedZeroForTheIdleTime) {
  ManualClock clock;
  LocalServerModule module(clock, 5000);
  // One millisecond short of the limit.
  clock.AdvanceMillis(4999);
  EXPECT_FALSE(module.SuspendIfIdle()) << "idle time runs from the start";
  ASSERT_TRUE(module.LockForNewObject());
  clock.AdvanceMillis(10000);
  EXPECT_FALSE(module.SuspendIfIdle()) << "a live object keeps the server";
  EXPECT_EQ(2, module.Lock());
  EXPECT_EQ(1, module.Unlock());
  EXPECT_EQ(0, module.Unlock());
  clock.AdvanceMillis(4999);
  EXPECT_FALSE(module.SuspendIfIdle()) << "the idle time restarts at the last release";
  // An object created and released within the idle time restarts it again.
  ASSERT_TRUE(module.LockForNewObject());
  module.Unlock();
  // 9998 ms have passed since the first release but only 4999 since the second, so the module
  // stays. The next millisecond makes 5000, and reaching the limit exactly is enough.
  clock.AdvanceMillis(4999);
  EXPECT_FALSE(module.SuspendIfIdle());
  clock.AdvanceMillis(1);
  EXPECT_TRUE(module.SuspendIfIdle());
  // Refusing the lock lets the caller see that it came too late, so no object is created in a
  // server that is about to end.
  EXPECT_FALSE(module.LockForNewObject()) << "a suspended module creates nothing";
  EXPECT_EQ(0, module.LockCount());
  EXPECT_EQ(0, module.Unlock()) << "never below zero";
}

TEST(LocalServerModuleTest, StopEndsTheWait) {
  LocalServerModule module(SystemClock::Instance(), 3600000);
  // The stop comes before the wait and must be remembered, or the wait would last the full hour.
  // False tells a stop from idleness.
  module.Stop();
  EXPECT_FALSE(module.WaitUntilIdle());
}

TEST(ServerCommandTest, RecognisesRegistrationWordsOnlyAtTheEnd) {
  // The last word decides, in any letter case, and it must begin with a dash or slash. "-RegServer
  // now" ends in "now" and "x-RegServer" begins with a letter, so both run the server.
  const struct {
    const char* line;
    ServerCommand command;
  } rows[] = {
      {"-RegServer", ServerCommand::kRegister},
      {"/regserver", ServerCommand::kRegister},
      {"-Embedding /UNREGSERVER", ServerCommand::kUnregister},
      {"-RegServer now", ServerCommand::kRun},
      {"RegServer", ServerCommand::kRun},
      {"x-RegServer", ServerCommand::kRun},
      {"-Embedding", ServerCommand::kRun},
      {"", ServerCommand::kRun},
  };
  for (const auto& row : rows) EXPECT_EQ(row.command, ParseServerCommand(row.line)) << row.line;
}

TEST(PeerCheckTest, OnlyTheOwnUserIsAllowed) {
  // Only equal ids pass, with no exception for 0 on either side.
  EXPECT_TRUE(PeerAllowed(1000, 1000));
  EXPECT_FALSE(PeerAllowed(0, 1000));
  EXPECT_FALSE(PeerAllowed(1001, 1000));
  EXPECT_FALSE(PeerAllowed(1000, 0)) << "not even root may use another user's server";
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  // Both ends belong to this process, so the peer is the own user.
  EXPECT_EQ(S_OK, CheckPeer(fds[0], nullptr));
  EXPECT_TRUE(CloseFd(fds[0]));
  EXPECT_TRUE(CloseFd(fds[1]));
}

TEST_F(TempHome, RunDirectoryIsPrivateAndLocksExclude) {
  // The directory exists beforehand with a looser mode, so the call has to correct it and not
  // merely create it.
  ASSERT_EQ(0, ::mkdir((home_ + "/run").c_str(), 0755));
  std::string run_dir, error;
  ASSERT_EQ(S_OK, EnsureRunDirectory(home_, &run_dir, &error)) << error;
  struct stat st;
  ASSERT_EQ(0, ::stat(run_dir.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777) << "a loose mode is tightened";

  FileLock first, second;
  ASSERT_EQ(S_OK, AcquireFileLock(&first, run_dir + "/x.start", false, &error));
  // S_FALSE means that the lock is held elsewhere. It counts as a success code, so callers must
  // compare with S_OK instead of using SUCCEEDED. Two lock objects exclude each other even within
  // one process.
  EXPECT_EQ(S_FALSE, AcquireFileLock(&second, run_dir + "/x.start", false, &error));
  first.Unlock();
  EXPECT_EQ(S_OK, AcquireFileLock(&second, run_dir + "/x.start", false, &error));

  ASSERT_EQ(0, ::mkdir((home_ + "/h2").c_str(), 0700));
  // The link leads to an existing directory, yet it is refused. Following it would put the run
  // files in a place shared with other users.
  ASSERT_EQ(0, ::symlink("/tmp", (home_ + "/h2/run").c_str()));
  EXPECT_EQ(E_ACCESSDENIED, EnsureRunDirectory(home_ + "/h2", &run_dir, &error));
}

TEST_F(TempHome, RegistrationIsFoundAndRemoved) {
  Registry registry(home_);
  ServerRegistration server;
  server.app_id = "{A1}";
  server.app_name = "Srv";
  server.program_path = "/opt/srv/bin/srv";
  server.classes = {{"Srv.One.1", "Srv.One", "{C1}", "One Class"},
                    {"Srv.Two.1", "", "{C2}", "Two Class"}};
  std::string error;
  ASSERT_EQ(S_OK, RegisterServer(registry, server, &error)) << error;
  ClassLocation where;
  // The lower-case spelling shows that lookup ignores case.
  ASSERT_EQ(S_OK, FindClass(registry, "srv.one.1", &where, &error)) << error;
  EXPECT_EQ("{C1}", where.clsid);
  EXPECT_EQ("{A1}", where.app_id);
  EXPECT_EQ("/opt/srv/bin/srv", where.program_path);
  ASSERT_EQ(S_OK, FindClass(registry, "Srv.One", &where, &error));
  EXPECT_EQ("Srv.One.1", registry.GetString(Hive::kClassesRoot, "Srv.One\\CurVer", ""));
  // The key is the file name of the program path, "srv" from /opt/srv/bin/srv.
  EXPECT_EQ("{A1}", registry.GetString(Hive::kClassesRoot, "AppID\\srv", "AppID"));
  EXPECT_EQ(CO_E_CLASSSTRING, FindClass(registry, "Srv.Three.1", &where, &error));
  EXPECT_EQ(CO_E_CLASSSTRING, FindClass(registry, "", &where, &error));

  // The name still leads to {C2}, but the class no longer has a program. That gives a different
  // error from the unknown names above.
  registry.DeleteValue(Hive::kClassesRoot, "CLSID\\{C2}\\LocalServer32", "");
  EXPECT_EQ(REGDB_E_CLASSNOTREG, FindClass(registry, "Srv.Two.1", &where, &error));

  // Succeeds although part of the second class is already gone.
  ASSERT_EQ(S_OK, UnregisterServer(registry, server, &error)) << error;
  EXPECT_EQ(CO_E_CLASSSTRING, FindClass(registry, "Srv.One.1", &where, &error));
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "CLSID\\{C1}"));
  EXPECT_FALSE(registry.KeyExists(Hive::kClassesRoot, "AppID\\{A1}"));

  server.program_path.clear();
  EXPECT_EQ(E_INVALIDARG, RegisterServer(registry, server, &error));
}

}  // namespace
}  // namespace mv
