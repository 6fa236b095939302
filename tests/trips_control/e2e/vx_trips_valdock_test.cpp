// The trips control against a real valdock: the server is started on
// demand in a private suite home, a source object of the test publishes
// channels, trip definitions and trip events, and the control's events are
// drained on the test's thread as a window host would run them on its UI
// thread. Every wait has a deadline.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "controls/core/control_registry.h"
#include "interfaces/vx_trips_members.h"
#include "tests/trips_control/e2e/valdock_fixture.h"
#include "trips_control/vx_trips_dispatch.h"

namespace mv {
namespace {

TEST_F(TripsValdock, ListsServerChannelsAndFollowsTripEvents) {
  source_.Open();
  const int32_t force = source_.Id(1);
  const int32_t strain = source_.Id(2);
  source_.AddChannel(force, "Force 1", "N", 3);
  source_.AddChannel(strain, "Strain", "m/m", 40);
  source_.SetTrips(force, {1, 2}, {Bstr("Overload"), Bstr("Low")},
                   {Variant(12000.0), Variant(10.0)});

  VX_Trips& c = MakeControl();
  ASSERT_EQ(2, c.ChannelCount());
  int32_t id = 0;
  ASSERT_EQ(S_OK, c.ChannelID(1, &id));
  EXPECT_EQ(force, id);
  EXPECT_EQ(kAutoExponent, c.Channels().Find(strain)->PreferredExponent);
  EXPECT_EQ(1, c.Channels().Find(force)->Typ[0]);
  EXPECT_EQ("Low", c.Channels().Find(force)->Name[1]);
  c.SetLogActive(true);

  // Two raises, the second older than the first, then a lower. Each waits
  // for the one before, since the server merges queued trip batches.
  source_.Trip(force, 0, true, kT0 + 20 * kTicksPerSecond, 12500);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 1; }));
  source_.Trip(force, 1, true, kT0 + 10 * kTicksPerSecond, 9);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 2; }));
  source_.Trip(force, 0, false, kT0 + 30 * kTicksPerSecond, 11000);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.History().size() == 3; }));

  const clsTrip* record = c.Channels().Find(force);
  EXPECT_FALSE(record->TripActive[0]);
  EXPECT_TRUE(record->TripActive[1]);
  EXPECT_EQ(kT0 + 10 * kTicksPerSecond, c.History().Slot(1)->time) << "placed in time order";
  EXPECT_EQ(1, c.History().Slot(1)->trip_number());
  EXPECT_EQ(kT0 + 20 * kTicksPerSecond, c.History().Slot(2)->time);
  EXPECT_FALSE(c.History().Slot(3)->raise());

  // The log holds the events in arrival order, one CR LF line each.
  std::ifstream in(home_ + "/TripLog.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(c.MakeLogLine(2) + "\r\n" + c.MakeLogLine(1) + "\r\n" + c.MakeLogLine(3) + "\r\n",
            text.str());
  EXPECT_NE(std::string::npos,
            c.MakeLogLine(2).find(": Raise #1 'Overload' for 'Force 1'=+12.50 kN > +12.00 kN"));

  // Values and channels added later reach the control through its sink.
  source_.Value(force, 4321);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.Channels().Find(force)->Value == 4321; }));
  const int32_t late = source_.Id(3);
  source_.AddChannel(late, "Late", "V", 0);
  ASSERT_TRUE(tasks_.DrainUntil([&] { return c.IsChannelKnown(late); }));
  ASSERT_EQ(S_OK, c.ChannelID(3, &id));
  EXPECT_EQ(late, id);
}

TEST_F(TripsValdock, ControlRegistryCreatesByProgIdAndClassId) {
  ASSERT_EQ(S_OK, RegisterLimtrakClasses(tasks_.Executor()));
  for (const char* name : {"Limtrak.VX_Trips", "{0366D885-10B3-4806-BEE9-3E1B9F50E9D8}"}) {
    std::shared_ptr<ControlObject> object;
    std::string error;
    ASSERT_EQ(S_OK, ControlRegistry::Instance().Create(name, &object, &error)) << error;
    DispId dispid = 0;
    ASSERT_EQ(S_OK, object->GetIdOfName("ChannelCount", &dispid));
    EXPECT_EQ(kVxChannelCount, dispid);
    ArgumentList none;
    EXPECT_EQ(Variant(int32_t{0}), object->Invoke(dispid, none).value);
  }
  ControlRegistry::Instance().Unregister("Limtrak.VX_Trips");
}

TEST_F(TripsValdock, UnknownClassNamesAreRefused) {
  std::unique_ptr<VX_Trips> control;
  std::string error;
  EXPECT_EQ(CO_E_CLASSSTRING,
            CreateLimtrakControl("Limtrak.Other", tasks_.Executor(), {}, &control, &error));
  EXPECT_EQ(nullptr, control);
  EXPECT_NE(std::string::npos, error.find("Limtrak.Other"));
}

}  // namespace
}  // namespace mv
