/*
 * Carries out the print and copy commands for the active view. Each command is first forwarded to
 * that view, and only when the view does not take it is a picture of its widget grabbed. Printing
 * takes the whole child window and fits it to the page, while copying puts the inner area on the
 * clipboard. A null picture stands for failure along the way and stops either path.
 */
#include "app/main_window/print_capture.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/main_window/mdi_view.h"
#include "app/shell/main_form.h"
#include "app/shell/print_fit.h"

namespace mv {
namespace {

// The active view's widget, or nullptr.
QWidget* ActiveViewWidget(MainForm* form) {
  if (form == nullptr) return nullptr;
  // The cast also gives nullptr when no view is active or the active one is not an MdiView.
  return dynamic_cast<MdiView*>(form->views().active());
}

}  // namespace

QPixmap CaptureForm(QWidget* view) {
  if (view == nullptr) return {};
  QWidget* frame = view;
  // Climbs to the nearest enclosing MDI child window, whose grab includes title bar and border.
  // Without one, the view itself is grabbed.
  for (QWidget* w = view->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QMdiSubWindow*>(w) != nullptr) {
      frame = w;
      break;
    }
  }
  return frame->grab();
}

QPixmap CaptureClient(QWidget* view) { return view == nullptr ? QPixmap() : view->grab(); }

bool PrintPictureToFit(QPrinter* printer, const QPixmap& picture) {
  if (printer == nullptr || picture.isNull()) return false;
  // The orientation has to be set before the painter begins, because the page size read below
  // depends on it.
  printer->setPageOrientation(OrientationFor(picture.width(), picture.height()) ==
                                      PageOrientation::kPortrait
                                  ? QPageLayout::Portrait
                                  : QPageLayout::Landscape);
  QPainter painter;
  // begin fails when the printer cannot start a job, for example when the output file cannot be
  // opened.
  if (!painter.begin(printer)) return false;
  // Proportions are kept on paper: the picture's pixels are square, the
  // printer's device pixels are too.
  const QRect page = painter.viewport();
  const PrintPlacement place = FitToPage(picture.width(), picture.height(), page.width(),
                                         page.height());
  painter.drawPixmap(QRectF(place.left, place.top, place.width, place.height), picture,
                     QRectF(picture.rect()));
  // end closes the job, so its result is part of the success reported.
  return painter.end();
}

void SetUpPrinter(QPrinter* printer, const QString& pdf_path) {
  // With at least one printer installed, the printer object is left as it is and the path is not
  // used.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf_path);
  }
}

bool ShowPrinterDialog(QWidget* owner, QPrinter* printer) {
  QPrintDialog dialog(printer, owner);
  return dialog.exec() == QDialog::Accepted;
}

void FilePrint(QWidget* owner, MainForm* form, QPrinter* printer) {
  // A true result means the view has dealt with the command, so no picture is printed as well.
  if (form == nullptr || form->views().ForwardToActive("mnuFilePrint_Click")) return;
  QWidget* view = ActiveViewWidget(form);
  if (view == nullptr || !ShowPrinterDialog(owner, printer)) return;
  // The dialog is gone from the screen before the picture is taken.
  QApplication::processEvents();
  (void)PrintPictureToFit(printer, CaptureForm(view));
}

void EditCopy(MainForm* form) {
  if (form == nullptr || form->views().ForwardToActive("mnuEditCopy_Click")) return;
  QWidget* view = ActiveViewWidget(form);
  if (view == nullptr) return;
  const QPixmap picture = CaptureClient(view);
  // Checked before clearing, so a failed grab leaves the clipboard's old contents in place.
  if (picture.isNull()) return;
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setPixmap(picture);
}

}  // namespace mv
