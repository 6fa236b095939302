#ifndef MV_APP_SHELL_SYS_INFO_H_
#define MV_APP_SHELL_SYS_INFO_H_

#include <optional>
#include <string>

#include "app/shell/start_up.h"
#include "common/language_files.h"
#include "platform/registry.h"

namespace mv {

// Where the system-information program is registered under
// HKEY_LOCAL_MACHINE: its path, or the folder that holds kSysInfoFile.
inline constexpr char kSysInfoPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kSysInfoPathValue[] = "PATH";
inline constexpr char kSysInfoFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSysInfoFolderValue[] = "MSINFO";
inline constexpr char kSysInfoFile[] = "MSINFO32.EXE";

// The system-information program the about window starts: the path stored
// as kSysInfoPathValue, else kSysInfoFile in the folder stored as
// kSysInfoFolderValue. A path counts only when `is_program` accepts it (the
// program uses IsExecutableFile: an existing regular file it may execute),
// so a registry value naming a folder, a missing or a plain file starts
// nothing. Nothing when neither names a program.
std::optional<std::string> FindSysInfoProgram(const Registry& registry,
                                              const FileProbe& is_program);

// Starts the system-information program found by FindSysInfoProgram through
// `start` (with no arguments, never through a shell). False when none was
// found or it could not be started; the caller then says so.
[[nodiscard]] bool StartSysInfo(const Registry& registry, const FileProbe& is_program,
                                const ProgramStarter& start);

}  // namespace mv

#endif  // MV_APP_SHELL_SYS_INFO_H_
