/*
 * Turns menu commands and toolbar clicks into calls on a GraphicsModel, and shows the model's
 * state on the buttons and menu items. Two tables map a menu member or a button key to a method; a
 * method that switches a setting changes the control and then runs SyncGraphicsToolbar. The
 * settings live in the control alone, so each sync reads them afresh. Events from the control go
 * the other way, to the window's title and the host. Autoscale is read and written for the axis
 * selected last, so SetAxisSelect has to come before each such access.
 */
#include "app/views/display/graphics_view.h"

#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/view_kinds.h"

namespace mv {
namespace {

// Rows stand in toolbar order, and an empty key makes a separator. Each named key also needs a row
// in kButtonReceivers, or its button does nothing. The X and Y zoom buttons share their tips: 1135
// for out, 1134 for in.
constexpr GraphicsToolButton kToolButtons[] = {
    {"Settings", 1131}, {"Channels", 1132},   {"Print", 1037},       {"", 0},
    {"Clear", 1136},    {"", 0},              {"ZoomOutX", 1135},    {"ZoomInX", 1134},
    {"ZoomOutY", 1135}, {"ZoomInY", 1134},    {"ZoomBack", 1133},    {"", 0},
    {"AutoScaleX", 1180}, {"AutoScaleLY", 1138}, {"AutoScaleRY", 1139}, {"MovingX", 1137},
    {"", 0},            {"DateTime", 1140},   {"Title", 1141},       {"Legend", 1142},
    {"Grid", 1143}};

}  // namespace

std::span<const GraphicsToolButton> GraphicsToolButtons() { return kToolButtons; }

GraphicsView::GraphicsView(GraphicsModel* control, DisplayWindow* window,
                           GraphicsToolbar* toolbar, DisplayViewHost* host)
    : control_(control), window_(window), toolbar_(toolbar), host_(host), frame_(window, host) {
  // The control keeps a plain pointer to this view from here on.
  control_->SetEvents(this);
}

// Unhooks the view so that the control, which the view does not own, cannot call a destroyed
// object. The control must outlive the view for this call.
GraphicsView::~GraphicsView() { control_->SetEvents(nullptr); }

// The first call loads and places the window; later calls find the frame loaded and leave its
// place alone.
void GraphicsView::Show() {
  if (!frame_.loaded()) Load();
  window_->Show();
}

void GraphicsView::Load() {
  window_->SetTitle(control_->Name());
  frame_.MarkLoaded();
  control_->SetStartupFlag(true);
  frame_.Place(GraphicsViewPlacement(host_->HasForm(kGraphicsView), host_->MainInnerSize()));
  SyncGraphicsToolbar();
}

void GraphicsView::RefreshContents() {
  // Before the first Show there is nothing to refresh.
  if (!frame_.loaded()) return;
  control_->RefreshDisplay();
  SyncGraphicsToolbar();
}

void GraphicsView::StoreProperties(PropertyBag& bag) {
  frame_.StoreRecord(bag, RecordSectionOf(TypeName()), *control_);
}

void GraphicsView::LoadProperties(const PropertyBag& bag) {
  frame_.LoadRecord(bag, *control_);
  // The stored record may have changed any setting the buttons show.
  SyncGraphicsToolbar();
}

void GraphicsView::SetUniqueName(const std::string& names) {
  control_->SetName(UniqueViewName(control_->Name(), names));
}

void GraphicsView::SetTimeRange(int64_t start, int64_t end, const std::string& name,
                                const std::vector<int32_t>& channel_ids) {
  // A graph that already has channels keeps them; the given ones fill only an empty graph. Adding
  // ends at the first refusal: if the fourth of five is refused, three remain and the fifth is not
  // tried. The time range is shown either way.
  if (control_->GraphChannelCount() == 0) {
    for (int32_t id : channel_ids) {
      if (!control_->AddGraphChannel(id)) break;
    }
  }
  control_->ShowTimeRange(start, end, name);
}

// The order matters, as AxisAutoscale answers for the axis selected just before it. A locked X
// axis disables both X buttons but leaves the Y ones alone. The right Y axis is still selected on
// return, so callers must not count on an earlier selection.
void GraphicsView::SyncGraphicsToolbar() {
  GraphicsModel& c = *control_;
  const bool locked = c.XAxisLocked();
  c.SetAxisSelect(kAxisX);
  toolbar_->SetPressed("AutoScaleX", c.AxisAutoscale());
  toolbar_->SetEnabled("AutoScaleX", !locked);
  toolbar_->SetPressed("MovingX", c.MovingXAxis());
  toolbar_->SetEnabled("MovingX", !locked);
  c.SetAxisSelect(kAxisLeftY);
  toolbar_->SetPressed("AutoScaleLY", c.AxisAutoscale());
  c.SetAxisSelect(kAxisRightY);
  toolbar_->SetPressed("AutoScaleRY", c.AxisAutoscale());
  toolbar_->SetPressed("Title", c.ShowTitle());
  toolbar_->SetPressed("DateTime", c.ShowDateTime());
  toolbar_->SetPressed("Legend", c.ShowLegend());
  toolbar_->SetPressed("Grid", c.ShowGrid());
}

// The axis is selected first because the last sync left another one selected. With autoscale off,
// the call turns it on and the sync then shows the button pressed.
void GraphicsView::ToggleAutoscale(int32_t axis) {
  control_->SetAxisSelect(axis);
  control_->SetAxisAutoscale(!control_->AxisAutoscale());
  SyncGraphicsToolbar();
}

// Refreshes the check marks from the control when the menu's own member arrives. Like the toolbar
// sync, it leaves the right Y axis selected.
void GraphicsView::GfxMenuOpens() {
  GraphicsModel& c = *control_;
  host_->SetMenuChecked("mnuGfxMovingX", c.MovingXAxis());
  c.SetAxisSelect(kAxisLeftY);
  host_->SetMenuChecked("mnuGfxLeftAutoscale", c.AxisAutoscale());
  c.SetAxisSelect(kAxisRightY);
  host_->SetMenuChecked("mnuGfxRightAutoscale", c.AxisAutoscale());
  host_->SetMenuChecked("mnuGfxShowDate", c.ShowDateTime());
  host_->SetMenuChecked("mnuGfxShowTitle", c.ShowTitle());
  host_->SetMenuChecked("mnuGfxShowLegend", c.ShowLegend());
  host_->SetMenuChecked("mnuGfxShowGrid", c.ShowGrid());
  host_->SetMenuChecked("mnuGfxShowLogValuesOnly", c.LogValuesOnly());
  // The control holds the opposite setting: when PointsOnly is true, this item is unchecked.
  host_->SetMenuChecked("mnuGfxConnectMeasurements", !c.PointsOnly());
  host_->SetMenuEnabled("mnuGfxExportVisible", !c.XAxisLocked());
}

// Runs one control method that takes no arguments, then updates the buttons in case it changed a
// state they show.
void GraphicsView::Synced(void (GraphicsModel::*method)()) {
  (control_->*method)();
  SyncGraphicsToolbar();
}

// Reads the current value and writes its opposite, so false becomes true. With no copy kept here,
// a setting changed elsewhere still flips from its real value.
void GraphicsView::Toggle(bool (GraphicsModel::*get)() const, void (GraphicsModel::*set)(bool)) {
  (control_->*set)(!(control_->*get)());
  SyncGraphicsToolbar();
}

void GraphicsView::MovingX() { Toggle(&GraphicsModel::MovingXAxis, &GraphicsModel::SetMovingXAxis); }
void GraphicsView::ConnectMeasurements() {
  Toggle(&GraphicsModel::PointsOnly, &GraphicsModel::SetPointsOnly);
}
void GraphicsView::ShowDate() {
  Toggle(&GraphicsModel::ShowDateTime, &GraphicsModel::SetShowDateTime);
}
void GraphicsView::ShowGrid() { Toggle(&GraphicsModel::ShowGrid, &GraphicsModel::SetShowGrid); }
void GraphicsView::ShowLegend() {
  Toggle(&GraphicsModel::ShowLegend, &GraphicsModel::SetShowLegend);
}
void GraphicsView::ShowTitle() { Toggle(&GraphicsModel::ShowTitle, &GraphicsModel::SetShowTitle); }
void GraphicsView::ShowLogValuesOnly() {
  Toggle(&GraphicsModel::LogValuesOnly, &GraphicsModel::SetLogValuesOnly);
}

namespace {

namespace mm = menu_member;
// HandleMenuCommand and AnsweredMembers both use this table, so one new row makes a command both
// answered and listed.
constexpr MenuReceiver<GraphicsView> kReceivers[] = {
    {mm::kGfx, &GraphicsView::GfxMenuOpens},
    {mm::kGfxClearGraph, &GraphicsView::ClearGraph},
    {mm::kGfxLeftAutoscale, &GraphicsView::LeftAutoscale},
    {mm::kGfxRightAutoscale, &GraphicsView::RightAutoscale},
    {mm::kGfxMovingX, &GraphicsView::MovingX},
    {mm::kGfxConnectMeasurements, &GraphicsView::ConnectMeasurements},
    {mm::kGfxShowDate, &GraphicsView::ShowDate},
    {mm::kGfxShowGrid, &GraphicsView::ShowGrid},
    {mm::kGfxShowLegend, &GraphicsView::ShowLegend},
    {mm::kGfxShowTitle, &GraphicsView::ShowTitle},
    {mm::kGfxShowLogValuesOnly, &GraphicsView::ShowLogValuesOnly},
    {mm::kGfxSelectChannels, &GraphicsView::SelectChannels},
    {mm::kGfxSettings, &GraphicsView::Settings},
    {mm::kGfxZoomBack, &GraphicsView::ZoomBack},
    {mm::kGfxZoomIn, &GraphicsView::ZoomIn},
    {mm::kGfxZoomOut, &GraphicsView::ZoomOut},
    {mm::kGfxExportVisible, &GraphicsView::ExportVisible},
    {mm::kFilePrint, &GraphicsView::Print},
    {mm::kEditCopy, &GraphicsView::Copy},
};

// The toolbar's buttons; a key without a row does nothing.
struct ToolbarReceiver {
  std::string_view key;
  void (GraphicsView::*click)();
};
// Buttons that match a menu command share its method, so both act alike. X autoscale and the zooms
// for a single axis have rows here but none in the menu table.
constexpr ToolbarReceiver kButtonReceivers[] = {
    {"Settings", &GraphicsView::Settings},
    {"Channels", &GraphicsView::SelectChannels},
    {"Print", &GraphicsView::Print},
    {"Clear", &GraphicsView::ClearGraph},
    {"ZoomOutX", &GraphicsView::ZoomOutX},
    {"ZoomInX", &GraphicsView::ZoomInX},
    {"ZoomOutY", &GraphicsView::ZoomOutY},
    {"ZoomInY", &GraphicsView::ZoomInY},
    {"ZoomBack", &GraphicsView::ZoomBack},
    {"AutoScaleX", &GraphicsView::AutoscaleX},
    {"AutoScaleLY", &GraphicsView::LeftAutoscale},
    {"AutoScaleRY", &GraphicsView::RightAutoscale},
    {"MovingX", &GraphicsView::MovingX},
    {"DateTime", &GraphicsView::ShowDate},
    {"Title", &GraphicsView::ShowTitle},
    {"Legend", &GraphicsView::ShowLegend},
    {"Grid", &GraphicsView::ShowGrid},
};

}  // namespace

bool GraphicsView::HandleMenuCommand(std::string_view member) {
  return AnswerMenuCommand<GraphicsView>(kReceivers, *this, member);
}

std::vector<std::string_view> GraphicsView::AnsweredMembers() {
  return MembersOf<GraphicsView>(kReceivers);
}

// The loop does not stop at a match, so keys must stay distinct or one click would run two
// methods.
void GraphicsView::ToolbarClick(std::string_view key) {
  for (const ToolbarReceiver& button : kButtonReceivers) {
    if (button.key == key) (this->*button.click)();
  }
}

// Keeps the title in step with the control's name after Load has set it for the first time.
void GraphicsView::NameChanged() { window_->SetTitle(control_->Name()); }

void GraphicsView::ExportRequest(int64_t start, int64_t end, bool flag, int32_t number) {
  host_->ExportData(start, end, flag, number, "");
}

// Without an open document there is nothing to mark, and the event is dropped.
void GraphicsView::SettingsChanged() {
  if (host_->DocumentOpen()) host_->MarkDocumentChanged();
}

}  // namespace mv
