#ifndef MV_APP_VCHANNEL_WINDOWS_H_
#define MV_APP_VCHANNEL_WINDOWS_H_

#include "app/document/document_services.h"

class QWidget;

namespace mv {

// Makes the document's virtual-channel control open the rosette dialog over
// `owner` when Insert > Add Rosette Channel is chosen.
void PlugVirtualChannelWindows(DocumentServices* services, QWidget* owner);

}  // namespace mv

#endif  // MV_APP_VCHANNEL_WINDOWS_H_
