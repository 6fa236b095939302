#ifndef MV_PLATFORM_OWN_PATH_H_
#define MV_PLATFORM_OWN_PATH_H_

#include <string>

namespace mv {

// The suite runs what its registry names, reads its settings and writes its
// logs and archives under its home. It trusts a folder or file there only
// when nobody but the user can have put it there or changed it: the path is
// no symbolic link, it belongs to the user, and neither group nor others
// may write to it. Anything else is refused with a reason naming the path,
// never used as found.

// True when `path` exists and passes the rule above; false with `error` set
// otherwise (a missing path is an error too). `error` may be null.
[[nodiscard]] bool IsOwnPath(const std::string& path, std::string* error);

// Like IsOwnPath, but a missing `path` is fine.
[[nodiscard]] bool IsOwnPathOrMissing(const std::string& path, std::string* error);

// Creates the folder `name` in `home` (mode 0700) when missing, after
// checking `home` itself, and checks the folder; "" for `name` checks and
// creates the home alone. Stores the folder's path in *folder (may be null).
[[nodiscard]] bool EnsureOwnFolder(const std::string& home, const std::string& name,
                                   std::string* folder, std::string* error);

}  // namespace mv

#endif  // MV_PLATFORM_OWN_PATH_H_
