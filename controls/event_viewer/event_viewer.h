#ifndef MV_CONTROLS_EVENT_VIEWER_EVENT_VIEWER_H_
#define MV_CONTROLS_EVENT_VIEWER_EVENT_VIEWER_H_

#include <QDialog>
#include <QString>

#include <cstddef>
#include <string>

class QPlainTextEdit;

namespace mv {

// The most a viewer reads of a log: its last bytes.
inline constexpr std::size_t kEventViewerMaxBytes = 4 * 1024 * 1024;

// Reads the text shown for the status log at `path`: at most the last
// kEventViewerMaxBytes (from the next whole line). *error is set to the
// system's reason, and "" returned, when the file cannot be read (an empty
// path names no file); the window says which log it is.
std::string ReadLogTail(const std::string& path, std::string* error);

// A window that shows one status log, newest line last, read-only, with a
// button that reads it again. Not modal; deletes itself when closed.
class EventViewerWindow : public QDialog {
  Q_OBJECT

 public:
  EventViewerWindow(const std::string& path, QWidget* parent);
  // Reads the log again and scrolls to its end.
  void Reload();
  QString Text() const;

 private:
  std::string path_;
  QPlainTextEdit* text_;
};

// The event viewer: one call shows the status log at `path` in a new
// window owned by `parent`. User-interface thread only.
class EventViewer {
 public:
  EventViewerWindow* ShowLog(const std::string& path, QWidget* parent);
};

}  // namespace mv

#endif  // MV_CONTROLS_EVENT_VIEWER_EVENT_VIEWER_H_
