#ifndef MV_TESTS_SERVER_CORE_TEST_SETTINGS_STORE_H_
#define MV_TESTS_SERVER_CORE_TEST_SETTINGS_STORE_H_

#include "platform/registry.h"
#include "server/core/base/server_settings.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing_support {

// A settings store of the server's own, in a fresh folder per test.
struct TestSettingsStore {
  ScopedTempDir dir;
  Registry registry{dir.path()};
  SettingsRegistry store{registry};
};

}  // namespace mv::testing_support

#endif  // MV_TESTS_SERVER_CORE_TEST_SETTINGS_STORE_H_
