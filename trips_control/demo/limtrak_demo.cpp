// limtrak-demo: a small host of the trips control. It shows the control live
// against the running valdock (started on demand) and, unless started with
// --no-simulation, publishes three simulated channels whose values cross
// their trip levels, so trips raise and lower on screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "common/qt/qt_translations.h"
#include "controls/core/event_source.h"
#include "interfaces/vx_trips_members.h"
#include "trips_control/demo/demo_source.h"
#include "trips_control/remote_trips_server.h"
#include "trips_control/widgets/trips_widget.h"

namespace {

constexpr char kTitle[] = "Limtrak demo";

// Prefers the detailed error text and falls back to the text of `hr`. It opens a message box, so
// the QApplication must exist before the first call.
void Fail(const std::string& what, mv::HRESULT hr, const std::string& error) {
  QMessageBox::critical(nullptr, kTitle,
                        QString::fromStdString("Error on " + what + ": " +
                                               (error.empty() ? mv::HResultText(hr) : error) +
                                               "\n\nRegister the server once with "
                                               "\"valdock -RegServer\"."));
}

}  // namespace

constexpr char kUsage[] =
    "usage: limtrak-demo [--no-simulation]\n"
    "Shows the trips control live against the running valdock. Without --no-simulation it\n"
    "also publishes three simulated channels whose values cross their trip levels.\n";

int main(int argc, char** argv) {
  // --help answers without a display.
  for (int i = 1; i < argc; ++i) {
    // Wins over every other argument, even an unknown one before it, because this loop finishes
    // before the options are checked.
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  QApplication app(argc, argv);  // takes the Qt arguments out of argv
  bool simulate = true;
  for (int i = 1; i < argc; ++i) {
    // Qt's own options are gone from argv by now, so whatever else is left is a usage error and
    // ends with exit code 2.
    if (std::strcmp(argv[i], "--no-simulation") == 0) {
      simulate = false;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  std::string error;
  mv::DemoSource source;
  // The source opens before the control is created, so the simulated channels and trips are
  // already defined when the control connects.
  if (simulate) {
    if (const mv::HRESULT hr = source.Open(&error); mv::FAILED(hr)) {
      Fail("DataShare (demo source)", hr, error);
      return 1;
    }
  }
  std::unique_ptr<mv::TripsServer> server;
  if (const mv::HRESULT hr = mv::RemoteTripsServer::Create(mv::QtUiExecutor(), &server, &error);
      mv::FAILED(hr)) {
    Fail("DataShare (VX_Trips)", hr, error);
    return 1;
  }
  const mv::VxTripsEnvironment environment = mv::ProcessVxTripsEnvironment();
  // Qt's own texts (the font page's) in the control's language.
  mv::QtTranslations qt_texts;
  (void)qt_texts.Use(environment.language_id);
  QMainWindow window;
  // Declared after the window, so it is destroyed first on an early return too. A Qt child deleted
  // before its parent leaves the parent's child list, which keeps the window from deleting it a
  // second time.
  std::unique_ptr<mv::TripsWidget> trips;
  if (const mv::HRESULT hr =
          mv::TripsWidget::Create(std::move(server), environment, &window, &trips);
      mv::FAILED(hr)) {
    Fail("VX_Trips", hr, "");
    return 1;
  }
  // A reference into the widget: the event sink and the menu actions below use it, so nothing may
  // call them once `trips` is reset.
  mv::VX_Trips& control = trips->control();
  window.setCentralWidget(trips.get());
  window.setWindowTitle(QString::fromStdString(control.Name()));
  uint32_t cookie = 0;
  (void)trips->object()->Advise(
      std::make_shared<mv::FunctionEventSink>([&](mv::DispId event, const mv::ArgumentList&) {
        // Keeps the title in step when the control is renamed while running; other events are
        // acknowledged without action.
        if (event == mv::kVxEventChangeName) {
          window.setWindowTitle(QString::fromStdString(control.Name()));
        }
        return mv::S_OK;
      }),
      &cookie);
  QMenu* view = window.menuBar()->addMenu("&View");
  view->addAction("&Settings...", [&] { control.ShowProperties(); });
  view->addAction("Select &Channels...", [&] { control.ShowChannelSelection(); });
  view->addAction("Show as &History", [&] { control.SetShowAsHistory(!control.ShowAsHistory()); });
  view->addSeparator();
  view->addAction("&Quit", &app, &QApplication::quit);

  QTimer ticker;
  QElapsedTimer clock;
  clock.start();
  if (simulate) {
    // Simulation time comes from the elapsed clock and not from counting ticks, so a late tick
    // does not stretch the waves: 4250 ms gives t = 4.25.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { source.Step(static_cast<double>(clock.elapsed()) / 1000.0); });
    // Five steps a second, about 55 points for the 11 s pressure wave, the fastest of the three.
    ticker.start(200);
  }
  control.RefreshContents();
  window.resize(760, 260);
  window.show();
  const int rc = app.exec();
  // The order matters: with the ticker stopped no further Step runs, then the control goes, and
  // the source closes last. Without simulation the source was never opened and Close does nothing.
  ticker.stop();
  trips.reset();
  source.Close();
  return rc;
}
