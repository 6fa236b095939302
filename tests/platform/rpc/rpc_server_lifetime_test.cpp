// A local server ends its threads and withdraws its endpoint when it is
// destroyed, whether or not it ever served.
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/rpc/rpc_server.h"
#include "tests/platform/rpc/helpers/toy_object.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Destroys `server` on a thread of its own; true when that ended within
// `deadline`. A destructor that hangs is let go (and leaked) so the test can
// report it instead of hanging itself.
bool DestroyedWithin(std::unique_ptr<LocalServer> server, std::chrono::seconds deadline) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread destroyer([server = server.release(), done] {
    delete server;
    done->set_value();
  });
  if (ended.wait_for(deadline) != std::future_status::ready) {
    destroyer.detach();
    return false;
  }
  destroyer.join();
  return true;
}

TEST(LocalServerLifetime, BoundServerThatNeverServedEndsWhenDestroyed) {
  ScopedTempDir home;
  LocalServerConfig config = ToyServerConfig(3600000);
  config.home = home.path();
  auto server = std::make_unique<LocalServer>(config);
  std::string error;
  ASSERT_EQ(S_OK, server->AcquireInstance(&error)) << error;
  ASSERT_EQ(S_OK, server->Bind(&error)) << error;
  const std::string endpoint = home.path() + "/run/" + kToyAppId + ".sock";
  ASSERT_TRUE(std::filesystem::exists(endpoint));

  ASSERT_TRUE(DestroyedWithin(std::move(server), std::chrono::seconds(10)))
      << "the acceptor thread kept the destructor waiting";
  // A client arriving later starts a new server instead of meeting a dead
  // endpoint.
  EXPECT_FALSE(std::filesystem::exists(endpoint));
}

}  // namespace
}  // namespace mv
