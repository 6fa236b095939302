/*
 * Hands tasks to the application object as queued calls, so they run later, in its thread's event
 * loop.
 */
#include "controls/display/qt/qt_display_server.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "controls/display/remote_display_server.h"

namespace mv {

DisplayServerFactory QtDisplayServerFactory() {
  return RemoteDisplayServerFactory([](std::function<void()> task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
  });
}

}  // namespace mv
