#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CALLS_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CALLS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_object.h"
#include "controls/measuring_system/system_config.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "platform/variant.h"

namespace mv {

// Late-bound calls on a measuring system's control by DISPID, typed as the
// device and its channels read them. Channel-indexed members take the four
// address parts first, module-indexed ones (port, address). A call that
// fails (or finds no control) gives the neutral value of its type (0, false,
// "") and keeps its failure in last_error() for the caller to report.
// User-interface thread only.
class Tr5120Calls {
 public:
  explicit Tr5120Calls(std::shared_ptr<ControlObject> control) : control_(std::move(control)) {}

  bool has_control() const { return control_ != nullptr; }
  const std::shared_ptr<ControlObject>& control() const { return control_; }
  void Release() { control_.reset(); }

  // One call with `values` passed by reference; the arguments come back in
  // *out when given.
  InvokeResult Call(DispId dispid, std::vector<Variant> values = {},
                    std::vector<Variant>* out = nullptr);

  // System members.
  Variant Get(DispId dispid);
  int16_t I2(DispId dispid);
  HRESULT Put(DispId dispid, Variant value);

  // Channel-indexed members.
  Variant Get(DispId dispid, const ChannelAt& at);
  int16_t I2(DispId dispid, const ChannelAt& at);
  int32_t I4(DispId dispid, const ChannelAt& at);
  float R4(DispId dispid, const ChannelAt& at);
  bool Bool(DispId dispid, const ChannelAt& at);
  std::string Text(DispId dispid, const ChannelAt& at);
  HRESULT Put(DispId dispid, const ChannelAt& at, Variant value);

  // Module-indexed members.
  int16_t ModuleI2(DispId dispid, int16_t port, int16_t address);
  bool ModuleBool(DispId dispid, int16_t port, int16_t address);
  int32_t ModuleI4(DispId dispid, int16_t port, int16_t address);
  std::string ModuleText(DispId dispid, int16_t port, int16_t address);

  // ChannelAddressList: the quadruples of the system's channels.
  std::vector<ChannelAt> ChannelAddressList();
  // GetChannelAddress: true and *at filled when `id` is one of its channels.
  bool FindChannel(int32_t id, ChannelAt* at);

  HRESULT last_error() const { return last_error_; }
  // How many calls have failed so far: a caller compares it before and
  // after a series of calls to learn whether all of them worked.
  int failures() const { return failures_; }
  const std::string& last_error_text() const { return last_error_text_; }

 private:
  std::shared_ptr<ControlObject> control_;
  HRESULT last_error_ = S_OK;
  int failures_ = 0;
  std::string last_error_text_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CALLS_H_
