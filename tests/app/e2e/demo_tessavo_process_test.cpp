// The shipped demonstration configuration as scripts/run.sh opens it: a
// tessavo started for automation on the offscreen platform publishes the
// moving values of every simulated device family through a real valdock.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "app/document/document_context.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/file_util.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/app/e2e/reserved_source.h"
#include "tests/app/e2e/tessavo_process_fixture.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/unique_temp.h"
#include "tests/testing/wait.h"
#include "tip_viewer/tips_session.h"

namespace mv {
namespace {

// Which family a channel identifier belongs to, by its source's reserved
// name and the kind bits of the bus networks' identifiers.
std::string FamilyOf(const std::string& source, int32_t id) {
  if (source == "Tessavo|Tessa") return "logger";  // its card channels, in the program's range
  if (source == "TR5120|TRSY") return "measuring system";
  if (source == "VChannels|VCHN") return "virtual channel";
  if (source == "Busnet|BNET") {
    switch ((static_cast<uint32_t>(id) >> 20) & 0xF) {
      case 1: return "bus network";
      case 2: return "module network";
      case 3: return "e.gate";
      default: return "bus networks, other";
    }
  }
  return source;
}

class DemoTessavo : public TessavoProcessTest {
 protected:
  DemoTessavo() : TessavoProcessTest("dt") {}

  // A copy of the shipped file: its archive folder is made beside it.
  std::string CopyOfDemo() {
    std::string bytes, error;
    EXPECT_EQ(ReadResult::kOk, ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error))
        << error;
    const std::string copy = home_ + "/demo.tvs";
    EXPECT_TRUE(WriteFileAtomically(copy, bytes, &error)) << error;
    return copy;
  }

  std::string FamilyOfChannel(int32_t id) {
    const int slot = static_cast<int>((static_cast<uint32_t>(id) >> 24) & 7);
    if (!sources_.contains(slot)) sources_[slot] = ReservedSource(home_, slot);
    return FamilyOf(sources_[slot], id);
  }

  // How many channels of each family took at least three different values.
  std::map<std::string, int> MovingFamilies(const ReceivedValues& received) {
    std::map<std::string, int> families;
    for (const auto& [id, values] : received) {
      if (values.size() >= 3) ++families[FamilyOfChannel(id)];
    }
    return families;
  }

  // The families with values in the configuration's archive folder: a data
  // file ("F0000123_YYYYMMDDhhmmss.HIS", the low 27 bits of the channel's
  // identifier in hex) that holds at least one block.
  std::set<std::string> ArchivedFamilies(const std::string& folder) {
    std::set<std::string> families;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.size() != 27 || !name.ends_with(".HIS") || name[8] != '_') continue;
      std::error_code size_error;
      if (entry.file_size(size_error) == 0 || size_error) continue;
      const auto part = static_cast<int32_t>(std::stoul(name.substr(1, 7), nullptr, 16));
      families.insert(FamilyOfChannel(part));
    }
    return families;
  }

  // Waits until every family of the demo moves at `sink` (both virtual
  // channels too).
  void ExpectEveryFamilyMoving(RecordingSink& sink) {
    std::map<std::string, int> moving;
    const auto all_moving = [&](const ReceivedValues& received) {
      moving = MovingFamilies(received);
      for (const std::string& family : kFamilies) {
        if (!moving.contains(family)) return false;
      }
      return moving["virtual channel"] >= 2;
    };
    EXPECT_TRUE(sink.WaitFor(all_moving, kE2eDeadline))
        << moving.size() << " families moving, " << moving["virtual channel"]
        << " virtual channels";
  }

  // Waits until every family has values in the archive folder.
  void ExpectEveryFamilyArchived(const std::string& folder) {
    // A channel's values reach its file once the oldest is 10 s old.
    std::set<std::string> archived;
    EXPECT_TRUE(WaitUntil(
        [&] {
          archived = ArchivedFamilies(folder);
          return std::includes(archived.begin(), archived.end(), kFamilies.begin(),
                               kFamilies.end());
        },
        std::chrono::seconds(60)))
        << archived.size() << " families archived";
  }

  // Ends the program and the home's valdock (killed: nothing of either
  // writes afterwards).
  void KillProgramAndServer() {
    ::kill(program_, SIGKILL);
    ::waitpid(program_, nullptr, 0);
    program_ = -1;
    for (const pid_t pid : ServerProcesses(MV_VALDOCK_PATH, home_)) {
      ::kill(pid, SIGKILL);
      EXPECT_TRUE(WaitForProcessEnd(pid, kE2eDeadline));
    }
  }

  const std::set<std::string> kFamilies = {"logger",         "measuring system", "bus network",
                                           "module network", "e.gate",           "virtual channel"};
  std::map<int, std::string> sources_;  // reserved names by source slot, once known
};

