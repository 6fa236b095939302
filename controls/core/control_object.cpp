/*
 * Default name lookup that knows no names and leaves `dispid` unwritten.
 */
#include "controls/core/control_object.h"

namespace mv {

HRESULT ControlObject::GetIdOfName(const std::string&, DispId*) const {
  return DISP_E_UNKNOWNNAME;
}

}  // namespace mv
