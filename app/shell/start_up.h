#ifndef MV_APP_SHELL_START_UP_H_
#define MV_APP_SHELL_START_UP_H_

#include <functional>
#include <string>
#include <vector>

#include "app/shell/start_state.h"
#include "common/language.h"
#include "common/language_files.h"
#include "platform/registry.h"
#include "platform/user_settings.h"

namespace mv {

// The name of the lock that keeps one main program running per user.
inline constexpr char kSingleInstanceName[] = "Tessavo1Mutex";
// The tip viewer's settings section and its program file.
inline constexpr char kTipViewerSection[] = "Hintreels";
inline constexpr char kTipViewerProgram[] = "hintdesk";

// The decisions of the start that need no window: the edition from the name
// of `executable_path`, the start arguments from `arguments` (the program's
// arguments, already split), the language with its help and tips files
// (the stored preference, else the user's language) and the program folder.
StartState ReadStartState(const std::string& executable_path, const std::string& program_folder,
                            const std::vector<std::string>& arguments, const Registry& registry,
                            const EnvironmentLookup& environment, const FileProbe& readable);

// Writes the edition as TessavoApptype under HKCU "Software\Marvelt
// Virerovaraz", creating the key. False when the write failed.
[[nodiscard]] bool WriteAppType(Registry& registry, const StartState& state);

// Starts a program file with an argument list, without a shell; true when
// it was started.
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// Hands the tips file to the tip viewer ("Hintreels"/"Filename" under
// `app_name`) and, when its "Startup" setting (default "Y") is "Y", starts
// the viewer from the program folder with the application name as its one
// argument. True when the viewer was started; a failure is not reported.
[[nodiscard]] bool StartTipViewer(const StartState& state, const std::string& app_name,
                    UserSettings& settings, const ProgramStarter& start);

// Starts `program` with `arguments` (argv[1..]) as a process of its own,
// through the platform spawner: no shell, no quoting. The child is reaped in the
// background. False when it could not be started.
[[nodiscard]] bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments);

// Whether the window system can be reached: a platform chosen through
// QT_QPA_PLATFORM, or a display (DISPLAY or WAYLAND_DISPLAY) to connect to.
bool HasWindowSystem(const EnvironmentLookup& environment);

// The short usage printed for --help.
std::string UsageText(const std::string& program_name);

}  // namespace mv

#endif  // MV_APP_SHELL_START_UP_H_
