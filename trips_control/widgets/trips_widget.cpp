/*
 * Shows a VX_Trips control as a scrollable Qt widget and turns user input into calls on that
 * control. A timer calls the control's UpdateView, and drawing comes back through the view
 * interface: Redraw lays out the status or the history, hands the result to the surface for
 * painting, and clears the control's changed flag once size and column widths have settled. The
 * surface is a child of the frame, which clips it, and scrolling moves the surface to negative
 * positions. Menu actions and drops change the control, not the drawing, so the picture follows
 * from the control's state.
 */
#include "trips_control/widgets/trips_widget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QShortcut>
#include <QUrl>
#include <unistd.h>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "common/drag_data.h"
#include "common/localize.h"
#include "resources/strings/limtrak_strings.h"
#include "trips_control/scroll_layout.h"
#include "controls/core/qt/property_frame.h"
#include "trips_control/help_file.h"
#include "trips_control/widgets/property_pages.h"
#include "trips_control/widgets/select_channels_dialog.h"

namespace mv {

// The drawing surface: keeps the last drawing and paints it.
class TripsSurface final : public QWidget {
 public:
  // The white background is filled by Qt before paintEvent, which therefore draws nothing but
  // text.
  explicit TripsSurface(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  void SetDrawing(TripsDrawing drawing) {
    drawing_ = std::move(drawing);
    // update() only schedules a repaint, so the drawing is stored here and painted later from the
    // event loop.
    update();
  }
  const TripsDrawing& drawing() const { return drawing_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (const TextRun& run : drawing_.runs) {
      painter.setPen(run.colour == TripsColour::kRed    ? QColor(255, 0, 0)
                     : run.colour == TripsColour::kGrey ? grey
                                                        : QColor(Qt::black));
      // A run's y is the top of its text, while drawText wants the baseline. With an ascent of 11,
      // a run at y 20 is drawn at 31.
      painter.drawText(run.x, run.y + metrics.ascent(), QString::fromStdString(run.text));
    }
  }

 private:
  TripsDrawing drawing_;
};

namespace {

QFont ToQFont(const UiFont& ui) {
  QFont font(QString::fromStdString(ui.name));
  // Qt accepts only point sizes above zero, so a font without a usable size gets 8.25.
  font.setPointSizeF(ui.size > 0 ? ui.size : 8.25);
  font.setBold(ui.bold);
  font.setItalic(ui.italic);
  font.setUnderline(ui.underline);
  font.setStrikeOut(ui.strikeout);
  return font;
}

}  // namespace

EventExecutor QtUiExecutor() {
  return [](std::function<void()> task) {
    // The queued connection posts the task even when the caller is already on the UI thread, so it
    // never runs inside the caller's own stack frame.
    QMetaObject::invokeMethod(qApp, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
  };
}

HRESULT TripsWidget::Create(std::unique_ptr<TripsServer> server, VxTripsEnvironment environment,
                            QWidget* parent, std::unique_ptr<TripsWidget>* out) {
  std::unique_ptr<VX_Trips> control;
  // On failure *out is left as it was; the widget is built only around a control that exists.
  if (const HRESULT hr = VX_Trips::Create(std::move(server), std::move(environment), &control);
      FAILED(hr)) {
    return hr;
  }
  out->reset(new TripsWidget(std::make_shared<VxTripsDispatch>(std::move(control)), parent));
  return S_OK;
}

// control_ points into the object that object_ keeps alive, so it stays valid as long as the
// widget does. The surface, menu and font are set up before SetView, because from that call on the
// control can call back into this widget. The first FontChanged is therefore called directly.
TripsWidget::TripsWidget(std::shared_ptr<VxTripsDispatch> object, QWidget* parent)
    : QWidget(parent), object_(std::move(object)), control_(&object_->control()) {
  RegisterTripsPropertyPages();
  resize(480, 240);
  frame_ = new QWidget(this);
  surface_ = new TripsSurface(frame_);
  hscroll_ = new QScrollBar(Qt::Horizontal, this);
  vscroll_ = new QScrollBar(Qt::Vertical, this);
  frame_->setGeometry(0, 0, width(), height());
  surface_->setGeometry(0, 0, width(), height());
  // The surface can be smaller than the frame, so both are watched; clicks and drops beside the
  // drawing then work like those on it.
  for (QWidget* target : {frame_, static_cast<QWidget*>(surface_)}) {
    target->installEventFilter(this);
    target->setAcceptDrops(true);
  }
  surface_->setFocusPolicy(Qt::ClickFocus);
  // A bar value of 30 puts the surface at x = -30, which brings its pixel column 30 to the frame's
  // left edge. Focus moves to the surface only when the user scrolls, not when ApplyLayout resets
  // the bars.
  connect(hscroll_, &QScrollBar::valueChanged, this, [this](int v) {
    surface_->move(-v, surface_->y());
    if (!resizing_) surface_->setFocus();
  });
  connect(vscroll_, &QScrollBar::valueChanged, this, [this](int v) {
    surface_->move(surface_->x(), -v);
    if (!resizing_) surface_->setFocus();
  });
  CreateMenu();
  LocalizeControl();
  FontChanged();
  // Starting values for the first status layout, which receives widths_ by pointer and may change
  // them; Redraw watches for that change.
  widths_.fill(surface_->width());
  control_->SetView(this);

  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, &TripsWidget::ShowHelp);

  timer_ = new QTimer(this);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, [this] { control_->UpdateView(); });
  timer_->start();
  ApplyLayout();
}

// object_ is shared, so the control may outlive this widget and must not keep a pointer to it.
TripsWidget::~TripsWidget() { control_->SetView(nullptr); }

// The number before each "=" is the id of the caption's text, which LocalizeControl looks up. The
// handlers of the checkable actions toggle the control's own state and ignore the check mark,
// which PreparedPopupMenu sets again before the menu is shown.
void TripsWidget::CreateMenu() {
  menu_ = new QMenu(this);
  menu_->setTitle("1122 = Trips");
  settings_ = menu_->addAction("1123 = Settings...");
  channels_ = menu_->addAction("1124 = Select Channels...");
  history_ = menu_->addAction("1125 = Show as History");
  hide_ = menu_->addAction("1126 = Hide Channels without Trips");
  logfile_ = menu_->addAction("1127 = Generate Logfile");
  for (QAction* a : {history_, hide_, logfile_}) a->setCheckable(true);
  menu_->setDefaultAction(settings_);
  connect(settings_, &QAction::triggered, this, [this] { control_->ShowProperties(); });
  connect(channels_, &QAction::triggered, this, [this] { control_->ShowChannelSelection(); });
  connect(history_, &QAction::triggered, this, [this] {
    // UpdateView follows at once so that the switch shows without waiting for the next timer tick.
    control_->SetShowAsHistory(!control_->ShowAsHistory());
    control_->UpdateView();
  });
  connect(hide_, &QAction::triggered, this, [this] {
    control_->SetHideTripless(!control_->HideTripless());
    control_->UpdateView();
  });
  connect(logfile_, &QAction::triggered, this,
          [this] { control_->SetLogActive(!control_->LogActive()); });
}

void TripsWidget::LocalizeControl() {
  // The pop-up menu is a window of its own, so its captions go through the
  // localisation rules here; an id the table lacks keeps its text.
  UiElement window;
  window.kind = UiKind::kWindow;
  const QList<QAction*> actions = menu_->actions();
  UiElement title;
  title.kind = UiKind::kMenuItem;
  title.caption = menu_->title().toStdString();
  window.children.push_back(title);
  for (QAction* action : actions) {
    UiElement item;
    item.kind = UiKind::kMenuItem;
    item.caption = action->text().toStdString();
    window.children.push_back(item);
  }
  LocalizeForm(window, LimtrakStringTable(), control_->LanguageOffset());
  // The title went in first, so child 0 is the title and action i is child i + 1: the first
  // action, Settings, reads its text from child 1. Keep this order in step with the loop above.
  menu_->setTitle(QString::fromStdString(*window.children[0].caption));
  for (qsizetype i = 0; i < actions.size(); ++i) {
    actions[i]->setText(QString::fromStdString(*window.children[static_cast<size_t>(i) + 1].caption));
  }
}

QMenu* TripsWidget::PreparedPopupMenu() {
  // setChecked does not emit triggered, so setting the marks here does not run the handlers that
  // would toggle the control.
  logfile_->setChecked(control_->LogActive());
  hide_->setChecked(control_->HideTripless());
  history_->setChecked(control_->ShowAsHistory());
  return menu_;
}

void TripsWidget::ShowPopup(const QPoint& global) { PreparedPopupMenu()->popup(global); }

const TripsDrawing& TripsWidget::drawing() const { return surface_->drawing(); }

QWidget* TripsWidget::surface() const { return surface_; }

TextMetrics TripsWidget::Metrics() const {
  const QFontMetrics metrics(surface_->font());
  // The lambda holds its own copy of the font metrics, so the result stays usable after this call
  // but does not follow a later font change. Text lengths are UTF-8 bytes, hence the conversion
  // before measuring.
  return {[metrics](std::string_view text) {
            return static_cast<int32_t>(
                metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))));
          },
          static_cast<int32_t>(metrics.height())};
}

