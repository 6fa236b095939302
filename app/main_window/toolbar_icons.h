#ifndef MV_APP_MAIN_WINDOW_TOOLBAR_ICONS_H_
#define MV_APP_MAIN_WINDOW_TOOLBAR_ICONS_H_

#include <QIcon>
#include <QString>

namespace mv {

// The main toolbar's icon for a button key ("New", "Open", "Save", "Print",
// "Cut", "Copy", "Paste", "Loadstep", "Play", "Stop"), drawn at 16x16 and
// 32x32. An empty icon for another key.
QIcon ToolbarIcon(const QString& key);

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_TOOLBAR_ICONS_H_
