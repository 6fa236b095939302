#ifndef MV_TESTS_APP_E2E_RESERVED_SOURCE_H_
#define MV_TESTS_APP_E2E_RESERVED_SOURCE_H_

#include <chrono>
#include <string>

#include "platform/registry.h"
#include "tests/testing/wait.h"

namespace mv {

// The source reserved at a source slot 1..7 of the valdock in `home`, or "".
inline std::string ReservedSource(const std::string& home, int slot) {
  return Registry(home)
      .GetString(Hive::kLocalMachine, "Software\\Marvelt Virerovaraz\\Valdock",
                 "ReservedApps_" + std::to_string(slot))
      .value_or("");
}

// Waits up to `deadline` until the valdock of `home` reserved a source slot
// for `source` ("TR5120|TRSY").
inline bool WaitForSource(const std::string& home, const std::string& source,
                          std::chrono::milliseconds deadline) {
  return WaitUntil(
      [&] {
        for (int slot = 1; slot <= 7; ++slot) {
          if (ReservedSource(home, slot) == source) return true;
        }
        return false;
      },
      deadline);
}

}  // namespace mv

#endif  // MV_TESTS_APP_E2E_RESERVED_SOURCE_H_
