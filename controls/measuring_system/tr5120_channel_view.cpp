/*
 * Puts the channel's four address parts before the caller's arguments and forwards the call to the
 * control.
 */
#include "controls/measuring_system/tr5120_channel_view.h"

namespace mv {

InvokeResult Tr5120ChannelView::Invoke(DispId dispid, ArgumentList& args) {
  ArgumentList indexed{{Variant(at_.port), false},
                       {Variant(at_.address), false},
                       {Variant(at_.channel), false},
                       {Variant(at_.mux), false}};
  indexed.insert(indexed.end(), args.begin(), args.end());
  InvokeResult r = control_->Invoke(dispid, indexed);
  // By-reference results come back shifted by four: args[0] takes indexed[4].
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].by_ref) args[i].value = indexed[i + 4].value;
  }
  return r;
}

}  // namespace mv