// "20261217": the local date `days` from now, as the day logs name it.
std::string LocalDate(int days) {
  const std::time_t t = std::time(nullptr) + days * 86400;
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// Every family publishes moving values, and so do both virtual channels (a
// formula and a rosette over measuring-system channels); the log group
// archives all of them. The configuration defines its log group and
// formulas before its devices publish their channels: the server opens
// the group's windows and compiles the formulas as the channels appear.
//
// When valdock dies, the program notes in its status log that the server
// connection was lost: from then on nothing is archived.
TEST_F(DemoTessavo, EveryFamilyOfTheDemoPublishesAndIsArchived) {
  const std::string file = CopyOfDemo();
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  ExpectEveryFamilyMoving(sink_);
  ExpectEveryFamilyArchived(home_ + "/demo_Archive");

  for (const pid_t pid : ServerProcesses(MV_VALDOCK_PATH, home_)) ::kill(pid, SIGKILL);
  std::string log;
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::string error;
        for (const int days : {0, 1}) {
          const std::string path = home_ + "/demo_Archive/status_log_" + LocalDate(days) + ".txt";
          if (ReadWholeFile(path, 1 << 20, &log, &error) == ReadResult::kOk &&
              log.find("server was lost") != std::string::npos) {
            return true;
          }
        }
        return false;
      },
      kE2eDeadline))
      << log;
}

// The demo's folder is shared (mode 1777 on its archive folder) and another
// user has planted links there, pointing at a file of the user's, at every
// name the suite writes by itself: each channel's description and the
// temporary a replacement used to take, the working files of merging,
// cleaning and injection, the day's status and activity logs and the manual
// log. The demo runs and archives as before, and no byte goes through a link.
TEST_F(DemoTessavo, LinksPlantedInASharedArchiveFolderAreNeverWrittenThrough) {
  const std::string file = CopyOfDemo();
  const std::string archive = home_ + "/demo_Archive";
  // A first run names every channel's files.
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  ExpectEveryFamilyMoving(sink_);
  sink_.Close();
  KillProgramAndServer();
  std::vector<std::string> stems;  // "F1000000": type letter and channel part
  for (const auto& entry : std::filesystem::directory_iterator(archive)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name.ends_with(".DES")) stems.push_back(name.substr(0, 8));
  }
  ASSERT_GE(stems.size(), 10u);

  std::filesystem::remove_all(archive);
  ASSERT_EQ(0, ::mkdir(archive.c_str(), 0700));
  ASSERT_EQ(0, ::chmod(archive.c_str(), 01777));
  const std::string victim = home_ + "/victim.txt";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(victim, "precious", &error)) << error;
  std::vector<std::string> planted = {"manual.log"};
  for (const int days : {0, 1}) {
    planted.push_back("status_log_" + LocalDate(days) + ".txt");
    planted.push_back("archive_" + LocalDate(days) + ".log");
  }
  for (const std::string& stem : stems) {
    // A description of another user's link is refused; only root can plant
    // one (a link of the user's own is followed, as for any file of theirs).
    if (::geteuid() == 0) planted.push_back(stem + ".DES");
    planted.push_back(stem + ".DES.tmp");
    for (const char* work : {"_MERGE", "_COPY", "_INJECT"}) {
      planted.push_back(stem + work + ".HIS");
      planted.push_back(stem + work + ".IDX");
    }
  }
  for (const std::string& name : planted) {
    const std::string link = archive + "/" + name;
    ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str())) << name;
    if (::geteuid() == 0) {
      ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534)) << name;
    }
  }

  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  RecordingSink sink;
  ASSERT_TRUE(sink.Open(home_));
  ExpectEveryFamilyMoving(sink);
  ExpectEveryFamilyArchived(archive);
  sink.Close();
  KillProgramAndServer();

  std::string held;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(victim, 1 << 20, &held, &error)) << error;
  EXPECT_EQ("precious", held);
  for (const std::string& name : planted) {
    struct stat st {};
    EXPECT_EQ(0, ::lstat((archive + "/" + name).c_str(), &st)) << name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is no link any more";
  }
}

// scripts/run.sh without a display runs scripts/demo_headless.sh: tessavo
// -Embedding on the demo, which starts the tip viewer (also for automation),
// watched by valdock-client. The run prints one line per family, each named
// by its family, and ends the viewer with itself.
TEST_F(DemoTessavo, HeadlessRunNamesEveryFamilyAndEndsTheTipViewer) {
  UserSettings settings(home_);
  ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "Y"));
  const std::string file = CopyOfDemo();
  const std::string build =
      std::filesystem::path(MV_TESSAVO_PATH).parent_path().parent_path().string();
  const ProgramRun run = RunProgramCaptured(
      {"/bin/bash", MV_DEMO_HEADLESS_SCRIPT, file, "5"},
      {"MV_BUILD_DIR=" + build}, UniqueTempPath("headless"), "/dev/null",
      std::chrono::seconds(90));
  EXPECT_EQ(0, run.exit_code) << run.out << run.err;
  for (const char* family : {"logger", "measuring system", "bus network",
                             "Gantner module network", "e.gate", "virtual channels"}) {
    EXPECT_NE(std::string::npos, run.out.find(std::string("\n  ") + family + " "))
        << family << " in:\n" << run.out;
  }
  EXPECT_EQ(std::string::npos, run.out.find("Tessavo|Tessa")) << run.out;
  // The viewer ran (it stores its next tip when it ends) and no longer holds
  // its lock once the run is over.
  EXPECT_NE("", settings.GetSetting("Tessavo 7400", "Hintreels", "Current"));
  NamedMutex viewer(home_);
  EXPECT_TRUE(viewer.TryAcquire(TipsMutexName("Tessavo 7400")));
}

}  // namespace
}  // namespace mv
