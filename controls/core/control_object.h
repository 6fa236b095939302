#ifndef MV_CONTROLS_CORE_CONTROL_OBJECT_H_
#define MV_CONTROLS_CORE_CONTROL_OBJECT_H_

#include <memory>
#include <string>
#include <vector>

#include "controls/core/event_source.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// An outside control as its host sees it: a dispatch object called late-bound
// by DISPID (a property is read by a call without arguments and written by a
// call with one), with a connection point for its events and the list of its
// property pages. A call with an unknown DISPID or an argument of the wrong
// type or range fails with an HRESULT and a text; the control's state is left
// as it was. Controls bring their own locking; events are raised on the
// thread that causes them, never with a control lock held.
class ControlObject : public DispatchObject {
 public:
  HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override {
    return events_.Advise(std::move(sink), cookie);
  }
  HRESULT Unadvise(uint32_t cookie) override { return events_.Unadvise(cookie); }

  // The DISPID of the member called `name` (the late binding by name that
  // IDispatch::GetIDsOfNames gives). DISP_E_UNKNOWNNAME by default.
  virtual HRESULT GetIdOfName(const std::string& name, DispId* dispid) const;

  // The ids of the control's property pages, in the order the frame shows
  // them (what ISpecifyPropertyPages::GetPages answers). None by default.
  virtual std::vector<std::string> PropertyPageIds() const { return {}; }

  // The name used in error texts ("kd7400Ctrl").
  virtual std::string ControlName() const = 0;

 protected:
  // Raises an event to every advised sink. Must not be called with a lock
  // held that a sink's call back into the control could need.
  void RaiseEvent(DispId dispid, ArgumentList args = {}) { events_.Raise(dispid, args); }

 private:
  EventSource events_;
};

}  // namespace mv

#endif  // MV_CONTROLS_CORE_CONTROL_OBJECT_H_
