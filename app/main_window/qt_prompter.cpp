/*
 * Turns the program's toolkit-free questions into modal Qt dialogs and their results back into
 * plain answers. Ask maps icon and button set to a message box and the pressed button to an
 * Answer. ChooseFile opens a file dialog, with its filter text first rewritten by NameFilters.
 * Both block until the user is done.
 */
#include "app/main_window/qt_prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace mv {

// Example: "Logs (*.txt;*.log)|*.txt;*.log|All Files (*.*)|*.*" becomes "Logs (*.txt *.log);;All
// Files (*.*)". Qt wants the patterns in parentheses, separated by spaces, and the filters
// separated by two semicolons.
QString QtPrompter::NameFilters(const std::string& filter) {
  // Pairs of description and pattern; the description already names the
  // pattern, so it alone makes the Qt filter.
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Steps through whole pairs only: a last description without a pattern is dropped, and an empty
  // filter gives an empty result.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    // Keeps the description up to its first parenthesis, so the patterns shown come from the
    // second half of the pair and do not appear twice. A description without a parenthesis is kept
    // whole.
    filters << parts[i].section('(', 0, 0).trimmed() + " (" + patterns + ")";
  }
  return filters.join(";;");
}

Answer QtPrompter::Ask(const Question& question) {
  QMessageBox box(owner_);
  box.setWindowTitle(QString::fromStdString(question.title));
  box.setText(QString::fromStdString(question.text));
  switch (question.icon) {
    case BoxIcon::kCritical: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::kQuestion: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::kInformation: box.setIcon(QMessageBox::Information); break;
    // The box has no icon unless one is set.
    case BoxIcon::kNone: break;
  }
  switch (question.buttons) {
    case Buttons::kOk: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // exec returns the standard button pressed, so each button offered above needs its case here.
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    case QMessageBox::Cancel: return Answer::kCancel;
    case QMessageBox::Ok: return Answer::kOk;
    default:
      // Closed by the window's close button: the way out the box offers.
      return question.buttons == Buttons::kYesNo ? Answer::kNo
             : question.buttons == Buttons::kOk  ? Answer::kOk
                                                 : Answer::kCancel;
  }
}

std::string QtPrompter::ChooseFile(const FileQuestion& question) {
  const QString title = QString::fromStdString(question.title);
  const QString initial = QString::fromStdString(question.initial_path);
  const QString filters = NameFilters(question.filter);
  // A cancelled dialog gives an empty string, which callers must read as no choice. The save
  // dialog asks before overwriting by default, so the option is needed only to turn that off;
  // confirm_overwrite has no effect when opening.
  const QString chosen = question.open
                             ? QFileDialog::getOpenFileName(owner_, title, initial, filters)
                             : QFileDialog::getSaveFileName(
                                   owner_, title, initial, filters, nullptr,
                                   question.confirm_overwrite
                                       ? QFileDialog::Options()
                                       : QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
  return chosen.toStdString();
}

}  // namespace mv
