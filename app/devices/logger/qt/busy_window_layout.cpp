/*
 * Builds the content shared by the two retrieval windows. The widgets are children of the window
 * and are deleted with it; the button does no more than call the given function, so closing the
 * window is left to the caller's logic.
 */
#include "app/devices/logger/qt/busy_window_layout.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/devices/logger/qt/window_text.h"

namespace mv {

QProgressBar* LayOutBusyWindow(QDialog* window, int maximum, std::function<void()> cancel) {
  auto* layout = new QVBoxLayout(window);
  auto* bar = new QProgressBar(window);
  bar->setObjectName("pgBar");
  bar->setRange(0, maximum);
  bar->setTextVisible(false);
  layout->addWidget(bar);
  auto* button = new QPushButton(WindowText(1061, "Cancel"), window);
  button->setObjectName("CancelButton");
  layout->addWidget(button, 0, Qt::AlignRight);
  QObject::connect(button, &QPushButton::clicked, window, std::move(cancel));
  return bar;
}

}  // namespace mv
