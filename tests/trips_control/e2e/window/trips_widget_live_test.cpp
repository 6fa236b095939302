// The trips widget as a host shows it: server events arrive as Qt events on
// the UI thread from a real valdock, and the redraw timer draws them. Saves a
// screenshot of the live control into the build folder.
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "tests/trips_control/e2e/valdock_fixture.h"
#include "tests/testing/test_application.h"
#include "trips_control/remote_trips_server.h"
#include "trips_control/widgets/trips_widget.h"

namespace mv {
namespace {

// Runs the Qt event loop until `done` holds; false when the deadline passed.
bool ProcessUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > kE2eDeadline.count()) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

using TripsWindow = TripsValdock;

TEST_F(TripsWindow, LiveTripsTurnRed) {
  TestApplication();
  source_.Open();
  const int32_t force = source_.Id(1);
  source_.AddChannel(force, "Force 1", "N", 3);
  source_.SetTrips(force, {1, 2}, {Bstr("Overload"), Bstr("Low")},
                   {Variant(12000.0), Variant(7500.0)});

  std::unique_ptr<TripsServer> server;
  std::string error;
  ASSERT_EQ(S_OK, RemoteTripsServer::Create(QtUiExecutor(), &server, &error)) << error;
  VxTripsEnvironment env;
  env.data_dir = home_;
  std::unique_ptr<TripsWidget> widget;
  ASSERT_EQ(S_OK, TripsWidget::Create(std::move(server), env, nullptr, &widget));
  widget->resize(560, 120);
  widget->show();

  auto run_of = [&widget](const std::string& text) -> const TextRun* {
    for (const TextRun& run : widget->drawing().runs) {
      if (run.text.find(text) != std::string::npos) return &run;
    }
    return nullptr;
  };
  source_.Value(force, 12500);
  source_.Trip(force, 0, true, kT0, 12500);
  ASSERT_TRUE(ProcessUntil([&] {
    const TextRun* run = run_of("Overload");
    return run != nullptr && run->colour == TripsColour::kRed && run_of("+12.50 kN") != nullptr &&
           !widget->control().Changed();
  }));
  // Settled: every cell lies on the surface.
  for (const TextRun& run : widget->drawing().runs) EXPECT_LT(run.x, widget->surface()->width());
  EXPECT_EQ(TripsColour::kGrey, run_of("Low")->colour);
  EXPECT_TRUE(widget->grab().toImage().save("trips_widget_live.png"));
  widget.reset();
}

}  // namespace
}  // namespace mv