void TripsWidget::PrintStatus(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  // The layout both uses widths_ to place the columns and may update them from the texts. The size
  // is read out before the drawing is moved away.
  TripsDrawing d = LayoutStatus(*control_, &widths_, Metrics(), *left, *top);
  *width = d.width;
  *height = d.height;
  surface_->SetDrawing(std::move(d));
}

void TripsWidget::PrintHistory(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  // Unlike in PrintStatus, *width and *height are also inputs here: they carry the size available
  // to the history and return the size it needs.
  TripsDrawing d = LayoutHistory(*control_, Metrics(), *left, *top, *width, *height);
  *width = d.width;
  *height = d.height;
  surface_->SetDrawing(std::move(d));
}

void TripsWidget::Redraw() {
  int32_t left = 0;
  int32_t top = 0;
  int32_t w = surface_->width();
  int32_t h = surface_->height();
  // Copied before printing, since PrintStatus can alter widths_. If a column was placed at 480 and
  // the layout leaves 90, say, the two differ and another pass is needed. The history does not use
  // widths_, so it skips this test.
  const ColumnWidths placed = widths_;
  if (control_->ShowAsHistory()) {
    PrintHistory(&left, &top, &w, &h);
  } else {
    PrintStatus(&left, &top, &w, &h);
  }
  if (SurfaceMustResize(surface_->width(), surface_->height(), w, h)) {
    surface_->setGeometry(0, 0, w, h);
    ApplyLayout();  // the changed flag stays: the next tick draws at the new size
  } else if (control_->ShowAsHistory() || placed == widths_) {
    control_->ClearChanged();
  }
  // Otherwise the columns were placed by widths that no longer fit their
  // texts: the flag stays, so the next tick draws them in place.
}

