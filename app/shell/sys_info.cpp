/*
 * Finds the system-information program through two registry entries, tried in turn, and starts it
 * through the caller's starter.
 */
#include "app/shell/sys_info.h"

#include "app/shell/about_text.h"

namespace mv {

std::optional<std::string> FindSysInfoProgram(const Registry& registry,
                                              const FileProbe& is_program) {
  if (const auto path = GetKeyValue(registry, kSysInfoPathKey, kSysInfoPathValue);
      path && is_program(*path)) {
    return path;
  }
  // The folder entry is also tried when a path was stored but is_program refused it.
  if (auto folder = GetKeyValue(registry, kSysInfoFolderKey, kSysInfoFolderValue);
      folder && !folder->empty()) {
    while (folder->size() > 1 && folder->back() == '/') folder->pop_back();
    // "/opt/info//" gives "/opt/info/MSINFO32.EXE". The loop leaves a lone "/" standing, so it is
    // dropped here to avoid a double slash at the front.
    const std::string path = (*folder == "/" ? "" : *folder) + "/" + kSysInfoFile;
    if (is_program(path)) return path;
  }
  return std::nullopt;
}

bool StartSysInfo(const Registry& registry, const FileProbe& is_program,
                  const ProgramStarter& start) {
  const std::optional<std::string> program = FindSysInfoProgram(registry, is_program);
  return program && start(*program, {});
}

}  // namespace mv
