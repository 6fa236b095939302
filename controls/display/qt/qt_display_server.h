#ifndef MV_CONTROLS_DISPLAY_QT_QT_DISPLAY_SERVER_H_
#define MV_CONTROLS_DISPLAY_QT_QT_DISPLAY_SERVER_H_

#include "controls/display/display_server.h"

namespace mv {

// The connection the display controls make in a window program: the
// running valdock, its events run on the application's (user-interface)
// thread.
DisplayServerFactory QtDisplayServerFactory();

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_QT_QT_DISPLAY_SERVER_H_
