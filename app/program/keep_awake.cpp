/*
 * Asks the login manager over the system bus for a sleep inhibitor and keeps the descriptor it
 * answers with.
 */
#include "app/program/keep_awake.h"

#include <fcntl.h>

#include <QCoreApplication>

#ifdef MV_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#endif

namespace mv {

void KeepAwake::Renew() {
  // One success or one failure settles the matter, so the repeated calls do not reach the bus
  // again.
  if (fd_.valid() || unavailable_) return;
#ifdef MV_HAVE_QT_DBUS
  QDBusConnection bus = QDBusConnection::systemBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit");
    call << QString("sleep") << QCoreApplication::applicationName()
         << QString("Measuring") << QString("block");
    // This blocks the calling thread for at most 2000 ms. The close-on-exec copy made below keeps
    // programs started later from holding the lock open.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 2000);
    if (reply.isValid() && reply.value().isValid()) {
      // The descriptor the reply holds closes with it; keep a copy.
      fd_.reset(::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0));
      if (fd_.valid()) return;
    }
  }
#endif
  unavailable_ = true;
}

}  // namespace mv
