// Damaged copies of the demonstration configuration, every record of it
// damaged in turn and its check words right, are loaded one after another
// into one tessavo through the automation class: each answer comes within
// 40 s, the program stays below 200 MB resident, and it never ends.
//
// The ordinary run loads 25 copies; MV_MUTANTS (and MV_MUTANT_SEED) ask for
// more, as scripts/mutant_load.sh does for the long check.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/connector.h"
#include "platform/user_settings.h"
#include "tests/app/e2e/connector_calls.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/damaged_configuration.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAnswerDeadline{40000};
constexpr long kResidentLimit = 200L << 20;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// A field of /proc/<pid>/status in bytes ("VmRSS", "VmHWM"); -1 when
// unreadable.
long StatusBytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1)) * 1024;
  }
  return -1;
}

// The edits of mutant `index` (as DamagedConfiguration reads them): a byte
// of the properties of record `index` modulo the record count flipped or
// set, so that every record is damaged in turn, then half the time one more
// edit anywhere (a byte, a dropped or a repeated record).
std::vector<uint8_t> MutantEdits(const std::vector<uint8_t>& demo, size_t index, std::mt19937& rng) {
  const auto records = ConfigurationRecordRanges(demo);
  auto [begin, end] = records[index % records.size()];
  // Past the record's frame and its bag's header, which damage refuses
  // at once, when the record holds more.
  if (end - begin > kConfigurationFrameBytes + kPropertyBagHeaderBytes) {
    begin += kConfigurationFrameBytes + kPropertyBagHeaderBytes;
  }
  // The shares of the file (of 65536) that land inside that part.
  const size_t low = ((begin << 16) + demo.size() - 1) / demo.size();
  const size_t high = std::max(low + 1, (end << 16) / demo.size());
  std::vector<uint8_t> edits;
  const auto byte_edit = [&](size_t share) {
    edits.push_back(rng() % 2 == 0 ? 0 : 3);
    edits.push_back(static_cast<uint8_t>(share >> 8));
    edits.push_back(static_cast<uint8_t>(share));
    edits.push_back(static_cast<uint8_t>(rng() % 255 + 1));
  };
  byte_edit(low + rng() % (high - low));
  if (rng() % 2 == 0) {
    if (rng() % 3 == 0) {
      edits.push_back(static_cast<uint8_t>(1 + rng() % 2));  // drop or repeat
      edits.push_back(static_cast<uint8_t>(rng()));
    } else {
      byte_edit(rng() % 65536);
    }
  }
  return edits;
}

// What a sequence of loads came to.
struct LoadFigures {
  int loaded = 0;
  int refused = 0;
  int crashed = 0;
  milliseconds slowest{0};
  long slowest_mutant = -1;
  long peak_resident = 0;
};

class DemoMutants : public ConnectorHomeTest {
 protected:
  DemoMutants() : ConnectorHomeTest("dm") {}

  // Creates the connector (tessavo starts with it); its process id, or -1.
  pid_t Connect() {
    if (client_.Command(R"({"create": "Tessavo.Connector", "as": "c"})").Write() !=
        R"({"ok": true})") {
      return -1;
    }
    const std::vector<pid_t> programs = ServerProcesses(MV_TESSAVO_PATH, home_);
    return programs.size() == 1 ? programs[0] : -1;
  }

  // One call on the connector, timed into `figures`; its result text.
  std::string Timed(int code, const std::string& parameter, long mutant, LoadFigures* figures) {
    const auto start = std::chrono::steady_clock::now();
    std::string result = PerformOnConnector(client_, code, parameter, kAnswerDeadline);
    const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    if (took > figures->slowest) {
      figures->slowest = took;
      figures->slowest_mutant = mutant;
    }
    return result;
  }

  ClientProcess client_{MV_VALDOCK_CLIENT_PATH};
};

TEST_F(DemoMutants, LoadOneAfterAnotherThroughTheConnector) {
  const long count = EnvNumber("MV_MUTANTS", 25);
  const long seed = EnvNumber("MV_MUTANT_SEED", 57);
  std::vector<uint8_t> demo;
  {
    std::ifstream in(MV_DEMO_CONFIGURATION, std::ios::binary);
    demo.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(ConfigurationRecordRanges(demo).empty());
  pid_t program = Connect();
  ASSERT_GT(program, 0);

  std::mt19937 rng(static_cast<unsigned>(seed));
  const std::string file = home_ + "/mutant.tvs";
  LoadFigures figures;
  for (long mutant = 0; mutant < count; ++mutant) {
    const std::vector<uint8_t> edits = MutantEdits(demo, static_cast<size_t>(mutant), rng);
    const std::vector<uint8_t> bytes = DamagedConfiguration(demo, edits.data(), edits.size());
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    const std::string loaded = Timed(tvfcLoadConfig, file, mutant, &figures);
    // A call after the load is answered once its views have been shown.
    const std::string probe = Timed(tvfcGetChannelByName, "Strain", mutant, &figures);
    ASSERT_NE("null", loaded) << "mutant " << mutant << " (seed " << seed << ") not answered";
    ASSERT_NE("null", probe) << "mutant " << mutant << " (seed " << seed << ") not answered";
    figures.peak_resident = std::max(figures.peak_resident, StatusBytes(program, "VmHWM"));
    if (::kill(program, 0) != 0 || loaded.find("0x") != std::string::npos) {
      ++figures.crashed;
      ADD_FAILURE() << "mutant " << mutant << " (seed " << seed << "): " << loaded;
      client_.Command(R"({"release": "c"})");
      program = Connect();
      ASSERT_GT(program, 0);
      continue;
    }
    (loaded == "0" ? figures.loaded : figures.refused) += 1;
  }
  std::printf("%ld mutants: %d loaded, %d refused, %d crashed; slowest answer %lld ms (mutant %ld); "
              "peak resident %.1f MB\n",
              count, figures.loaded, figures.refused, figures.crashed,
              static_cast<long long>(figures.slowest.count()), figures.slowest_mutant,
              static_cast<double>(figures.peak_resident) / (1 << 20));
  EXPECT_GT(figures.loaded, 0);
  EXPECT_LT(figures.peak_resident, kResidentLimit);
  EXPECT_EQ("0", PerformOnConnector(client_, tvfcCloseApplication, ""));
  EXPECT_EQ(0, client_.CloseAndWait());
  EXPECT_TRUE(WaitForProcessEnd(program, kE2eDeadline));
}

}  // namespace
}  // namespace mv
