#ifndef MV_CONTROLS_CORE_CONTROL_CLIENT_H_
#define MV_CONTROLS_CORE_CONTROL_CLIENT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/core/control_object.h"
#include "controls/core/control_registry.h"
#include "platform/hresult.h"
#include "platform/variant.h"

namespace mv {

// The host's side of one outside control: typed late-bound property reads
// and writes, method calls, and the control's events handed to one function.
// Every call returns the control's HRESULT; a call on a client without a
// control fails with E_POINTER. The text of the last failure is kept for
// the message the host shows. Releasing the control (Release, or the end of
// the client) unadvises the handler first, so no event arrives afterwards.
// Not copyable; user-interface thread only.
class ControlClient {
 public:
  using EventHandler = std::function<void(DispId dispid, const ArgumentList& args)>;

  ControlClient() = default;
  ~ControlClient() { Release(); }
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;

  // Creates the control registered as `prog_id` in `registry` and advises
  // `handler` (may be empty) on it; a control held before is released
  // first. On failure the client stays without a control and `error_text`
  // says why.
  [[nodiscard]] HRESULT Create(ControlRegistry& registry, const std::string& prog_id,
                               EventHandler handler);
  // Unadvises and drops the control.
  void Release();

  bool has_control() const { return object_ != nullptr; }
  const std::shared_ptr<ControlObject>& object() const { return object_; }
  const std::string& error_text() const { return error_text_; }

  [[nodiscard]] HRESULT Get(DispId dispid, Variant* value);
  [[nodiscard]] HRESULT GetInt16(DispId dispid, int16_t* value);
  [[nodiscard]] HRESULT GetInt32(DispId dispid, int32_t* value);
  [[nodiscard]] HRESULT GetFloat(DispId dispid, float* value);
  [[nodiscard]] HRESULT GetText(DispId dispid, std::string* value);
  [[nodiscard]] HRESULT Put(DispId dispid, Variant value);
  // A method without arguments.
  [[nodiscard]] HRESULT Call(DispId dispid);
  // A method without arguments found by its name (GetIDsOfNames).
  [[nodiscard]] HRESULT CallByName(const std::string& name);

 private:
  HRESULT Invoke(DispId dispid, ArgumentList& args, Variant* result);
  HRESULT Note(HRESULT hr, std::string text);

  std::shared_ptr<ControlObject> object_;
  uint32_t cookie_ = 0;
  std::string error_text_;
};

}  // namespace mv

#endif  // MV_CONTROLS_CORE_CONTROL_CLIENT_H_
