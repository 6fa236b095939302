/*
 * Loads the end of a log file into a read-only text window. The window reads once on construction
 * and again on each press of its reload button, both through Reload, which turns the text or the
 * failure reason from ReadLogTail into what is shown.
 */
#include "controls/event_viewer/event_viewer.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace mv {

std::string ReadLogTail(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = std::strerror(ENOENT);
    return "";
  }
  // Binary mode keeps file offsets equal to byte counts, which the tail arithmetic below depends
  // on.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return "";
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A file of 5,000,000 bytes is read from offset 805,696, leaving the last 4,194,304 bytes; a
  // smaller one is read from 0.
  const std::streamoff start =
      size > static_cast<std::streamoff>(kEventViewerMaxBytes)
          ? size - static_cast<std::streamoff>(kEventViewerMaxBytes)
          : 0;
  in.seekg(start);
  std::string text(static_cast<size_t>(size - start), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Keeps only the bytes actually read, in case the file became shorter after its size was taken.
  text.resize(static_cast<size_t>(in.gcount()));
  if (start > 0) {
    // Begin at a whole line.
    const size_t line = text.find('\n');
    // The cut may fall inside a line, so everything through the first newline goes. A tail without
    // a newline is dropped whole.
    text.erase(0, line == std::string::npos ? text.size() : line + 1);
  }
  return text;
}

EventViewerWindow::EventViewerWindow(const std::string& path, QWidget* parent)
    : QDialog(parent), path_(path), text_(new QPlainTextEdit(this)) {
  setObjectName("EventViewer");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(path.empty() ? tr("Event Viewer") : QString::fromStdString(path));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The action role lets this button leave the dialog open, while Close has the reject role and
  // arrives as `rejected`.
  QPushButton* reload = buttons->addButton(tr("&Reload"), QDialogButtonBox::ActionRole);
  connect(reload, &QPushButton::clicked, this, &EventViewerWindow::Reload);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(720, 420);
  Reload();
}

void EventViewerWindow::Reload() {
  std::string error;
  const std::string text = ReadLogTail(path_, &error);
  QString shown = QString::fromUtf8(text);
  // An empty path also sets `error`, so it is tested first to get its own message.
  if (path_.empty()) {
    shown = tr("No status log: the configuration has not been saved yet.");
  } else if (!error.empty()) {
    shown = tr("The status log |1 cannot be read: |2")
                .replace("|1", QString::fromStdString(path_))
                .replace("|2", QString::fromLocal8Bit(error.c_str()));
  }
  text_->setPlainText(shown);
  // Must follow setPlainText, since the scroll bar's maximum depends on the new text.
  text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

QString EventViewerWindow::Text() const { return text_->toPlainText(); }

// The window deletes itself on close, so the returned pointer must not be used after that.
EventViewerWindow* EventViewer::ShowLog(const std::string& path, QWidget* parent) {
  auto* window = new EventViewerWindow(path, parent);
  window->show();
  return window;
}

}  // namespace mv
