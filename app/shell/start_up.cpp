/*
 * Makes the decisions of the program start and carries out its side tasks. ReadStartState fills a
 * StartState, from which WriteAppType takes the edition and StartTipViewer the tips file and the
 * program folder, so it has to run before them. Registry, settings, environment and file checks
 * are passed in by the caller. SpawnProgram goes to the platform spawner directly and has the
 * signature of a ProgramStarter.
 */
#include "app/shell/start_up.h"

#include "common/reg_helpers.h"
#include "platform/spawner.h"

namespace mv {

StartState ReadStartState(const std::string& executable_path, const std::string& program_folder,
                            const std::vector<std::string>& arguments, const Registry& registry,
                            const EnvironmentLookup& environment, const FileProbe& readable) {
  StartState state;
  // The edition and the language id must be set before ChooseLanguage, which takes both. The
  // locale member keeps its default here.
  state.edition = EditionFromExecutable(executable_path);
  state.program_folder = program_folder;
  // The arguments arrive split by the system; an empty list reads as one
  // empty token, like a command line of blanks.
  std::vector<std::string> tokens = arguments;
  if (tokens.empty()) tokens.emplace_back();
  state.start = ClassifyStartArguments(tokens);
  state.language_id = GetLanguageID(registry, environment);
  state.language = ChooseLanguage(state.language_id, state.edition, program_folder, readable);
  return state;
}

bool WriteAppType(Registry& registry, const StartState& state) {
  // The key path is created first; when that fails, no value is written.
  if (!RegCreateKeyPath(registry, Hive::kCurrentUser, kCompanyKeyPath)) return false;
  return registry.SetDword(Hive::kCurrentUser, kCompanyKeyPath, "TessavoApptype",
                           static_cast<uint32_t>(state.edition.app_type));
}

bool StartTipViewer(const StartState& state, const std::string& app_name,
                    UserSettings& settings, const ProgramStarter& start) {
  (void)settings.SaveSetting(app_name, kTipViewerSection, "Filename", state.language.tips_file);
  // The file name above is saved even when the viewer is not to start, and a failed save does not
  // stop the start. The comparison is exact, so "y" counts as no.
  if (settings.GetSetting(app_name, kTipViewerSection, "Startup", "Y") != "Y") return false;
  // The name goes as one argument of its own; nothing is parsed by a shell.
  return start(state.program_folder + "/" + kTipViewerProgram, {app_name});
}

bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // By convention argv[0] is the program itself; the caller's arguments follow in their order.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child;
  int error = 0;
  if (!Spawn(argv, SpawnOptions{}, &child, &error)) return false;
  // A finished child stays in the process table until its parent waits for it, so the wait is
  // handed on here and the caller need not do it.
  ReapInBackground(child.pid);
  return true;
}

bool HasWindowSystem(const EnvironmentLookup& environment) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = environment(name);
    // A variable set to an empty string counts as not set. One filled variable is enough; no
    // connection is tried.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::string UsageText(const std::string& program_name) {
  return "Usage: " + program_name + " [/MIN | /MAX] [-Embedding] [configuration file]\n"
         "\n"
         "Starts the main program of the measuring suite and opens the configuration file\n"
         "when one is named. /MIN starts minimised when a file is named, /MAX maximised;\n"
         "-Embedding starts it for an automation client (no dialogs, no questions).\n"
         "Only one copy runs at a time: a second start ends at once.\n";
}

}  // namespace mv
