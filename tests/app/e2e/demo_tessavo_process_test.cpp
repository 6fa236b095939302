// The shipped demonstration configuration as scripts/run.sh opens it: a
// tessavo started for automation on the offscreen platform publishes the
// moving values of every simulated device family through a real valdock.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

  std::map<int, std::string> sources_;  // reserved names by source slot, once known
};

// Every family publishes moving values, and so do both virtual channels (a
// formula and a rosette over measuring-system channels); the log group
// archives all of them. The configuration defines its log group and
// formulas before its devices publish their channels: the server opens
// the group's windows and compiles the formulas as the channels appear.
TEST_F(DemoTessavo, EveryFamilyOfTheDemoPublishesAndIsArchived) {
  const std::string file = CopyOfDemo();
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  const std::set<std::string> expected = {"logger", "measuring system", "bus network",
                                          "module network", "e.gate", "virtual channel"};
  std::map<std::string, int> moving;
  const auto all_moving = [&](const ReceivedValues& received) {
    moving = MovingFamilies(received);
    for (const std::string& family : expected) {
      if (!moving.contains(family)) return false;
    }
    return moving["virtual channel"] >= 2;
  };
  EXPECT_TRUE(sink_.WaitFor(all_moving, kE2eDeadline))
      << moving.size() << " families moving, " << moving["virtual channel"]
      << " virtual channels";

  // A channel's values reach its file once the oldest is 10 s old.
  std::set<std::string> archived;
  EXPECT_TRUE(WaitUntil(
      [&] {
        archived = ArchivedFamilies(home_ + "/demo_Archive");
        return std::includes(archived.begin(), archived.end(), expected.begin(), expected.end());
      },
      std::chrono::seconds(60)))
      << archived.size() << " families archived";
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
