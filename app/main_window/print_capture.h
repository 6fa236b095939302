#ifndef MV_APP_MAIN_WINDOW_PRINT_CAPTURE_H_
#define MV_APP_MAIN_WINDOW_PRINT_CAPTURE_H_

#include <QPixmap>

class QPrinter;
class QWidget;

namespace mv {

class MainForm;

// A picture of `view` as it is on screen: with its window frame when it
// sits in an MDI child window (CaptureForm), or only its inner area
// (CaptureClient).
QPixmap CaptureForm(QWidget* view);
QPixmap CaptureClient(QWidget* view);

// Prints `picture` on `printer` as large as the printable area allows,
// centred, keeping its proportions; the orientation follows the picture's
// shape. Ends the print job. False when nothing could be printed.
bool PrintPictureToFit(QPrinter* printer, const QPixmap& picture);

// Prepares `printer` for the program: with no printer installed it prints
// into a PDF file (`pdf_path`).
void SetUpPrinter(QPrinter* printer, const QString& pdf_path);

// The print dialog over `printer`: true when the user confirmed it, and the
// printer then carries the chosen settings; cancelled, nothing changes.
bool ShowPrinterDialog(QWidget* owner, QPrinter* printer);

// File > Print: offered to the active view first (its own printing);
// otherwise, once the print dialog is confirmed, a picture of the active view
// printed to fit the page. A missing view or a failed print ends the command
// silently.
void FilePrint(QWidget* owner, MainForm* form, QPrinter* printer);

// Edit > Copy: offered to the active view first (its own copy); otherwise
// a picture of the active view's inner area goes to the clipboard.
void EditCopy(MainForm* form);

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_PRINT_CAPTURE_H_