void TripsWidget::ShowChannelSelection() {
  SelectChannelsDialog dialog(control_, this);
  // exec() runs its own event loop, so the timer goes on updating the view behind the dialog. The
  // refresh afterwards happens for OK and Cancel alike.
  dialog.exec();
  control_->RefreshContents();
}

void TripsWidget::ShowProperties() {
  // The frame gets the shared dispatch object rather than control_, and so edits the control
  // through its late-bound face.
  PropertyFrame frame(this, QString::fromStdString(control_->Name()), {object_},
                      control_->LanguageId());
  frame.move(0, 0);
  frame.exec();
  control_->RefreshContents();
}

void TripsWidget::ShowHelp() {
  // The chooser is handed a test for readable files, so the choice of page can depend on what is
  // installed.
  const std::string page = ChooseHelpFile(SuiteDocDir(), control_->LanguageId(),
                                          [](const std::string& path) {
                                            return ::access(path.c_str(), R_OK) == 0;
                                          });
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
}

void TripsWidget::FontChanged() {
  const QFont font = ToQFont(control_->Font());
  surface_->setFont(font);
  // The surface's new font changes the text metrics, so the old drawing no longer fits; marking
  // the control changed has it laid out again.
  control_->MarkChanged();
}

void TripsWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyLayout();
}

// Fits frame and scroll bars to the widget and scrolls back to the origin. It runs after a resize
// of the widget and after Redraw has resized the surface. When the area is too small for a layout,
// the frame keeps the full area and the bars and the surface stay where they were.
void TripsWidget::ApplyLayout() {
  resizing_ = true;
  frame_->setGeometry(0, 0, width(), height());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const ScrollLayout layout =
      ComputeScrollLayout(width(), height(), bar, bar, surface_->width(), surface_->height());
  if (!layout.too_small) {
    // Needed besides setValue(0) below: a bar already at 0 emits no valueChanged, so the surface
    // would not be moved.
    surface_->move(0, 0);
    auto place = [](QScrollBar* sb, const ScrollBarLayout& l) {
      sb->setGeometry(l.rect.x, l.rect.y, l.rect.width, l.rect.height);
      // Shrinking the range can clamp the value and emit valueChanged, which moves the surface;
      // setValue(0) afterwards brings it back. resizing_ keeps these signals from taking the
      // focus.
      sb->setRange(0, l.maximum);
      sb->setPageStep(l.large_change);
      sb->setSingleStep(l.small_change);
      sb->setValue(0);
      sb->setVisible(l.visible);
    };
    place(hscroll_, layout.horizontal);
    place(vscroll_, layout.vertical);
    frame_->setGeometry(layout.frame.x, layout.frame.y, layout.frame.width, layout.frame.height);
  }
  resizing_ = false;
}

bool TripsWidget::DropChannels(const QMimeData& data) {
  if (!data.hasFormat(kChannelDragFormat)) return false;
  const QByteArray bytes = data.data(kChannelDragFormat);
  const auto ids = DecodeChannelDrop(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size())));
  // The result is dropped on purpose, so an id the control refuses does not keep the later ones
  // from being added. An empty list still counts as handled.
  for (int32_t id : ids) (void)control_->AddChannel(id);
  return true;
}

bool TripsWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_ && watched != surface_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Other buttons leave the switch and get the default handling; only a right-button release
      // opens the menu.
      if (mouse->button() != Qt::RightButton) break;
      ShowPopup(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Moves are
      // answered like the entry, which keeps the drop cursor the same across the surface and the
      // frame.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasFormat(kChannelDragFormat)) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Data in another format leaves the drop unaccepted, yet the event is still consumed here.
      if (DropChannels(*drop->mimeData())) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
      }
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mv
