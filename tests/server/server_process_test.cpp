// The server process: registration from the command line, and the idle
// shutdown that writes the channels' rings to the archive.
#include "server/server_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <future>
#include <thread>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation_registry.h"
#include "platform/rpc/rpc_client.h"
#include "tests/server/data_share_fixture.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// ComputerID 1, source slot 2: the virtual channels take slot 1 when the
// server starts, before the first client registers its source.
constexpr ChannelID kOwn = 0x0A000001;

// Runs RunValdock in the test's own process and hands back its exit code. The words are taken by
// value because argv needs writable characters: each pointer refers into a string of this
// parameter, which lives until the call returns. The 20 ms idle time lets a run that starts
// serving come back by itself, and with signal handling and diagnostics off the run leaves the
// test process's own set-up alone.
int RunServer(const std::string& home, std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("valdock")};
  for (std::string& w : words) argv.push_back(w.data());
  ValdockOptions options;
  options.home = home;
  options.idle_ms = 20;
  options.install_diagnostics = false;
  options.handle_signals = false;
  return RunValdock(static_cast<int>(argv.size()), argv.data(), options);
}

// Opens a Registry of its own on the home folder, so the answer rests on what the finished run
// left there. A class counts as registered only if the lookup succeeds and its entry points to
// this server's application.
bool Registered(const std::string& home, const char* prog_id) {
  Registry registry(home);
  ClassLocation where;
  std::string error;
  return FindClass(registry, prog_id, &where, &error) == S_OK &&
         where.app_id == kValdockAppId;
}

// One command line and whether it should leave the classes registered. The first word also labels
// failures, so `words` must not be empty.
struct CommandRow {
  std::vector<std::string> words;
  bool registers;
};

// Both outcomes end with exit code 0, so only the registry tells them apart. The rows show that
// the switch counts as the last word, even after another one, and that it needs its dash or slash.
TEST(ServerProcessTest, RegServerInAnyCaseRegistersAndTrailingWordsRunTheServer) {
  const CommandRow rows[] = {
      {{"-RegServer"}, true},
      {{"/rEGsERVER"}, true},
      {{"-Embedding", "/RegServer"}, true},
      {{"-RegServer", "now"}, false},  // not recognised: the server runs and idles out
      {{"RegServer"}, false},
  };
  for (const CommandRow& row : rows) {
    // A new home for each row, or the entries of an earlier registering row would still be found
    // by a later one that expects none.
    ScopedTempDir home;
    EXPECT_EQ(0, RunServer(home.path(), row.words)) << row.words[0];
    for (const char* prog_id : {kDataShareProgId, kNetworkShareProgId, kVChannelsProgId}) {
      EXPECT_EQ(row.registers, Registered(home.path(), prog_id)) << row.words[0] << prog_id;
    }
  }
}

TEST(ServerProcessTest, UnregServerRemovesEveryEntry) {
  ScopedTempDir home;
  ASSERT_EQ(0, RunServer(home.path(), {"-RegServer"}));
  // Without this check the later EXPECT_FALSE would also pass if registration had never written
  // anything.
  ASSERT_TRUE(Registered(home.path(), kDataShareProgId));
  EXPECT_EQ(0, RunServer(home.path(), {"/unregserver"}));
  EXPECT_FALSE(Registered(home.path(), kDataShareProgId));
  EXPECT_FALSE(Registry(home.path()).KeyExists(Hive::kClassesRoot,
                                               std::string("TypeLib\\") + kValdockLibId));
}

// Takes the list by value so that calls below can pass a braced list. Whatever the call writes
// back into a Ref argument stays in this copy and is lost to the caller.
InvokeResult Invoke(RemoteObject& object, DispIdNumber dispid, ArgumentList args) {
  return object.Invoke(dispid, args);
}

