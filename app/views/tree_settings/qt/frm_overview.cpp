/*
 * Connects the toolkit-neutral logic of the device view to a Qt tree inside an MDI child window.
 * OverviewTree translates mouse and key events into calls on DeviceTreeView, which drives the tree
 * through the window methods of FrmOverview. Nodes are known by string keys, stored in each item
 * and mapped back to items by items_, which SetNodes rebuilds. While filling_ is set, text changes
 * made by the code are not taken for user edits. Detach reports the end of the view once, whether
 * the window is closed or destroyed.
 */
#include "app/views/tree_settings/qt/frm_overview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/document/document_context.h"
#include "app/shell/window_placement.h"
#include "common/qt/sub_window_place.h"

namespace mv {
namespace {

constexpr int32_t kCaptionTextId = 1100;

// The fraction of a pixel is cut off, not rounded.
int Pixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel); }

QIcon Circle(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(color.darker(150));
  painter.setBrush(color);
  // The circle runs from 2.5 to 13.5 in both directions, which centres it in the 16-pixel image.
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return QIcon(pixmap);
}

QIcon Line() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
  painter.drawLine(2, 8, 13, 8);
  return QIcon(pixmap);
}

// The image list: "GOOD", "POKER", "BAD", "LINE".
QIcon ImageOf(const std::string& key) {
  // Built on the first call rather than at program start, because pixmaps need the Qt application
  // object to exist. An unknown key gives an empty icon.
  static const std::map<std::string, QIcon> images = {
      {kImageGood, Circle(QColor(0, 170, 0))},
      {kImagePoker, Circle(QColor(230, 200, 0))},
      {kImageBad, Circle(QColor(210, 0, 0))},
      {kImageLine, Line()},
  };
  auto it = images.find(key);
  return it == images.end() ? QIcon() : it->second;
}

int ButtonsOf(Qt::MouseButtons buttons) {
  // Other buttons are left out, so the middle button alone gives 0.
  int result = 0;
  if (buttons & Qt::LeftButton) result |= kTreeLeftButton;
  if (buttons & Qt::RightButton) result |= kTreeRightButton;
  return result;
}

}  // namespace

// ---------------------------------------------------------------- the tree

OverviewTree::OverviewTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  // No click or key opens an editor by itself; label editing begins through StartLabelEdit.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
}

std::optional<std::string> OverviewTree::KeyAt(const QPoint& point) const {
  const QTreeWidgetItem* item = itemAt(point);
  if (item == nullptr) return std::nullopt;
  return item->data(0, Qt::UserRole).toString().toStdString();
}

void OverviewTree::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so the clicked item is already current when the view is told.
  // press_ is kept as the origin for the drag distance.
  QTreeWidget::mousePressEvent(event);
  press_ = event->position().toPoint();
  if (view_ != nullptr) view_->MousePress(ButtonsOf(event->buttons()), KeyAt(press_));
}

void OverviewTree::mouseMoveEvent(QMouseEvent* event) {
  // A drag begins once the pointer is far enough from press_, measured as horizontal plus vertical
  // distance: 3 right and 4 down count as 7. From then on the base class no longer sees the moves,
  // so it does not change the selection during the drag.
  const int buttons = ButtonsOf(event->buttons());
  if (buttons != 0 && view_ != nullptr &&
      (event->position().toPoint() - press_).manhattanLength() >=
          QApplication::startDragDistance()) {
    view_->MouseMove(buttons);
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void OverviewTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  // Reported when the last held button goes up. buttons() no longer contains that button at this
  // point, so the one passed on comes from button().
  if (view_ != nullptr && event->buttons() == Qt::NoButton)
    view_->MouseRelease(ButtonsOf(event->button()));
}

void OverviewTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (view_ != nullptr) view_->DoubleClick();
}

void OverviewTree::keyReleaseEvent(QKeyEvent* event) {
  QTreeWidget::keyReleaseEvent(event);
  if (view_ == nullptr) return;
  const int shift = (event->modifiers() & Qt::ShiftModifier) ? 1 : 0;
  if (event->key() == Qt::Key_F2) view_->KeyUp(kTreeKeyF2, shift);
  if (event->key() == Qt::Key_Delete) view_->KeyUp(kTreeKeyDelete, shift);
}

