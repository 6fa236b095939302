#ifndef MV_CONTROLS_CORE_CONTROL_REGISTRY_H_
#define MV_CONTROLS_CORE_CONTROL_REGISTRY_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "controls/core/control_object.h"
#include "platform/hresult.h"
#include "platform/mutex.h"

namespace mv {

// Makes one new control object. Returns S_OK and the object, or a failure
// and a text in `error`.
using ControlFactory =
    std::function<HRESULT(std::shared_ptr<ControlObject>* object, std::string* error)>;

// The in-process class registry of the outside controls: each control class
// is registered once under its ProgID and class id, and hosts create objects
// by either. Class ids compare without regard to case and with or without
// their braces. Thread-safe.
class ControlRegistry {
 public:
  // The registry of this process.
  static ControlRegistry& Instance();

  // Registers `factory` under `prog_id` and `clsid` (either may be empty,
  // not both). A second registration of a name replaces the first.
  // E_INVALIDARG for no name or no factory.
  [[nodiscard]] HRESULT Register(const std::string& prog_id, const std::string& clsid,
                                 ControlFactory factory);
  // Removes the class registered under `prog_id` (and its class id).
  void Unregister(const std::string& prog_id);

  // Creates an object of the class named by `prog_id_or_clsid`.
  // CO_E_CLASSSTRING when no class has that ProgID, REGDB_E_CLASSNOTREG when
  // no class has that class id, the factory's failure otherwise, or the
  // failure set by FailCreation. `object` is left alone on failure and
  // `error` says why.
  [[nodiscard]] HRESULT Create(const std::string& prog_id_or_clsid,
                               std::shared_ptr<ControlObject>* object,
                               std::string* error = nullptr);

  // Test hook: every creation of `prog_id_or_clsid` (a ProgID or a class id
  // of a registered class) fails with `hr` until ClearCreationFailure.
  void FailCreation(const std::string& prog_id_or_clsid, HRESULT hr);
  void ClearCreationFailure(const std::string& prog_id_or_clsid);

 private:
  struct Entry {
    std::string prog_id;
    std::string clsid;  // normalised
    ControlFactory factory;
    HRESULT forced_failure = S_OK;
  };
  // The entry named by a ProgID or class id, or null.
  Entry* FindLocked(const std::string& name, HRESULT* not_found) REQUIRES(mutex_);

  Mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>> by_prog_id_ GUARDED_BY(mutex_);
  std::map<std::string, std::shared_ptr<Entry>> by_clsid_ GUARDED_BY(mutex_);
};

// "{ABC-…}" and "abc-…" alike: upper case, with braces.
std::string NormalizeClassId(const std::string& clsid);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_CONTROL_REGISTRY_H_
