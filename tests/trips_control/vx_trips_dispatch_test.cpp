/*
 * Drives the control by dispatch number, as a scripting host would, and compares the result code,
 * the returned value and the arguments written back. Each test calls the fixture's Make first,
 * because the dispatcher is built on the control_ pointer, and both then work on the same control.
 * Events reach a sink only between Advise and Unadvise.
 */
#include "trips_control/vx_trips_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "interfaces/vx_trips_members.h"
#include "platform/safe_array.h"
#include "tests/trips_control/control_fixture.h"

namespace mv {
namespace {

class RecordingSink final : public EventSink {
 public:
  // Keeps the number and drops the arguments, so the tests can check the order and count of events
  // but not what they carry.
  HRESULT Invoke(DispId dispid, const ArgumentList&) override {
    events.push_back(dispid);
    return S_OK;
  }
  std::vector<DispId> events;
};

using DispatchTest = ControlTest;

Argument In(Variant v) { return {std::move(v), false}; }
Argument Ref(Variant v) { return {std::move(v), true}; }

TEST_F(DispatchTest, EveryMemberOfTheTableIsServed) {
  Make();
  VxTripsDispatch dispatch(control_.get());
  std::set<std::pair<DispIdNumber, VxMemberKind>> seen;
  for (const VxTripsMember& member : VxTripsMembers()) {
    // The key is number plus kind because a readable and writable property has two rows with the
    // same number.
    EXPECT_TRUE(seen.insert({member.dispid, member.kind}).second) << member.name;
    ArgumentList none;
    // Calling without arguments is enough here: a member that needs some may fail, but with a
    // different code.
    EXPECT_NE(DISP_E_MEMBERNOTFOUND, dispatch.Invoke(member.dispid, none).hr) << member.name;
  }
  ArgumentList none;
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, dispatch.Invoke(0x60030099, none).hr);
}

TEST_F(DispatchTest, EveryMemberIsBoundByItsOwnName) {
  Make();
  VxTripsDispatch dispatch(control_.get());
  for (const VxTripsMember& member : VxTripsMembers()) {
    DispId dispid = 0;
    ASSERT_EQ(S_OK, dispatch.GetIdOfName(std::string(member.name), &dispid)) << member.name;
    EXPECT_EQ(member.dispid, dispid) << member.name;
  }
  // A property with a getter and a setter is two rows in the table but one entry in Members(), so
  // 2 = 1 + 1 setter.
  EXPECT_EQ(VxTripsMembers().size(),
            VxTripsDispatch::Members().size() +
                std::ranges::count(VxTripsMembers(), VxMemberKind::kSet, &VxTripsMember::kind));
}

TEST_F(DispatchTest, HostCallsByDispatchIdAndHearsEvents) {
  Make();
  VxTripsDispatch dispatch(control_.get());
  auto sink = std::make_shared<RecordingSink>();
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, dispatch.Advise(sink, &cookie));

  ArgumentList set_name{Ref(Variant("Line 2"))};
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxName, set_name).hr);
  ArgumentList get;
  // The argument count selects the access: one argument writes the name, an empty list reads it.
  EXPECT_EQ(Variant("Line 2"), dispatch.Invoke(kVxName, get).value);
  ArgumentList history{In(Variant(true))};
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxShowAsHistory, history).hr);
  EXPECT_EQ((std::vector<DispId>{kVxEventChangeName, kVxEventConfigChange}), sink->events);

  ArgumentList position{In(Variant(int32_t{4}))};
  EXPECT_EQ(DISP_E_BADINDEX, dispatch.Invoke(kVxChannelID, position).hr);
  ArgumentList channels{In(Variant(int32_t{2})),
                        Ref(Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{kC, kA})))};
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxSetChannels, channels).hr);
  position[0].value = Variant(int32_t{1});
  EXPECT_EQ(Variant(kC), dispatch.Invoke(kVxChannelID, position).value);
  ArgumentList wrong{In(Variant("x"))};
  EXPECT_EQ(DISP_E_TYPEMISMATCH, dispatch.Invoke(kVxChannelID, wrong).hr);
  // The list has one argument where two are needed, and the count is reported rather than its
  // type.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, dispatch.Invoke(kVxSetChannels, wrong).hr);

  ASSERT_EQ(S_OK, dispatch.Unadvise(cookie));
  set_name[0].value = Variant("Line 3");
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxName, set_name).hr);
  EXPECT_EQ(2u, sink->events.size());
}

TEST_F(DispatchTest, StoredPropertiesTravelAsBagBytes) {
  Make();
  VxTripsDispatch dispatch(control_.get());
  control_->SetName("Stored");
  ASSERT_EQ(S_OK, control_->SetChannels(1, std::vector<int32_t>{kB}));
  ArgumentList store{Ref(Variant())};
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxStoreProperties, store).hr);
  ASSERT_EQ(VT_ARRAY | VT_UI1, store[0].value.vt());

  control_->SetName("Other");
  // Changes both name and channels, so the load has to bring back both.
  ASSERT_EQ(S_OK, control_->SetChannels(2, std::vector<int32_t>{kA, kC}));
  ArgumentList load{Ref(store[0].value)};
  ASSERT_EQ(S_OK, dispatch.Invoke(kVxLoadProperties, load).hr);
  EXPECT_EQ("Stored", control_->Name());
  EXPECT_EQ((std::vector<int32_t>{kB}), Ids());

  ArgumentList damaged{Ref(Variant(SafeArray::FromVector(VT_UI1, std::vector<uint8_t>{1, 2})))};
  // Two bytes are no bag, and the refusal must leave the loaded name in place.
  EXPECT_EQ(E_INVALIDARG, dispatch.Invoke(kVxLoadProperties, damaged).hr);
  EXPECT_EQ("Stored", control_->Name());
}

}  // namespace
}  // namespace mv