// ---------------------------------------------------------------- the window

FrmOverview::FrmOverview(ViewManager* manager, QMdiArea* area,
                         std::unique_ptr<DeviceTreeDocument> document,
                         std::unique_ptr<DeviceTreeHost> host)
    : manager_(manager), document_(std::move(document)), host_(std::move(host)) {
  setAttribute(Qt::WA_DeleteOnClose);
  tree_ = new OverviewTree(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  // addSubWindow puts this widget inside a new frame that becomes its parent; closing the frame
  // deletes both.
  sub_window_ = area->addSubWindow(this);
  sub_window_->setAttribute(Qt::WA_DeleteOnClose);
  sub_window_->hide();
  std::string caption = DocumentText(kCaptionTextId);
  sub_window_->setWindowTitle(QString::fromStdString(caption.empty() ? "Device View" : caption));
  sub_window_->setGeometry(Pixels(80), Pixels(80), Pixels(3150), Pixels(2550));

  // Made after the tree and the frame, which the window methods the view calls depend on. The view
  // gets plain pointers to the document and host; this window owns them.
  view_ = std::make_unique<DeviceTreeView>(document_.get(), this, host_.get());
  tree_->SetView(view_.get());
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    // setText raises itemChanged as well, so both SetNodes and the write-back below set filling_
    // to keep from ending up here again.
    if (filling_) return;
    std::string text = item->text(0).toStdString();
    // The view may change the text through the pointer; whatever it leaves there is put back into
    // the item.
    view_->AfterLabelEdit(&text);
    filling_ = true;
    item->setText(0, QString::fromStdString(text));
    filling_ = false;
  });
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // Qt sends a null sub-window when none is active. Comparing with active_ makes Activated run
    // on the change only, not on each signal that names this window again.
    const bool now = sub == sub_window_;
    if (now && !active_) view_->Activated();
    // The main window has just shown the menus of the view activated
    // instead (this runs after it): only with none active are the tree's
    // menus put away here, so that no menu of the new view goes with them.
    if (!now && active_ && sub == nullptr) view_->FocusLost();
    active_ = now;
  });
  // Loading comes last, when the tree, the view and the signal connections are in place.
  view_->Load();
}

FrmOverview::~FrmOverview() {
  // Covers a window destroyed without an accepted close; after a close this does nothing. The
  // tree, a child widget, is deleted later than the member view_, so its pointer is cleared to
  // keep late events from reaching a destroyed view.
  Detach();
  tree_->SetView(nullptr);
}

void FrmOverview::Detach() {
  // Both closeEvent and the destructor come through here, and the manager and the view must each
  // hear of the end once. view_ must still exist.
  if (detached_) return;
  detached_ = true;
  manager_->Terminated(view_.get());
  view_->Terminated();
}

void FrmOverview::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A refused close leaves the window open, so it must stay registered with the manager.
  if (event->isAccepted()) Detach();
}

void FrmOverview::SetNodes(const std::vector<TreeNode>& nodes) {
  filling_ = true;
  // clear() deletes the items, so the pointers in items_ have to go with them.
  tree_->clear();
  items_.clear();
  for (const TreeNode& node : nodes) {
    QTreeWidgetItem* item = nullptr;
    if (node.parent_key.empty()) {
      item = new QTreeWidgetItem(tree_);
    } else {
      // Parents must come before their children in the list. A node whose parent has not been
      // added yet is skipped, and so are the nodes below it.
      QTreeWidgetItem* parent = ItemOf(node.parent_key);
      if (parent == nullptr) continue;
      item = new QTreeWidgetItem(parent);
    }
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, Qt::UserRole, QString::fromStdString(node.key));
    item->setIcon(0, ImageOf(node.image));
    // Without this flag editItem in StartLabelEdit would open no editor.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    items_[node.key] = item;
  }
  if (QTreeWidgetItem* root = ItemOf(kRootKey)) root->setExpanded(true);
  filling_ = false;
}

QTreeWidgetItem* FrmOverview::ItemOf(const std::string& key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second;
}

