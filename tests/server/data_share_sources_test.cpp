// Source registration outliving its program.
#include <gtest/gtest.h>

#include "platform/mutex.h"
#include "tests/server/data_share_fixture.h"

namespace mv {
namespace {

// A program that ended without unregistering (its connection dropped and
// the transport released its objects) leaves no slot marked in use.
TEST_F(DataShareTest, ReleasedSourceObjectGivesItsSlotBack) {
  const auto in_use = [this](int slot) {
    MutexLock lock(module_->global_lock());
    return module_->source_slots().InUse(slot);
  };
  std::unique_ptr<CDataShare> program = NewObject();
  const int slot = static_cast<int>(SourceSlotOf(MakeSource(*program)));
  ASSERT_TRUE(in_use(slot));
  program.reset();
  EXPECT_FALSE(in_use(slot));

  // Unregistered first: released once, and the slot stays free.
  std::unique_ptr<CDataShare> again = NewObject();
  const uint32_t id = MakeSource(*again);
  ASSERT_EQ(S_OK, Call(*again, kDispUnregisterSource, {In(Variant(static_cast<int32_t>(id)))}).hr);
  again.reset();
  EXPECT_FALSE(in_use(slot));
}

}  // namespace
}  // namespace mv
