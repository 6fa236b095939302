/*
 * Writes, removes and looks up the registry entries that lead from a ProgID to the program serving
 * it. RegisterServer and UnregisterServer share one completeness check and then build the same key
 * names from the server's classes, so a change to the names in one must be matched in the other.
 * FindClass follows the chain these entries form: ProgID to CLSID, then CLSID to program path and
 * application identity.
 */
#include "platform/rpc/activation_registry.h"

namespace mv {
namespace {

constexpr Hive kRoot = Hive::kClassesRoot;

// Gives "valdock" for "/opt/suite/valdock"; a path without a slash comes back whole.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty class list passes, and so does an empty version-independent ProgID, which the callers
// treat as optional.
bool Valid(const ServerRegistration& server, bool need_path, std::string* error) {
  bool ok = !server.app_id.empty() && (!need_path || !server.program_path.empty());
  for (const ClassRegistration& c : server.classes) {
    ok = ok && !c.prog_id.empty() && !c.clsid.empty();
  }
  if (!ok && error) *error = "Incomplete server registration";
  return ok;
}

bool WriteProgId(Registry& r, const std::string& prog_id, const ClassRegistration& c) {
  return r.SetString(kRoot, prog_id, "", c.description) &&
         r.SetString(kRoot, prog_id + "\\CLSID", "", c.clsid);
}

}  // namespace

HRESULT RegisterServer(Registry& r, const ServerRegistration& server, std::string* error) {
  if (!Valid(server, true, error)) return E_INVALIDARG;
  // Every write hangs on `ok`, so the first failure stops all later ones; entries written before
  // it stay in place.
  bool ok = r.SetString(kRoot, "AppID\\" + server.app_id, "", server.app_name) &&
            r.SetString(kRoot, "AppID\\" + FileName(server.program_path), "AppID", server.app_id);
  for (const ClassRegistration& c : server.classes) {
    const std::string key = "CLSID\\" + c.clsid;
    ok = ok && WriteProgId(r, c.prog_id, c);
    if (!c.version_independent_prog_id.empty()) {
      ok = ok && WriteProgId(r, c.version_independent_prog_id, c) &&
           r.SetString(kRoot, c.version_independent_prog_id + "\\CurVer", "", c.prog_id) &&
           r.SetString(kRoot, key + "\\VersionIndependentProgID", "",
                       c.version_independent_prog_id);
    }
    ok = ok && r.SetString(kRoot, key, "", c.description) &&
         r.SetString(kRoot, key, "AppID", server.app_id) &&
         r.SetString(kRoot, key + "\\ProgID", "", c.prog_id) &&
         r.CreateKey(kRoot, key + "\\Programmable") &&
         r.SetString(kRoot, key + "\\LocalServer32", "", server.program_path);
  }
  if (!ok) {
    if (error) *error = "Cannot write the class entries to the registry";
    return E_FAIL;
  }
  return S_OK;
}

HRESULT UnregisterServer(Registry& r, const ServerRegistration& server, std::string* error) {
  if (!Valid(server, false, error)) return E_INVALIDARG;
  // Each deletion may find its key gone already; what is left is checked below.
  for (const ClassRegistration& c : server.classes) {
    (void)r.DeleteKey(kRoot, c.prog_id);
    if (!c.version_independent_prog_id.empty()) {
      (void)r.DeleteKey(kRoot, c.version_independent_prog_id);
    }
    (void)r.DeleteKey(kRoot, "CLSID\\" + c.clsid);
  }
  (void)r.DeleteKey(kRoot, "AppID\\" + server.app_id);
  // With no path the file name would be empty and the key "AppID\", which under NormalizeKeyPath's
  // rule names the parent of all the identities.
  if (!server.program_path.empty()) {
    (void)r.DeleteKey(kRoot, "AppID\\" + FileName(server.program_path));
  }
  for (const ClassRegistration& c : server.classes) {
    // Success is judged by what is still present, not by the deletions' results, so removing an
    // absent class succeeds.
    if (r.KeyExists(kRoot, c.prog_id) || r.KeyExists(kRoot, "CLSID\\" + c.clsid)) {
      if (error) *error = "Cannot remove the class entries from the registry";
      return E_FAIL;
    }
  }
  return S_OK;
}

HRESULT FindClass(const Registry& r, const std::string& prog_id, ClassLocation* location,
                  std::string* error) {
  // A backslash would turn the name into a path and let the lookup reach a deeper key.
  if (prog_id.empty() || prog_id.find('\\') != std::string::npos) {
    if (error) *error = "Invalid class string: \"" + prog_id + "\"";
    return CO_E_CLASSSTRING;
  }
  const std::optional<std::string> clsid = r.GetString(kRoot, prog_id + "\\CLSID", "");
  if (!clsid && !r.KeyExists(kRoot, "")) {
    // The hive itself was refused (see own_path.h), not the name.
    if (error) *error = "Cannot read the class registry: " + RegistryLastError();
    return E_ACCESSDENIED;
  }
  // The CLSID becomes a component of the next key, so a stored value with a backslash is refused
  // like a missing one.
  if (!clsid || clsid->empty() || clsid->find('\\') != std::string::npos) {
    if (error) *error = "Invalid class string: \"" + prog_id + "\"";
    return CO_E_CLASSSTRING;
  }
  const std::string key = "CLSID\\" + *clsid;
  const std::optional<std::string> path = r.GetString(kRoot, key + "\\LocalServer32", "");
  if (!path || path->empty()) {
    if (error) *error = "Class not registered: " + prog_id;
    return REGDB_E_CLASSNOTREG;
  }
  const std::optional<std::string> app_id = r.GetString(kRoot, key, "AppID");
  location->clsid = *clsid;
  // CreateObject derives its run-directory paths from this identity, so one containing a slash
  // gives way to the CLSID.
  location->app_id = app_id && !app_id->empty() && app_id->find('/') == std::string::npos
                         ? *app_id
                         : *clsid;
  location->program_path = *path;
  return S_OK;
}

}  // namespace mv
