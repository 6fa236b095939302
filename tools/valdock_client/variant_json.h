#ifndef MV_TOOLS_VALDOCK_CLIENT_VARIANT_JSON_H_
#define MV_TOOLS_VALDOCK_CLIENT_VARIANT_JSON_H_

#include <string>
#include <string_view>

#include "platform/var_type.h"
#include "platform/variant.h"
#include "tools/valdock_client/json_value.h"

namespace mv {

// The client's JSON forms of automation values, both ways:
//
//   null -> VT_EMPTY, true/false -> VT_BOOL, integer -> VT_I4 (it must fit
//   in 32 bits), other number -> VT_R8, string -> VT_BSTR;
//   {"<type>": x} -> that type: i1 i2 i4 ui1 ui4 (integers in range), i8 cy
//   (decimal strings or integers: the raw 64 bits, so a time stamp stays
//   exact), r4 r8 date (numbers, or "NaN", "Infinity", "-Infinity"), bool
//   (true/false or a raw VARIANT_BOOL integer), bstr (a string, or null for
//   the null string), error (an HRESULT as "0x…" or integer), null, empty,
//   missing (the marker of a left-out optional argument);
//   {"array": "<element type>", "values": [...], "lbound": n or [n, ...],
//   "dims": [count, ...]} -> a SafeArray; the element types are those
//   above without null/empty/missing/error, plus "variant" whose elements
//   take any form. Bounds and dimensions are free so that a caller can send
//   a wrong array on purpose; the values must fill the dimensions exactly.
//
// Output uses the same forms and the shortest one that reads back to the
// same value: so VariantFromJson(VariantToJson(v)) == v for every value.

// The JSON form of `value`.
JsonValue VariantToJson(const Variant& value);

// Reads a value in one of the forms above. False with a text in `error`
// (naming the fault, e.g. "an integer above 32 bits needs {\"i8\": ...}")
// on any other input; `out` is left alone then.
bool VariantFromJson(const JsonValue& json, Variant* out, std::string* error);

// "i4", "bstr", "variant", … for the types that have a JSON name; empty
// for the others.
std::string_view VarTypeJsonName(VARTYPE vt);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_VARIANT_JSON_H_
