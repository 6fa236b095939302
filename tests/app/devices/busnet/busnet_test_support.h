/*
 * Records in memory what the devices ask of the program, and gives each test a clock moved by hand
 * with a simulation built on it. A test passes program_.Services() to a device, advances clock_,
 * polls the simulation and compares the recorded calls. The callbacks hold the address of the
 * record, so it must stay in place while a device can still call them.
 */
#ifndef MV_TESTS_APP_DEVICES_BUSNET_BUSNET_TEST_SUPPORT_H_
#define MV_TESTS_APP_DEVICES_BUSNET_BUSNET_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/devices/busnet/busnet_services.h"
#include "app/document/document_context.h"
#include "controls/busnet/busnet_simulation.h"
#include "platform/clock.h"

namespace mv::testing {

// What the devices asked of the program, recorded.
struct ProgramRecord {
  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<std::pair<int32_t, std::string>> descriptions;  // sent to the server
  std::vector<int32_t> updated;
  std::vector<bool> busy;
  int contents = 0;
  int connections = 0;
  int changed = 0;
  std::vector<std::function<void()>> posted;

  BusnetServices Services() {
    BusnetServices s;
    s.refresh_contents = [this] { ++contents; };
    s.refresh_connection = [this] { ++connections; };
    s.update_values = [this](int32_t id) { updated.push_back(id); };
    s.store_in_log = [this](const std::string& line) { log.push_back(line); };
    s.set_main_window_busy = [this](bool b) { busy.push_back(b); };
    s.set_channel_description = [this](int32_t id, const std::string& text) {
      descriptions.emplace_back(id, text);
    };
    // Captures nothing and does not look for duplicates: "Gate A" simply becomes "Gate_A".
    s.make_unique_name = [](std::string name) {
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    };
    s.mark_document_changed = [this] { ++changed; };
    s.show_message = [this](const std::string& text) { messages.push_back(text); };
    s.post = [this](std::function<void()> task) { posted.push_back(std::move(task)); };
    return s;
  }
  // Runs what was posted, as the window's event loop would.
  void RunPosted() {
    // The queue is moved out before the loop, so a task that posts another one fills the new queue
    // and that one waits for the next call.
    auto tasks = std::move(posted);
    posted.clear();
    for (auto& task : tasks) task();
  }
};

class BusnetFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetDocumentContext(); }
  void TearDown() override { ResetDocumentContext(); }

  ManualClock clock_;
  // Built from clock_, which must therefore stay declared above it.
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
  ProgramRecord program_;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DEVICES_BUSNET_BUSNET_TEST_SUPPORT_H_
