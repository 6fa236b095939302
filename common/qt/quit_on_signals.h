#ifndef MV_COMMON_QT_QUIT_ON_SIGNALS_H_
#define MV_COMMON_QT_QUIT_ON_SIGNALS_H_

#include <memory>

class QCoreApplication;
class QSocketNotifier;

namespace mv {

// Turns SIGTERM (a logout, `kill`), SIGINT (Ctrl-C) and SIGHUP (the terminal
// went away) into a normal end of a window program: its event loop quits as
// when its last window closes, so whatever the program does after the loop
// (saving its settings) still happens.
//
// The handlers only write the signal's number to a pipe (async-signal-safe);
// the event loop reads it through a socket notifier. Construct the object
// first thing in main, before anything a signal must not cut short; a signal
// that arrives before Watch() is kept and acts as soon as the event loop
// runs. At most one object per process; its destructor puts back the
// handlers it replaced.
class QuitOnSignals {
 public:
  QuitOnSignals();
  ~QuitOnSignals();
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // False when the pipe or a handler could not be set up; the signals then
  // keep their former handling.
  [[nodiscard]] bool ok() const { return ok_; }

  // Quits `app`'s event loop on the first of these signals, closing the
  // modal dialogs open at the time first (a dialog the program shows before
  // its event loop runs ends too). Needs the application object, which must
  // outlive this object.
  void Watch(QCoreApplication* app);

  // True once a signal asked the program to end: a program that reaches its
  // event loop only after that ends without running it.
  static bool Requested();

 private:
  bool ok_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace mv

#endif  // MV_COMMON_QT_QUIT_ON_SIGNALS_H_
