/*
 * Turns a type tag into readable text for known, array and unknown types.
 */
#include "platform/var_type.h"

#include <cstdio>

namespace mv {

std::string VarTypeName(VARTYPE vt) {
  // The mask clears the array flag, so the recursion goes one level deep: 0x2011 leaves 0x0011,
  // which is 17, and gives "VT_ARRAY|VT_UI1".
  if ((vt & VT_ARRAY) != 0) return "VT_ARRAY|" + VarTypeName(vt & VT_TYPEMASK);
  switch (vt) {
    case VT_EMPTY: return "VT_EMPTY";
    case VT_NULL: return "VT_NULL";
    case VT_I2: return "VT_I2";
    case VT_I4: return "VT_I4";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_CY: return "VT_CY";
    case VT_DATE: return "VT_DATE";
    case VT_BSTR: return "VT_BSTR";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_ERROR: return "VT_ERROR";
    case VT_BOOL: return "VT_BOOL";
    case VT_VARIANT: return "VT_VARIANT";
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_I1: return "VT_I1";
    case VT_UI1: return "VT_UI1";
    case VT_UI2: return "VT_UI2";
    case VT_UI4: return "VT_UI4";
    case VT_I8: return "VT_I8";
    case VT_UI8: return "VT_UI8";
  }
  char buffer[16];
  // Four hex digits cover the 16-bit tag, so 14 gives "VT_0x000e", well within the buffer.
  std::snprintf(buffer, sizeof buffer, "VT_0x%04x", vt);
  return buffer;
}

}  // namespace mv