std::optional<std::string> FrmOverview::SelectedKey() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  // Qt can keep an item current after it has been deselected; such an item does not count as
  // selected.
  if (item == nullptr || !item->isSelected()) return std::nullopt;
  return item->data(0, Qt::UserRole).toString().toStdString();
}

bool FrmOverview::SelectKey(const std::string& key) {
  QTreeWidgetItem* item = ItemOf(key);
  if (item == nullptr) return false;
  // Opens the ancestors so that the item is not left inside a collapsed branch.
  for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
    up->setExpanded(true);
  tree_->setCurrentItem(item);
  item->setSelected(true);
  item->setExpanded(true);
  return true;
}

std::vector<std::string> FrmOverview::ChildKeys(const std::string& key) const {
  std::vector<std::string> keys;
  // Gives direct children only, in tree order; an unknown key gives an empty list.
  if (const QTreeWidgetItem* item = ItemOf(key)) {
    for (int i = 0; i < item->childCount(); ++i)
      keys.push_back(item->child(i)->data(0, Qt::UserRole).toString().toStdString());
  }
  return keys;
}

void FrmOverview::SetNodeImage(const std::string& key, const std::string& image) {
  if (QTreeWidgetItem* item = ItemOf(key)) item->setIcon(0, ImageOf(image));
}

void FrmOverview::StartLabelEdit() {
  if (QTreeWidgetItem* item = tree_->currentItem()) tree_->editItem(item, 0);
}

void FrmOverview::RunDrag(const DragData& data) {
  // QByteArray copies the bytes and the drag takes over the mime object, so data need not outlive
  // the call. exec runs its own event loop and returns when the drag has been dropped or
  // cancelled.
  auto* mime = new QMimeData;
  mime->setData(QString::fromStdString(data.format),
                QByteArray(reinterpret_cast<const char*>(data.bytes.data()),
                           static_cast<qsizetype>(data.bytes.size())));
  auto* drag = new QDrag(tree_);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

void FrmOverview::TakeFocus() {
  tree_->setFocus();
  if (QMdiArea* area = sub_window_->mdiArea()) area->setActiveSubWindow(sub_window_);
}

std::string FrmOverview::Title() const { return sub_window_->windowTitle().toStdString(); }

int FrmOverview::WindowState() const {
  if (sub_window_->isMaximized()) return kTreeWindowMaximized;
  if (sub_window_->isMinimized()) return kTreeWindowMinimized;
  return kTreeWindowNormal;
}

void FrmOverview::SetWindowState(int state) {
  // A state that is none of the three changes nothing.
  if (state == kTreeWindowMaximized) sub_window_->showMaximized();
  if (state == kTreeWindowMinimized) sub_window_->showMinimized();
  if (state == kTreeWindowNormal) sub_window_->showNormal();
}

TreeWindowPlace FrmOverview::Place() const {
  // The geometry is relative to the MDI area, and Move takes the same units and origin.
  const QRect place = sub_window_->geometry();
  return {double(place.x() * kTwipsPerPixel), double(place.y() * kTwipsPerPixel),
          double(place.width() * kTwipsPerPixel), double(place.height() * kTwipsPerPixel)};
}

void FrmOverview::Move(const TreeWindowPlace& place) {
  PlaceSubWindow(sub_window_, QRect(Pixels(place.left), Pixels(place.top), Pixels(place.width),
                                    Pixels(place.height)));
}

void FrmOverview::Show() { sub_window_->show(); }

// isHidden reflects the window's own state; isVisible would also be false while the main window is
// hidden.
bool FrmOverview::Visible() const { return !sub_window_->isHidden(); }

void FrmOverview::ShowAndActivate() {
  sub_window_->show();
  if (sub_window_->isMinimized()) sub_window_->showNormal();
  if (QMdiArea* area = sub_window_->mdiArea()) area->setActiveSubWindow(sub_window_);
}

// An accepted close passes through closeEvent and leads to deletion of the window, so it must not
// be used afterwards.
void FrmOverview::Close() { sub_window_->close(); }

DocumentView* DeviceTreeViewOf(QWidget* widget) {
  // Expects the inner widget, not the MDI frame around it. The result belongs to the window and
  // ends with it.
  auto* window = dynamic_cast<FrmOverview*>(widget);
  return window != nullptr ? &window->view() : nullptr;
}

}  // namespace mv
