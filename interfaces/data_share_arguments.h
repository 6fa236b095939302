#ifndef MV_INTERFACES_DATA_SHARE_ARGUMENTS_H_
#define MV_INTERFACES_DATA_SHARE_ARGUMENTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rpc/rpc_dispatch.h"
#include "platform/safe_array.h"

namespace mv {

// Reading the arguments of DataShare calls and events on the client side.
// Nothing here trusts the server: a missing argument, an array that is short
// or an element that does not convert gives the type's zero, never a fault.

// An input argument and one passed by reference.
inline Argument InArgument(Variant value) { return Argument{std::move(value), false}; }
inline Argument RefArgument(Variant value) { return Argument{std::move(value), true}; }

// Argument `i`, or an empty Variant when the event carried fewer.
const Variant& ArgumentAt(const ArgumentList& args, size_t i);

// The element count of an array; 0 for a value that is no array.
size_t ArrayLength(const Variant& array);

// A time stamp: the raw FILETIME bits of a CURRENCY, or a 64-bit integer.
HRESULT ToTimeStamp(const Variant& value, int64_t* out);

// Element `i` of a one-dimensional array converted by `convert`; `fallback`
// when the array is shorter or the element does not convert.
template <typename T, typename Convert>
T ArrayElement(const Variant& array, size_t i, T fallback, Convert convert) {
  Variant element;
  if (!array.IsArray() || FAILED(array.Array().GetFlat(i, &element))) return fallback;
  T out = fallback;
  if (FAILED(convert(element, &out))) return fallback;
  return out;
}

// Elements 0..count-1 of an array, each converted by `convert`; `T{}` for
// an element that is missing or does not convert.
template <typename T, typename Convert>
std::vector<T> ArrayElements(const Variant& array, size_t count, Convert convert) {
  std::vector<T> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(ArrayElement<T>(array, i, T{}, convert));
  return out;
}

// The conversions the element readers take.
inline HRESULT ToInt32Element(const Variant& v, int32_t* out) { return v.ToInt32(out); }
inline HRESULT ToInt16Element(const Variant& v, int16_t* out) { return v.ToInt16(out); }
inline HRESULT ToDoubleElement(const Variant& v, double* out) { return v.ToDouble(out); }
inline HRESULT ToByteElement(const Variant& v, uint8_t* out) { return v.ToUInt8(out); }
inline HRESULT ToBoolElement(const Variant& v, bool* out) { return v.ToBool(out); }
inline HRESULT ToTextElement(const Variant& v, std::string* out) { return v.ToString(out); }

// One value of a NewMeasValue event.
struct EventMeasValue {
  int32_t id = 0;
  double value = 0;
  int64_t time = 0;
  uint8_t quality = 0;
};

// Reads a NewMeasValue event (id, value, time, quality). False when the id
// or the value is missing or does not convert; a bad time or quality reads 0.
bool ReadNewMeasValue(const ArgumentList& args, EventMeasValue* out);

// The values of a NewMeasValues event, cut to the count and the shortest of
// its four arrays.
struct EventMeasValues {
  std::vector<int32_t> ids;
  std::vector<double> values;
  std::vector<int64_t> times;
  std::vector<uint8_t> qualities;
};

// Reads a NewMeasValues event (count, ids, values, times, qualities). False
// when the count is missing or below 1.
bool ReadNewMeasValues(const ArgumentList& args, EventMeasValues* out);

}  // namespace mv

#endif  // MV_INTERFACES_DATA_SHARE_ARGUMENTS_H_