// Two server processes run one after the other on the same archive folder. Three values enter the
// first through a client connection, and the second must return them with the same values and
// times.
TEST(ServerProcessTest, IdleShutdownWritesTheRingsToTheArchive) {
  ScopedTempDir home;
  Registry registry(home.path());
  // Kept for the whole test, since the times read back at the end are compared exactly with t0, t0
  // + 10 and t0 + 20.
  const int64_t t0 = static_cast<int64_t>(SystemClock::Instance().Now());
  {
    ServerProcess process(registry, SystemClock::Instance(), home.path() + "/archive");
    ASSERT_TRUE(process.StartServer());
    LocalServer server(ValdockServerConfig(&process, home.path(), 50));
    std::string error;
    ASSERT_EQ(S_OK, server.AcquireInstance(&error)) << error;
    // Bound on this thread before Serve starts on another, so the client's Open does not depend on
    // how soon that thread runs.
    ASSERT_EQ(S_OK, server.Bind(&error)) << error;
    // Held while the client sets up, so the idle time cannot run out early.
    server.module().Lock();
    // The future is declared after `server` and, coming from std::async, waits in its destructor
    // for Serve to return. The server therefore outlives the thread that uses it by reference.
    auto serving = std::async(std::launch::async, [&server] { server.Serve(); });
    {
      // The connection and the object live only in this inner block. Both are released before
      // Unlock below, so the client no longer keeps the server busy when the idle time has to run
      // out.
      std::shared_ptr<ClientConnection> connection;
      ASSERT_EQ(S_OK, ClientConnection::Open(home.path() + "/run/" + kValdockAppId + ".sock",
                                             &connection, &error))
          << error;
      std::shared_ptr<RemoteObject> object;
      ASSERT_EQ(S_OK, connection->CreateObject(kDataShareProgId, &object, &error)) << error;
      ASSERT_EQ(S_OK, Invoke(*object, kDispRegisterSource, {In(Variant("Tessavo|Tessa"))}).hr);
      ASSERT_EQ(S_OK, Invoke(*object, kDispAddChannel,
                             {In(Variant(int32_t(kOwn))), In(Variant("Force"))})
                          .hr);
      ASSERT_EQ(S_OK, Invoke(*object, kDispForceArchiving,
                             {In(Variant(int32_t(kOwn))), In(Variant(int32_t{-1})),
                              In(Variant(true))})
                          .hr);
      // The leading 3 is the number of values, and each of the three arrays has that many
      // elements.
      ASSERT_EQ(S_OK, Invoke(*object, kDispAddValuesSingleChannel,
                             {In(Variant(int32_t{3})), In(Variant(int32_t(kOwn))),
                              Ref(Doubles({1, 2, 3})), Ref(Times({t0, t0 + 10, t0 + 20})),
                              Ref(Qualities({192, 192, 192}))})
                          .hr);
    }
    // Gives up the test's hold. Nothing here tells Serve to stop, so a ready future means that it
    // ended by itself; the 20 seconds are an upper limit, not a delay.
    server.module().Unlock();
    ASSERT_EQ(std::future_status::ready, serving.wait_for(std::chrono::seconds(20)));
    // Comes after Serve has returned and before the second process opens the same archive folder.
    process.Shutdown();
  }

  // A fresh server fills the channel's ring from the archive.
  ServerProcess process(registry, SystemClock::Instance(), home.path() + "/archive");
  ASSERT_TRUE(process.StartServer());
  DataShareServices services{&process.module(), &process.history(), &SystemClock::Instance()};
  // This time the object is called directly, without a socket or client. The source name and
  // channel number repeat those of the first run.
  CDataShare object(services);
  ArgumentList source{In(Variant("Tessavo|Tessa"))};
  ASSERT_EQ(S_OK, object.Invoke(kDispRegisterSource, source).hr);
  ArgumentList channel{In(Variant(int32_t(kOwn))), In(Variant("Force"))};
  ASSERT_EQ(S_OK, object.Invoke(kDispAddChannel, channel).hr);
  // Asks for three values; the empty Ref arguments are places for the answer. After the call,
  // index 2 holds the values and index 3 their times.
  ArgumentList history{In(Variant(int32_t(kOwn))), Ref(Variant(int32_t{3})), Ref(Variant()),
                       Ref(Variant()), Ref(Variant())};
  ASSERT_EQ(Variant(true), object.Invoke(kDispGetChannelHistory, history).value);
  EXPECT_EQ(Doubles({1, 2, 3}), history[2].value);
  EXPECT_EQ(Times({t0, t0 + 10, t0 + 20}), history[3].value);
}

// Settings another user could have written are refused before the server
// serves a single call, with the path named, as an unsafe logs/ or archive/
// folder is: a server on default settings would answer under another
// computer number and port, and share with no peer, without a word.
TEST(ServerProcessTest, AnUntrustedRegistryFolderOrHiveStopsTheStartNamingThePath) {
  // One way to spoil a good registry folder. `spoil` is a plain function pointer, so its lambdas
  // capture nothing and work only from the path they are given.
  struct Case {
    const char* what;
    const char* named;  // the part of the path the message names
    bool needs_root;
    void (*spoil)(const std::string& registry);
  };
  const Case cases[] = {
      {"folder writable by the group", "/registry", false,
       [](const std::string& r) { ASSERT_EQ(0, ::chmod(r.c_str(), 0770)); }},
      {"folder is a link", "/registry", false,
       [](const std::string& r) {
         // The real folder is moved aside and linked under its old name, so the same settings can
         // still be reached and the link is the only difference.
         ASSERT_EQ(0, ::rename(r.c_str(), (r + "-elsewhere").c_str()));
         ASSERT_EQ(0, ::symlink((r + "-elsewhere").c_str(), r.c_str()));
       }},
      {"folder of another user", "/registry", true,
       [](const std::string& r) { ASSERT_EQ(0, ::chown(r.c_str(), 65534, 65534)); }},
      {"settings hive writable by everybody", "HKLM.reg", false,
       [](const std::string& r) { ASSERT_EQ(0, ::chmod((r + "/HKLM.reg").c_str(), 0666)); }},
      {"settings hive is a link", "HKLM.reg", false,
       [](const std::string& r) {
         ASSERT_EQ(0, ::rename((r + "/HKLM.reg").c_str(), (r + "/planted").c_str()));
         ASSERT_EQ(0, ::symlink("planted", (r + "/HKLM.reg").c_str()));
       }},
      {"class hive of another user", "HKCR.reg", true,
       [](const std::string& r) { ASSERT_EQ(0, ::chown((r + "/HKCR.reg").c_str(), 65534, 65534)); }},
  };
  for (const Case& c : cases) {
    // Only root may give a file to another user. Without it these rows are skipped with a notice
    // and the others still run.
    if (c.needs_root && ::geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": needs root to hand it to another user\n";
      continue;
    }
    ScopedTempDir home;
    ASSERT_EQ(0, RunServer(home.path(), {"-RegServer"})) << c.what;
    Registry registry(home.path());
    // Puts a value into the local-machine hive, so that HKLM.reg exists for the rows that change
    // or move it.
    ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, "Software\\Test", "TCPPort", 5000));
    c.spoil(home.path() + "/registry");
    ::testing::internal::CaptureStderr();
    // With no words the program would serve, idle out and return 0, as the command-line test
    // shows; 1 means that the start was refused.
    EXPECT_EQ(1, RunServer(home.path(), {})) << c.what;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find(c.named)) << c.what << ": " << said;
  }
}

}  // namespace
}  // namespace mv
