#ifndef MV_TRIPS_CONTROL_WIDGETS_TRIPS_WIDGET_H_
#define MV_TRIPS_CONTROL_WIDGETS_TRIPS_WIDGET_H_

#include <memory>
#include <string>

#include <QWidget>

#include "platform/rpc/rpc_client.h"
#include "trips_control/trips_layout.h"
#include "trips_control/vx_trips.h"
#include "trips_control/vx_trips_dispatch.h"

class QAction;
class QMimeData;
class QMenu;
class QScrollBar;
class QTimer;

namespace mv {

class TripsSurface;

// The trips control as a widget a host embeds: a frame that clips the
// drawing surface, two scroll bars, the 200 ms redraw timer, the pop-up
// menu, and drops of channel lists. The logic is the VX_Trips it owns; this
// widget is its view. UI thread only.
class TripsWidget final : public QWidget, public VxTripsView {
  Q_OBJECT

 public:
  // Creates the control on `server` (see VX_Trips::Create) inside `parent`.
  // The caller owns the widget and destroys it before `parent`.
  [[nodiscard]] static HRESULT Create(std::unique_ptr<TripsServer> server,
                                      VxTripsEnvironment environment, QWidget* parent,
                                      std::unique_ptr<TripsWidget>* out);
  // The window of a control the control registry created (Limtrak.VX_Trips).
  TripsWidget(std::shared_ptr<VxTripsDispatch> object, QWidget* parent);
  ~TripsWidget() override;

  VX_Trips& control() { return *control_; }
  // The control's late-bound face, which the property frame edits.
  const std::shared_ptr<VxTripsDispatch>& object() const { return object_; }

  // VxTripsView.
  void Redraw() override;
  void PrintStatus(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override;
  void PrintHistory(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override;
  void ShowChannelSelection() override;
  void ShowProperties() override;
  void FontChanged() override;

  // For hosts and tests: what the surface shows now, the pop-up menu (its
  // check marks set as before showing it) and the surface.
  const TripsDrawing& drawing() const;
  QMenu* PreparedPopupMenu();
  QWidget* surface() const;
  QWidget* frame() const { return frame_; }
  QScrollBar* horizontalBar() const { return hscroll_; }
  QScrollBar* verticalBar() const { return vscroll_; }
  // What a drop on the surface or the frame does: adds the channels of
  // channel-list drag data in their order; false (nothing done) for data
  // without that format.
  [[nodiscard]] bool DropChannels(const QMimeData& data);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the control's page of the suite's documentation.
  void ShowHelp();
  void CreateMenu();
  // Puts the texts of the control's language in the pop-up menu.
  void LocalizeControl();
  void ApplyLayout();
  void ShowPopup(const QPoint& global);
  TextMetrics Metrics() const;
  void Draw(TripsDrawing drawing);

  std::shared_ptr<VxTripsDispatch> object_;
  VX_Trips* control_ = nullptr;
  QWidget* frame_ = nullptr;
  TripsSurface* surface_ = nullptr;
  QScrollBar* hscroll_ = nullptr;
  QScrollBar* vscroll_ = nullptr;
  QTimer* timer_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* settings_ = nullptr;
  QAction* channels_ = nullptr;
  QAction* history_ = nullptr;
  QAction* hide_ = nullptr;
  QAction* logfile_ = nullptr;
  ColumnWidths widths_{};
  bool resizing_ = false;
};

// Runs server events on the Qt UI thread: each task is posted to the
// application object.
EventExecutor QtUiExecutor();

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_WIDGETS_TRIPS_WIDGET_H_
