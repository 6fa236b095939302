#include "common/qt/quit_on_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "platform/unique_fd.h"

namespace mv {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The pipe is shared with the handler, which touches nothing else; the
// handlers it replaced are put back by the owner.
UniqueFd g_read_end, g_write_end;
struct sigaction g_former[kSignalCount];
// Set on the main thread when the pipe is read.
bool g_requested = false;

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  // A full pipe already holds a wake-up; the byte is not needed then.
  (void)!::write(g_write_end.get(), &byte, 1);
  errno = saved_errno;
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
  if (g_read_end.valid()) return;  // another object owns the handlers
  if (!MakePipe(&g_read_end, &g_write_end, O_NONBLOCK)) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ok_ = true;
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kSignals[i], &action, &g_former[i]) != 0) {
      for (int j = 0; j < i; ++j) ::sigaction(kSignals[j], &g_former[j], nullptr);
      g_read_end.reset();
      g_write_end.reset();
      ok_ = false;
      return;
    }
  }
}

QuitOnSignals::~QuitOnSignals() {
  notifier_.reset();
  if (!ok_) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_former[i], nullptr);
  g_read_end.reset();
  g_write_end.reset();
}

void QuitOnSignals::Watch(QCoreApplication* app) {
  if (!ok_ || notifier_) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_read_end.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, app, [app] {
    unsigned char bytes[16];
    while (::read(g_read_end.get(), bytes, sizeof bytes) > 0) {
    }
    g_requested = true;
    // A modal dialog runs a loop of its own, which quit() does not end (nor
    // does it act before the main loop runs); each one is closed as its
    // user would. A dialog refusing to close stops the walk.
    if (qobject_cast<QApplication*>(app) != nullptr) {
      for (int left = 16; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->close()) break;
      }
    }
    app->quit();
  });
}

bool QuitOnSignals::Requested() { return g_requested; }

}  // namespace mv
