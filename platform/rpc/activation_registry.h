#ifndef MV_PLATFORM_RPC_ACTIVATION_REGISTRY_H_
#define MV_PLATFORM_RPC_ACTIVATION_REGISTRY_H_

#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/registry.h"

namespace mv {

// One creatable class of a local server, as its registration describes it.
struct ClassRegistration {
  std::string prog_id;                      // "Valdock.DataShare.1"
  std::string version_independent_prog_id;  // "Valdock.DataShare"
  std::string clsid;                        // "{3DC5B7EE-…}"
  std::string description;                  // "DataShare Class"
};

// A server program and the classes it serves. The application identity
// names the process: all its classes share one endpoint and one instance.
struct ServerRegistration {
  std::string app_id;        // "{3DC5B7E1-…}"
  std::string app_name;      // "Valdock"
  std::string program_path;  // absolute path of the server program
  std::vector<ClassRegistration> classes;
};

// Writes the class entries under HKEY_CLASSES_ROOT: for each class its
// ProgID and version-independent ProgID (each with "CLSID"; the latter with
// "CurVer"), "CLSID\{…}" with "ProgID", "VersionIndependentProgID",
// "Programmable", "LocalServer32" = the program path and the value "AppID";
// and the application identity "AppID\{…}" named after the program, with
// "AppID\<program file name>" pointing to it. E_INVALIDARG (nothing written)
// for an empty identity, path or ProgID; E_FAIL when the store cannot be
// written.
[[nodiscard]] HRESULT RegisterServer(Registry& registry, const ServerRegistration& server,
                                     std::string* error);

// Removes every key RegisterServer wrote. Absent keys are no error.
[[nodiscard]] HRESULT UnregisterServer(Registry& registry, const ServerRegistration& server,
                                       std::string* error);

// Where a class is served, as a client finds it from its ProgID.
struct ClassLocation {
  std::string clsid;
  std::string app_id;        // the class's "AppID", else its CLSID
  std::string program_path;  // "LocalServer32"
};

// Looks `prog_id` up. CO_E_CLASSSTRING for a ProgID that is not registered,
// REGDB_E_CLASSNOTREG when its class has no server program.
[[nodiscard]] HRESULT FindClass(const Registry& registry, const std::string& prog_id,
                                ClassLocation* location, std::string* error);

}  // namespace mv

#endif  // MV_PLATFORM_RPC_ACTIVATION_REGISTRY_H_
