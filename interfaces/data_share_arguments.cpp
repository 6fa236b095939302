/*
 * Reads event arguments from lists and arrays of unknown length. Both Read functions go through
 * ArgumentAt, so a missing argument becomes an empty Variant instead of an access past the end.
 */
#include "interfaces/data_share_arguments.h"

#include <algorithm>

namespace mv {

const Variant& ArgumentAt(const ArgumentList& args, size_t i) {
  // Static because a reference to it is returned.
  static const Variant kEmpty;
  return i < args.size() ? args[i].value : kEmpty;
}

size_t ArrayLength(const Variant& array) {
  return array.IsArray() ? array.Array().ElementCount() : 0;
}

HRESULT ToTimeStamp(const Variant& value, int64_t* out) {
  // Raw bits, since the number a CURRENCY stands for is its raw value divided by 10000.
  if (value.vt() == VT_CY) {
    *out = value.CurrencyBits();
    return S_OK;
  }
  return value.ToInt64(out);
}

bool ReadNewMeasValue(const ArgumentList& args, EventMeasValue* out) {
  *out = {};
  if (FAILED(ArgumentAt(args, 0).ToInt32(&out->id)) ||
      FAILED(ArgumentAt(args, 1).ToDouble(&out->value))) {
    return false;
  }
  (void)ToTimeStamp(ArgumentAt(args, 2), &out->time);
  (void)ArgumentAt(args, 3).ToUInt8(&out->quality);
  return true;
}

bool ReadNewMeasValues(const ArgumentList& args, EventMeasValues* out) {
  int32_t count = 0;
  if (FAILED(ArgumentAt(args, 0).ToInt32(&count)) || count < 1) return false;
  size_t n = static_cast<size_t>(count);
  // A count of 5 with arrays of 5, 5, 3 and 5 elements gives 3; a missing array gives 0, with true
  // still returned.
  for (size_t i = 1; i <= 4; ++i) n = std::min(n, ArrayLength(ArgumentAt(args, i)));
  out->ids = ArrayElements<int32_t>(ArgumentAt(args, 1), n, ToInt32Element);
  out->values = ArrayElements<double>(ArgumentAt(args, 2), n, ToDoubleElement);
  out->times = ArrayElements<int64_t>(ArgumentAt(args, 3), n, ToTimeStamp);
  out->qualities = ArrayElements<uint8_t>(ArgumentAt(args, 4), n, ToByteElement);
  return true;
}

}  // namespace mv
