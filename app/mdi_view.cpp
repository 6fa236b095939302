/*
 * Hosts a view's widget in an MDI child window, from its hidden start to the report of its end to
 * the view manager. Visibility, caption and placement are those of the child window, not of the
 * widget inside. Closing passes through closeEvent to Detach, and the destructor calls Detach
 * again for views that go without a close. The placement is stored in twips with its state, and
 * loading applies the geometry before the state.
 */
#include "app/mdi_view.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/shell/window_placement.h"

namespace mv {

MdiView::MdiView(std::string type_name, ViewManager* manager, QMdiArea* area)
    : type_name_(std::move(type_name)), manager_(manager) {
  // The attribute is set on both levels, so that closing the child window frees it and the view
  // inside; callers must not keep the view's pointer after SilentClose succeeds.
  setAttribute(Qt::WA_DeleteOnClose);
  sub_window_ = area->addSubWindow(this);
  sub_window_->setAttribute(Qt::WA_DeleteOnClose);
  sub_window_->hide();
}

MdiView::~MdiView() { Detach(); }

void MdiView::Detach() {
  // The flag makes the second arrival harmless: after an accepted close the destructor comes here
  // again, and the manager must hear of the view once.
  if (detached_) return;
  detached_ = true;
  manager_->Terminated(this);
}

void MdiView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A close that was refused leaves the view open and therefore still in the manager's list.
  if (event->isAccepted()) Detach();
}

void MdiView::SilentClose() { sub_window_->close(); }

std::string MdiView::Caption() const { return sub_window_->windowTitle().toStdString(); }

void MdiView::Show() { sub_window_->show(); }

void MdiView::ShowAndActivate() {
  sub_window_->show();
  // show() alone leaves a minimized window minimized, so it is restored before being activated.
  if (sub_window_->isMinimized()) sub_window_->showNormal();
  sub_window_->mdiArea()->setActiveSubWindow(sub_window_);
}

bool MdiView::Visible() const { return !sub_window_->isHidden(); }

void MdiView::StoreWindowProperties(PropertyBag& bag, const std::string& section) const {
  const int state = sub_window_->isMaximized()   ? kWindowMaximized
                    : sub_window_->isMinimized() ? kWindowMinimized
                                                 : kWindowNormal;
  // This is the current geometry, so for a maximized or minimized window it is the size in that
  // state.
  const QRect geometry = sub_window_->geometry();
  (void)bag.WriteProperty("Section", Variant(section.c_str()));
  (void)bag.WriteProperty("WindowState", Variant(int32_t{state}));
  (void)bag.WriteProperty("Left", Variant(int32_t{geometry.x() * kTwipsPerPixel}));
  (void)bag.WriteProperty("Top", Variant(int32_t{geometry.y() * kTwipsPerPixel}));
  (void)bag.WriteProperty("Width", Variant(int32_t{geometry.width() * kTwipsPerPixel}));
  (void)bag.WriteProperty("Height", Variant(int32_t{geometry.height() * kTwipsPerPixel}));
}

void MdiView::LoadWindowProperties(const PropertyBag& bag) {
  const QRect geometry = sub_window_->geometry();
  auto read = [&](const char* key, int fallback) {
    // A missing key falls back to the window's present value, converted to twips so that the
    // division below returns it unchanged.
    const Variant value = bag.ReadProperty(key, Variant(int32_t{fallback * kTwipsPerPixel}));
    return value.I4() / kTwipsPerPixel;
  };
  // Width and height are held to at least 1 pixel, since a stored zero, a negative value or less
  // than one pixel's worth of twips would give an empty window.
  sub_window_->setGeometry(read("Left", geometry.x()), read("Top", geometry.y()),
                           std::max(1, read("Width", geometry.width())),
                           std::max(1, read("Height", geometry.height())));
  const int state = bag.ReadProperty("WindowState", Variant(int32_t{kWindowNormal})).I4();
  // Both calls also show a hidden window. For any other stored state nothing happens, so a window
  // already maximized or minimized is not restored to normal here.
  if (state == kWindowMaximized) sub_window_->showMaximized();
  if (state == kWindowMinimized) sub_window_->showMinimized();
}

}  // namespace mv
