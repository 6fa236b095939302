// The programs' command lines as a new user meets them: "--help" prints a
// usage on standard output and ends with 0; our own tools answer a wrong
// command line with the usage on standard error and 2; a client started
// before the server was registered says how to register it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/testing/run_program.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

class CommandLineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the server's socket lives under the home, and a socket path
    // holds at most 107 bytes.
    home_dir_ = std::make_unique<ScopedTempDir>("cl");
    ASSERT_FALSE(home_dir_->path().empty());
    home_ = home_dir_->path();
  }
  void TearDown() override { home_dir_.reset(); }

  // Runs `argv` in the test's own suite home, without a display.
  ProgramRun Run(const std::vector<std::string>& argv, std::vector<std::string> env = {}) {
    env.push_back("MARVELT_HOME=" + home_);
    env.push_back("DISPLAY");
    env.push_back("WAYLAND_DISPLAY");
    return RunProgramCaptured(argv, env, home_ + "/run" + std::to_string(++runs_));
  }

  std::unique_ptr<ScopedTempDir> home_dir_;

  std::string home_;
  int runs_ = 0;
};

struct Case {
  std::vector<std::string> argv;
  int exit_code;
  const char* out;  // what standard output starts with
  const char* err;  // what standard error starts with
};

TEST_F(CommandLineProcessTest, HelpAndMisuse) {
  const std::vector<Case> cases = {
      {{MV_VALDOCK_PATH, "--help"}, 0, "usage: valdock ", ""},
      {{MV_VALDOCK_CLIENT_PATH, "--help"}, 0, "usage: valdock-client ", ""},
      {{MV_VALDOCK_CLIENT_PATH, "-h"}, 0, "usage: valdock-client ", ""},
      {{MV_VALDOCK_CLIENT_PATH, "--verbose"}, 2, "", "valdock-client: unknown argument \"--verbose\"\nusage: "},
      {{MV_VALDOCK_CLIENT_PATH, "in.json", "out.json"}, 2, "", "valdock-client: unknown argument \"in.json\"\nusage: "},
      {{MV_MVREG_PATH, "--help"}, 0, "usage: mvreg ", ""},
      {{MV_MVREG_PATH}, 2, "", "mvreg: missing command\nusage: "},
      {{MV_MVREG_PATH, "show", "HKLM\\Software"}, 2, "", "mvreg: unknown command 'show'\nusage: "},
      {{MV_MVREG_PATH, "list"}, 2, "", "mvreg: list needs a <key>\nusage: "},
      {{MV_MVREG_PATH, "get", "HKXX\\Software", "Name"}, 2, "", "mvreg: unknown hive in key"},
      {{MV_MVREG_PATH, "set", "HKLM\\Software", "N", "dword", "12x"}, 2, "", "mvreg: not a 32-bit"},
#ifdef MV_HINTDESK_PATH
      // Answered before any window exists, so without a display too.
      {{MV_HINTDESK_PATH, "--help"}, 0, "usage: hintdesk ", ""},
#endif
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.argv) line += std::filesystem::path(a).filename().string() + " ";
    SCOPED_TRACE(line);
    const ProgramRun run = Run(c.argv, {"QT_QPA_PLATFORM=xcb"});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_EQ(c.exit_code == 0 ? run.err : run.out, "");
  }
}

// Arguments the server does not know are skipped, as ever, but said; a
// server started by hand tells that it serves, and without a client it ends
// by itself after the idle time.
TEST_F(CommandLineProcessTest, ServerSkipsUnknownArgumentsAndSaysItServes) {
  const ProgramRun run = Run({MV_VALDOCK_PATH, "--verbose", "/x"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("skipping argument \"--verbose\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("skipping argument \"/x\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("valdock: serving the clients of " + home_), std::string::npos) << run.err;
}

// Nothing was registered in the fresh suite home: the client's answer says
// how to register, and the client goes on to the end of its input.
TEST_F(CommandLineProcessTest, ClientBeforeRegistrationSaysHowToRegister) {
  const std::string input = home_ + "/commands.json";
  std::ofstream(input) << "{\"create\": \"Valdock.DataShare.1\", \"as\": \"a\"}\n";
  const ProgramRun run = RunProgramCaptured({MV_VALDOCK_CLIENT_PATH}, {"MARVELT_HOME=" + home_},
                                            home_ + "/client", input);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\"ok\": false"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("'valdock -RegServer'"), std::string::npos) << run.out;
}

// A registry another user could have written names no program to start,
// and a home others can change is no place for the server.
TEST_F(CommandLineProcessTest, AHomeOthersCouldChangeIsRefused) {
  ASSERT_EQ(Run({MV_VALDOCK_PATH, "-RegServer"}).exit_code, 0);
  const std::string hive = home_ + "/registry/HKCR.reg";
  ASSERT_EQ(::chmod(hive.c_str(), 0666), 0);
  const std::string input = home_ + "/commands.json";
  std::ofstream(input) << "{\"create\": \"Valdock.DataShare.1\", \"as\": \"a\"}\n";
  const ProgramRun client = RunProgramCaptured({MV_VALDOCK_CLIENT_PATH}, {"MARVELT_HOME=" + home_},
                                               home_ + "/client", input);
  EXPECT_NE(client.out.find("\"ok\": false"), std::string::npos) << client.out;
  EXPECT_NE(client.out.find("HKCR.reg can be changed by other users"), std::string::npos)
      << client.out;
  ASSERT_EQ(::chmod(hive.c_str(), 0600), 0);

  ASSERT_EQ(::chmod(home_.c_str(), 0777), 0);
  const ProgramRun server = Run({MV_VALDOCK_PATH});
  EXPECT_EQ(server.exit_code, 1);
  EXPECT_NE(server.err.find("can be changed by other users"), std::string::npos) << server.err;
  ASSERT_EQ(::chmod(home_.c_str(), 0700), 0);
}

// A server started for a client that refuses an unsafe folder of its home
// ends without serving; the client hears the server's own reason, naming
// the folder, rather than a guess that the program has moved.
TEST_F(CommandLineProcessTest, StartedServerTellsTheClientWhyItRefusedAFolder) {
  ASSERT_EQ(Run({MV_VALDOCK_PATH, "-RegServer"}).exit_code, 0);
  const std::string input = home_ + "/commands.json";
  std::ofstream(input) << "{\"create\": \"Valdock.DataShare.1\", \"as\": \"a\"}\n";
  for (const std::string folder : {"logs", "archive"}) {
    SCOPED_TRACE(folder);
    const std::string path = home_ + "/" + folder;
    std::filesystem::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const ProgramRun client = RunProgramCaptured(
        {MV_VALDOCK_CLIENT_PATH}, {"MARVELT_HOME=" + home_}, home_ + "/client-" + folder, input);
    EXPECT_NE(client.out.find("\"ok\": false"), std::string::npos) << client.out;
    EXPECT_NE(client.out.find(path + " can be changed by other users"), std::string::npos)
        << client.out;
    EXPECT_EQ(client.out.find("register it again"), std::string::npos) << client.out;
    ASSERT_EQ(::chmod(path.c_str(), 0700), 0);
  }
}

}  // namespace
}  // namespace mv
