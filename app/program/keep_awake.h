#ifndef MV_APP_PROGRAM_KEEP_AWAKE_H_
#define MV_APP_PROGRAM_KEEP_AWAKE_H_

#include "platform/unique_fd.h"

namespace mv {

// Keeps the PC from going to sleep while the program runs (measurements
// must not stop): an inhibitor lock of the login manager, held from the
// first Renew until the object goes. Renew is cheap once the lock is held;
// where the system offers no such lock (no system bus), the first failure
// ends the attempts quietly.
class KeepAwake {
 public:
  KeepAwake() = default;
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  void Renew();
  bool held() const { return fd_.valid(); }

 private:
  UniqueFd fd_;  // the inhibitor lock: held while open
  bool unavailable_ = false;
};

}  // namespace mv

#endif  // MV_APP_PROGRAM_KEEP_AWAKE_H_
