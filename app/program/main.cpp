// Tessavo: the main program of the measuring suite.
//
//   tessavo [/MIN | /MAX] [-Embedding] [configuration file]
//   tessavo --help

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/automation.h"
#include "app/program/program.h"
#include "app/shell/start_up.h"
#include "common/qt/quit_on_signals.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/user_settings.h"

namespace {

// The folder of the running program file.
std::string ProgramFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      std::fputs(mv::UsageText("tessavo").c_str(), stdout);
      return 0;
    }
  }

  // "-RegServer" / "-UnregServer" register or remove the automation class
  // and end.
  if (const int registered = mv::RunRegistrationCommand(arguments); registered >= 0) {
    return registered;
  }

  // Before anything else: a logout or Ctrl-C ends the program in order (the
  // window unloads, the server registrations go).
  mv::QuitOnSignals quit_on_signals;

  mv::Registry registry;
  mv::UserSettings settings;
  mv::StartState state =
      mv::ReadStartState(argv[0], ProgramFolder(argv[0]), arguments, registry,
                         mv::ProcessEnvironment, mv::CanOpenForReading);
  (void)mv::WriteAppType(registry, state);
  state.locale = mv::ReadLocaleSeparators();

  // One main program at a time: a second one ends at once, silently. The
  // lock goes with the process, so a crashed program leaves none behind. A
  // lock that cannot be taken at all (a locks folder another user could
  // change) is no second program: say so and fail.
  mv::NamedMutex single_instance;
  std::string lock_error;
  if (!single_instance.TryAcquire(mv::kSingleInstanceName, &lock_error)) {
    if (lock_error.empty()) return 0;
    std::fprintf(stderr, "tessavo: %s\n", lock_error.c_str());
    return 1;
  }
  if (!mv::HasWindowSystem(mv::ProcessEnvironment)) {
    std::fputs("tessavo: no display to show the main window on (DISPLAY is not set; "
               "QT_QPA_PLATFORM=offscreen runs it without one)\n",
               stderr);
    return 1;
  }

  QApplication app(argc, argv);
  quit_on_signals.Watch(&app);
  QApplication::setApplicationName(QString::fromStdString(mv::ProductName(state)));
  mv::TessavoProgram program(state, &registry, &settings);
  return program.Run();
}
