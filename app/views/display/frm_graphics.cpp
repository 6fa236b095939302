/*
 * Builds the graph window: a toolbar made from the GraphicsToolButtons table, the graphics control
 * below it, and the GraphicsView that joins them. A click leaves as a key through
 * GraphicsView::ToolbarClick; pressed and enabled states come back through SetPressed and
 * SetEnabled, which find the action in the map filled while the toolbar was built. A timer repeats
 * that way back, so the buttons also follow changes that did not start from a command.
 */
#include "app/views/display/frm_graphics.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/document/document_context.h"
#include "common/qt/localize_widgets.h"

namespace mv {
namespace {

constexpr int kSyncIntervalMs = 1000;

// The short caption of each button (the tool tip says the rest).
const char* ButtonCaption(std::string_view key) {
  static constexpr std::pair<std::string_view, const char*> kCaptions[] = {
      {"Settings", "Settings"}, {"Channels", "Channels"}, {"Print", "Print"},
      {"Clear", "Clear"},       {"ZoomOutX", "X-"},      {"ZoomInX", "X+"},
      {"ZoomOutY", "Y-"},       {"ZoomInY", "Y+"},       {"ZoomBack", "Back"},
      {"AutoScaleX", "X auto"}, {"AutoScaleLY", "L auto"}, {"AutoScaleRY", "R auto"},
      {"MovingX", "Moving"},    {"DateTime", "Date"},    {"Title", "Title"},
      {"Legend", "Legend"},     {"Grid", "Grid"}};
  for (const auto& [name, caption] : kCaptions) {
    if (name == key) return caption;
  }
  return "";
}

// A tool tip as the string table has it, without "&" and a trailing "...".
QString ToolTip(int id, std::string_view key) {
  // A missing string falls back to the key, so the button still has a tip. A text such as
  // "&Print..." comes out as "Print".
  std::string text = DocumentText(id);
  if (text.empty()) text = std::string(key);
  std::erase(text, '&');
  if (text.size() >= 3 && text.ends_with("...")) text.resize(text.size() - 3);
  return QString::fromStdString(text);
}

// Keys listed here get checkable actions; Qt shows no pressed state on the others.
bool HasPressedState(std::string_view key) {
  for (std::string_view pressed : {"AutoScaleX", "AutoScaleLY", "AutoScaleRY", "MovingX",
                                   "DateTime", "Title", "Legend", "Grid"}) {
    if (key == pressed) return true;
  }
  return false;
}

}  // namespace

FrmGraphics::FrmGraphics(ViewManager* manager, QMdiArea* area,
                         std::unique_ptr<DisplayViewHost> host,
                         DisplayServerFactory connect_server)
    : DisplayMdiWindow(manager, area),
      control_(new VXGraphics(std::move(connect_server), this)),
      toolbar_(new QToolBar(this)) {
  setObjectName("frmGraphics");
  toolbar_->setObjectName("tbGraphics");
  for (const GraphicsToolButton& entry : GraphicsToolButtons()) {
    const std::string key = entry.key;
    // An empty key marks a gap. Separators stay out of the map, so no key finds them.
    if (key.empty()) {
      toolbar_->addSeparator();
      continue;
    }
    QAction* action = toolbar_->addAction(QObject::tr(ButtonCaption(key)));
    action->setObjectName(QString::fromStdString("tb" + key));
    action->setToolTip(ToolTip(entry.tip_id, key));
    action->setCheckable(HasPressedState(key));
    buttons_[key] = action;
    // Qt emits triggered for a user's click but not for setChecked, so SetPressed cannot start a
    // command again. The key is captured by value because it ends with this turn of the loop.
    connect(action, &QAction::triggered, this, [this, key] { view_->ToolbarClick(key); });
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(control_, 1);
  host_ = std::move(host);
  // A new group is named in the program's language; a stored one keeps its name.
  control_->SetName(QObject::tr("Graph").toStdString());
  // The window passes itself twice, as the window and as the toolbar. The host goes in as a plain
  // pointer, so host_ must be filled before this line.
  view_ = std::make_unique<GraphicsView>(control_, this, this, host_.get());
  sub_window()->resize(560, 380);
  SetFormIcon(sub_window(), "AAA");
  sync_timer_.setInterval(kSyncIntervalMs);
  connect(&sync_timer_, &QTimer::timeout, this, [this] { view_->SyncGraphicsToolbar(); });
  sync_timer_.start();
}

// Members are destroyed before Qt deletes the child widgets, and view_ before host_. The view's
// destructor can therefore still reach the control to unhook its events.
FrmGraphics::~FrmGraphics() {
  Detach();
  sync_timer_.stop();
}

QAction* FrmGraphics::button(const std::string& key) const {
  const auto it = buttons_.find(key);
  return it == buttons_.end() ? nullptr : it->second;
}

// A key without a button is ignored, as in SetEnabled.
void FrmGraphics::SetPressed(const std::string& key, bool pressed) {
  if (QAction* action = button(key)) action->setChecked(pressed);
}

void FrmGraphics::SetEnabled(const std::string& key, bool enabled) {
  if (QAction* action = button(key)) action->setEnabled(enabled);
}

}  // namespace mv
