// What the server keeps after its clients leave: the buffers of large calls
// go back to the system, so a burst of big calls does not leave the server
// holding their memory.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/e2e/valdock_home_test.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// The resident set of process `pid` in KiB, or -1.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}

class ValdockMemory : public ValdockHomeTest {
 protected:
  ValdockMemory() : ValdockHomeTest("vm") {}
};

TEST_F(ValdockMemory, BuffersOfLargeCallsAreGivenBackWhenTheirClientsLeave) {
  ClientProcess& keeper = Client();  // holds the server while the others come and go
  Create(keeper, "Valdock.DataShare.1", "k");
  ASSERT_EQ(1u, Servers().size());
  const pid_t server = Servers()[0];
  const long idle = ResidentKiB(server);
  ASSERT_GT(idle, 0);

  // Ten clients at once, each sending one call of 8 MiB (the name of a log
  // group that does not exist: the server reads the whole call, keeps
  // nothing of it and answers), then leaving.
  const std::string huge(8u << 20, 'x');
  std::vector<std::unique_ptr<ClientProcess>> clients;
  for (int i = 0; i < 10; ++i) {
    clients.push_back(std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH));
    Create(*clients.back(), "Valdock.DataShare.1", "c");
  }
  for (auto& client : clients) {
    client->Send(R"({"call": "RemoveLogGroup", "on": "c", "args": [")" + huge + R"("]})");
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    ASSERT_TRUE(clients[i]->Answer().Find("hr") != nullptr) << "client " << i;
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    ASSERT_EQ(0, clients[i]->CloseAndWait()) << "client " << i;
  }
  // Ten 8 MiB frames (and their decoded copies) would be well over 100 MiB.
  constexpr long kSlackKiB = 48 << 10;
  long now = 0;
  EXPECT_TRUE(WaitUntil([&] { return (now = ResidentKiB(server)) < idle + kSlackKiB; },
                        std::chrono::seconds(20)))
      << "idle " << idle << " KiB, after the clients " << now << " KiB";
}

}  // namespace
}  // namespace mv
