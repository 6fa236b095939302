#ifndef MV_CONTROLS_CORE_PROPERTY_SPEC_H_
#define MV_CONTROLS_CORE_PROPERTY_SPEC_H_

#include <span>
#include <string>

#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/var_type.h"
#include "platform/variant.h"

namespace mv {

// One typed property a control keeps: its DISPID, the type it holds, the
// range of values it accepts and its default. Tables of these describe a
// control's settings so that reading, writing, defaults and records share
// one definition.
struct PropertySpec {
  DispId dispid = 0;
  const char* name = "";   // the key of the setting in texts and records
  VARTYPE vt = VT_I2;      // VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL or VT_BSTR
  double low = 0;          // accepted numbers: low..high (inclusive)
  double high = 0;
  double default_number = 0;
  const char* default_text = "";
  bool writable = true;
};

// The default value of `spec`, typed by its vt.
Variant DefaultOf(const PropertySpec& spec);

// Converts `in` to the type of `spec` and checks its range. A Boolean
// written to a number counts as 1 (true) or 0. S_OK with the
// converted value in `out`; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when the
// value does not convert to the type, E_INVALIDARG when it lies outside
// low..high; `error` then says why ("Polarity: 7 is outside 0..1").
[[nodiscard]] HRESULT CheckPropertyValue(const PropertySpec& spec, const Variant& in,
                                         Variant* out, std::string* error);

// The entry of `dispid` in `table`, or null.
const PropertySpec* FindProperty(std::span<const PropertySpec> table, DispId dispid);
// The entry named `name` (exact), or null.
const PropertySpec* FindPropertyByName(std::span<const PropertySpec> table,
                                       const std::string& name);

}  // namespace mv

#endif  // MV_CONTROLS_CORE_PROPERTY_SPEC_H_
