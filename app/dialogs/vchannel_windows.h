#ifndef MV_APP_DIALOGS_VCHANNEL_WINDOWS_H_
#define MV_APP_DIALOGS_VCHANNEL_WINDOWS_H_

#include "app/document/document_services.h"

class QWidget;

namespace mv {

// Makes the document's virtual-channel control open its windows over
// `owner`: the rosette dialog when Insert > Add Rosette Channel is chosen,
// the configuration window (its channels' names, formulas, units and
// intervals) when it is asked to show its configuration.
void PlugVirtualChannelWindows(DocumentServices* services, QWidget* owner);

}  // namespace mv

#endif  // MV_APP_DIALOGS_VCHANNEL_WINDOWS_H_
