/*
 * Turns a table entry into a typed default and checks values on their way into a property:
 * conversion to the entry's type comes first, then a range test for numeric types. Lookups scan
 * the table from the front, so the first match wins.
 */
#include "controls/core/property_spec.h"

#include <cmath>
#include <sstream>

namespace mv {

Variant DefaultOf(const PropertySpec& spec) {
  switch (spec.vt) {
    case VT_BSTR:
      return Variant(std::string(spec.default_text));
    case VT_BOOL:
      return Variant(spec.default_number != 0);
    default: {
      Variant out;
      // The default is kept as a double and converted here; one that does not convert to vt gives
      // an empty Variant.
      if (FAILED(Variant(spec.default_number).ChangeType(spec.vt, &out))) return Variant();
      return out;
    }
  }
}

namespace {

std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

HRESULT CheckPropertyValue(const PropertySpec& spec, const Variant& in, Variant* out,
                           std::string* error) {
  Variant converted;
  // A Boolean written to a numeric flag means 1 or 0, not VARIANT_TRUE's -1.
  const Variant flag = in.vt() == VT_BOOL ? Variant(static_cast<int16_t>(in.Bool() != 0 ? 1 : 0)) : Variant();
  // Converted as -1, true would fail the range test of a 0..1 property; as 1 it passes.
  HRESULT hr = (in.vt() == VT_BOOL ? flag : in).ChangeType(spec.vt, &converted);
  if (FAILED(hr)) {
    if (error != nullptr) {
      *error = std::string(spec.name) + ": " +
               (hr == DISP_E_OVERFLOW ? "value out of range for its type" : "type mismatch");
    }
    return hr;
  }
  if (spec.vt != VT_BSTR && spec.vt != VT_BOOL) {
    double d = 0;
    hr = converted.ToDouble(&d);
    // NaN compares false with both bounds, so it takes the isfinite test to reject it. `out` is
    // still untouched at this point.
    if (FAILED(hr) || !std::isfinite(d) || d < spec.low || d > spec.high) {
      if (error != nullptr) {
        *error = std::string(spec.name) + ": " + Number(d) + " is outside " + Number(spec.low) +
                 ".." + Number(spec.high);
      }
      return E_INVALIDARG;
    }
  }
  *out = std::move(converted);
  return S_OK;
}

const PropertySpec* FindProperty(std::span<const PropertySpec> table, DispId dispid) {
  for (const PropertySpec& spec : table) {
    if (spec.dispid == dispid) return &spec;
  }
  return nullptr;
}

const PropertySpec* FindPropertyByName(std::span<const PropertySpec> table,
                                       const std::string& name) {
  for (const PropertySpec& spec : table) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

}  // namespace mv
