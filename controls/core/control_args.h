#ifndef MV_CONTROLS_CORE_CONTROL_ARGS_H_
#define MV_CONTROLS_CORE_CONTROL_ARGS_H_

#include <cstdint>
#include <string>

#include "platform/filetime.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/variant.h"

namespace mv {

// A successful answer carrying `value` (VT_EMPTY for none).
InvokeResult InvokeOk(Variant value = {});
// A failed answer with a text for the user.
InvokeResult InvokeFailed(HRESULT hr, std::string text);
// DISP_E_MEMBERNOTFOUND naming the control and the DISPID.
InvokeResult UnknownMember(const std::string& control, DispId dispid);

// Reads the arguments of one late-bound call with the conversions an
// automation server applies: each reader converts its argument to the asked
// type and, when that fails, records the first failure (DISP_E_TYPEMISMATCH,
// DISP_E_OVERFLOW, DISP_E_BADPARAMCOUNT or E_INVALIDARG with a text naming
// the argument) and returns false; the caller then returns Failure(). The
// list is the caller's and must outlive the reader. Not thread-safe.
class ControlArgs {
 public:
  explicit ControlArgs(ArgumentList& args) : args_(args) {}

  size_t size() const { return args_.size(); }
  // A property is read by a call without arguments and written by a call
  // with exactly one.
  bool IsGet() const { return args_.empty(); }

  // Exactly `count` arguments were passed.
  [[nodiscard]] bool Expect(size_t count);
  // From `low` to `high` arguments were passed.
  [[nodiscard]] bool ExpectBetween(size_t low, size_t high);
  // Argument `i` as the caller passed it (a missing marker when it was left
  // out or lies beyond the list).
  const Variant& Value(size_t i) const;
  [[nodiscard]] bool Int16(size_t i, int16_t* out);
  [[nodiscard]] bool Int32(size_t i, int32_t* out);
  [[nodiscard]] bool Float(size_t i, float* out);
  [[nodiscard]] bool Double(size_t i, double* out);
  [[nodiscard]] bool Bool(size_t i, bool* out);
  [[nodiscard]] bool Text(size_t i, std::string* out);
  // A time stamp: a CURRENCY holding the raw FILETIME bits, or an integer
  // holding them; negative values are refused.
  [[nodiscard]] bool Time(size_t i, FileTime* out);
  // Records E_INVALIDARG for argument `i` unless `ok`; `what` says what the
  // control cannot hold ("polarity 7 is outside 0..1").
  [[nodiscard]] bool Check(size_t i, bool ok, const std::string& what);
  // Records `hr` for argument `i` when its own conversion failed (the
  // reader for a type ControlArgs has none for); returns false.
  bool Refuse(size_t i, HRESULT hr);
  // Records `hr` with `text` as the call's failure unless one is recorded
  // already; returns false.
  bool Refuse(HRESULT hr, std::string text);
  // Stores `value` in argument `i` (an out or in/out argument).
  void Put(size_t i, Variant value);

  HRESULT hr() const { return failure_.hr; }
  // The first failure recorded (S_OK when none was).
  const InvokeResult& Failure() const { return failure_; }

 private:
  bool Fail(size_t i, HRESULT hr, const std::string& what);
  bool Have(size_t i);

  ArgumentList& args_;
  InvokeResult failure_;
};

}  // namespace mv

#endif  // MV_CONTROLS_CORE_CONTROL_ARGS_H_
