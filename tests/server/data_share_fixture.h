/*
 * Runs a server core inside the test process and gives tests short ways to call DataShare objects
 * on it. SetUp creates the module, so it must run before NewObject, which hands each object
 * pointers to the fixture's module, history and clock. Calls then go through Invoke with argument
 * lists made by the builders, and tests compare the results with Variants made by the same
 * builders. Objects must not outlive the fixture members they point to.
 */
#ifndef MV_TESTS_SERVER_DATA_SHARE_FIXTURE_H_
#define MV_TESTS_SERVER_DATA_SHARE_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "interfaces/data_share_methods.h"
#include "platform/registry.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/safe_array.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/archive/disk_history.h"
#include "server/core/exe_module.h"
#include "server/core/base/server_settings.h"
#include "server/data_share.h"
#include "tests/testing/temp_dir.h"

namespace mv {

inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.DebugString(); }

// Argument builders for calls through CDataShare::Invoke.
inline Argument In(Variant v) { return Argument{std::move(v), false}; }
// The method may write its answer into such an argument; pass the list by pointer to Call to see
// it.
inline Argument Ref(Variant v) { return Argument{std::move(v), true}; }

template <typename T>
Variant ArrayOf(VARTYPE vt, const std::vector<T>& values) {
  return Variant(SafeArray::FromVector(vt, values));
}
inline Variant Ids(const std::vector<int32_t>& ids) { return ArrayOf(VT_I4, ids); }
inline Variant Doubles(const std::vector<double>& v) { return ArrayOf(VT_R8, v); }
inline Variant Times(const std::vector<int64_t>& t) { return ArrayOf(VT_CY, t); }
inline Variant Qualities(const std::vector<uint8_t>& q) { return ArrayOf(VT_UI1, q); }

// A server core on a temporary home with ComputerID 1, and DataShare
// objects on it, called in process.
class DataShareTest : public ::testing::Test {
 public:
  static constexpr FileTime kT0 = 133'485'408'000'000'000ull;  // a whole second

 protected:
  DataShareTest()
      : clock_(kT0),
        registry_(temp_.path()),
        store_(registry_),
        history_(PosixArchiveFs::Instance(), temp_.path() + "/archive"),
        archive_(history_) {}

  // The module is created here and not in the constructor because vchannels() is virtual: called
  // from the constructor, it would not reach a derived fixture's version.
  void SetUp() override {
    module_ = std::make_unique<CExeModule>(clock_, store_, &archive_, vchannels());
    ServerSettings settings;
    settings.computer_id = 1;
    module_->SetSettings(settings);
  }

  // The virtual-channel port of the module (none by default).
  virtual VChannelPort* vchannels() { return nullptr; }

  std::unique_ptr<CDataShare> NewObject() {
    DataShareServices services;
    services.module = module_.get();
    services.history = &history_;
    services.clock = &clock_;
    return std::make_unique<CDataShare>(services);
  }

  // Works on its own copy of the list, so whatever the method writes to by-reference arguments is
  // lost.
  static InvokeResult Call(CDataShare& object, DispIdNumber dispid, ArgumentList args = {}) {
    return object.Invoke(dispid, args);
  }
  // Works on the caller's list, for methods with output arguments.
  static InvokeResult Call(CDataShare& object, DispIdNumber dispid, ArgumentList* args) {
    return object.Invoke(dispid, *args);
  }

  // Registers `object` as a source; returns its identifier.
  static uint32_t MakeSource(CDataShare& object, const char* name = "Tessavo|Tessa") {
    const InvokeResult r = Call(object, kDispRegisterSource, {In(Variant(name))});
    // Not an ASSERT, which gtest allows only in functions that return void.
    EXPECT_EQ(S_OK, r.hr);
    return static_cast<uint32_t>(r.value.I4());
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  static void AddChannel(CDataShare& object, ChannelID id, const char* name) {
    ASSERT_EQ(S_OK, Call(object, kDispAddChannel,
                         {In(Variant(static_cast<int32_t>(id))), In(Variant(name))})
                        .hr);
  }

  // Members are constructed in this order and destroyed in reverse: the registry and the history
  // need the directory's path, and the module must go before the archive writer and clock it was
  // given.
  ScopedTempDir temp_;
  ManualClock clock_;
  Registry registry_;
  SettingsRegistry store_;
  CDiskHistory history_;
  DiskHistoryWriter archive_;
  std::unique_ptr<CExeModule> module_;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_DATA_SHARE_FIXTURE_H_
