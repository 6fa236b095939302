#include "app/views/display/graphics_view.h"

#include <functional>

namespace mv {
namespace {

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
  control_->SetEvents(this);
}

GraphicsView::~GraphicsView() { control_->SetEvents(nullptr); }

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
  if (!frame_.loaded()) return;
  control_->RefreshDisplay();
  SyncGraphicsToolbar();
}

void GraphicsView::StoreProperties(PropertyBag& bag) {
  frame_.StoreWindowKeys(bag, kGraphicsSection);
  control_->SaveToBag(bag);
}

void GraphicsView::LoadProperties(const PropertyBag& bag) {
  frame_.LoadWindowKeys(bag);
  const ControlLoadRule rule = ChooseControlLoad(*host_);
  if (rule.mapped) {
    control_->LoadFromBagMapped(bag, rule.base_id, rule.source_mask);
  } else {
    control_->LoadFromBag(bag);
  }
  SyncGraphicsToolbar();
}

void GraphicsView::SetUniqueName(const std::string& names) {
  control_->SetName(UniqueViewName(control_->Name(), names));
}

void GraphicsView::SetTimeRange(int64_t start, int64_t end, const std::string& name,
                                const std::vector<int32_t>& channel_ids) {
  if (control_->GraphChannelCount() == 0) {
    for (int32_t id : channel_ids) {
      if (!control_->AddGraphChannel(id)) break;
    }
  }
  control_->ShowTimeRange(start, end, name);
}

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

void GraphicsView::ToggleAutoscale(int32_t axis) {
  control_->SetAxisSelect(axis);
  control_->SetAxisAutoscale(!control_->AxisAutoscale());
  SyncGraphicsToolbar();
}

void GraphicsView::MenuOpens() {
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
  host_->SetMenuChecked("mnuGfxConnectMeasurements", !c.PointsOnly());
  host_->SetMenuEnabled("mnuGfxExportVisible", !c.XAxisLocked());
}

bool GraphicsView::HandleMenuCommand(std::string_view member) {
  GraphicsModel& c = *control_;
  // A toggle of one Boolean property, then the toolbar follows.
  auto toggle = [this](bool (GraphicsModel::*get)() const, void (GraphicsModel::*set)(bool)) {
    (control_->*set)(!(control_->*get)());
    SyncGraphicsToolbar();
  };
  auto synced = [this](void (GraphicsModel::*method)()) {
    (control_->*method)();
    SyncGraphicsToolbar();
  };
  if (member == "mnuGfx_Click") {
    MenuOpens();
  } else if (member == "mnuGfxClearGraph_Click") {
    c.ClearGraph();
  } else if (member == "mnuGfxLeftAutoscale_Click") {
    ToggleAutoscale(kAxisLeftY);
  } else if (member == "mnuGfxRightAutoscale_Click") {
    ToggleAutoscale(kAxisRightY);
  } else if (member == "mnuGfxMovingX_Click") {
    toggle(&GraphicsModel::MovingXAxis, &GraphicsModel::SetMovingXAxis);
  } else if (member == "mnuGfxConnectMeasurements_Click") {
    toggle(&GraphicsModel::PointsOnly, &GraphicsModel::SetPointsOnly);
  } else if (member == "mnuGfxShowDate_Click") {
    toggle(&GraphicsModel::ShowDateTime, &GraphicsModel::SetShowDateTime);
  } else if (member == "mnuGfxShowGrid_Click") {
    toggle(&GraphicsModel::ShowGrid, &GraphicsModel::SetShowGrid);
  } else if (member == "mnuGfxShowLegend_Click") {
    toggle(&GraphicsModel::ShowLegend, &GraphicsModel::SetShowLegend);
  } else if (member == "mnuGfxShowTitle_Click") {
    toggle(&GraphicsModel::ShowTitle, &GraphicsModel::SetShowTitle);
  } else if (member == "mnuGfxShowLogValuesOnly_Click") {
    toggle(&GraphicsModel::LogValuesOnly, &GraphicsModel::SetLogValuesOnly);
  } else if (member == "mnuGfxSelectChannels_Click") {
    synced(&GraphicsModel::SelectChannels);
  } else if (member == "mnuGfxSettings_Click") {
    synced(&GraphicsModel::ShowSettings);
  } else if (member == "mnuGfxZoomBack_Click") {
    synced(&GraphicsModel::ZoomBack);
  } else if (member == "mnuGfxZoomIn_Click") {
    synced(&GraphicsModel::ZoomIn);
  } else if (member == "mnuGfxZoomOut_Click") {
    synced(&GraphicsModel::ZoomOut);
  } else if (member == "mnuGfxExportVisible_Click") {
    c.ExportVisible();
  } else if (member == "mnuFilePrint_Click") {
    c.PrintDisplay();
  } else if (member == "mnuEditCopy_Click") {
    c.CopyToClipboard();
  } else {
    return false;
  }
  return true;
}

void GraphicsView::ToolbarClick(std::string_view key) {
  auto synced = [this](void (GraphicsModel::*method)()) {
    (control_->*method)();
    SyncGraphicsToolbar();
  };
  if (key == "Settings") {
    HandleMenuCommand("mnuGfxSettings_Click");
  } else if (key == "Channels") {
    HandleMenuCommand("mnuGfxSelectChannels_Click");
  } else if (key == "Print") {
    HandleMenuCommand("mnuFilePrint_Click");
  } else if (key == "Clear") {
    HandleMenuCommand("mnuGfxClearGraph_Click");
  } else if (key == "ZoomOutX") {
    synced(&GraphicsModel::ZoomOutX);
  } else if (key == "ZoomInX") {
    synced(&GraphicsModel::ZoomInX);
  } else if (key == "ZoomOutY") {
    synced(&GraphicsModel::ZoomOutY);
  } else if (key == "ZoomInY") {
    synced(&GraphicsModel::ZoomInY);
  } else if (key == "ZoomBack") {
    HandleMenuCommand("mnuGfxZoomBack_Click");
  } else if (key == "AutoScaleX") {
    ToggleAutoscale(kAxisX);
  } else if (key == "AutoScaleLY") {
    HandleMenuCommand("mnuGfxLeftAutoscale_Click");
  } else if (key == "AutoScaleRY") {
    HandleMenuCommand("mnuGfxRightAutoscale_Click");
  } else if (key == "MovingX") {
    HandleMenuCommand("mnuGfxMovingX_Click");
  } else if (key == "DateTime") {
    HandleMenuCommand("mnuGfxShowDate_Click");
  } else if (key == "Title") {
    HandleMenuCommand("mnuGfxShowTitle_Click");
  } else if (key == "Legend") {
    HandleMenuCommand("mnuGfxShowLegend_Click");
  } else if (key == "Grid") {
    HandleMenuCommand("mnuGfxShowGrid_Click");
  }
}

void GraphicsView::NameChanged() { window_->SetTitle(control_->Name()); }

void GraphicsView::ExportRequest(int64_t start, int64_t end, bool flag, int32_t number) {
  host_->ExportData(start, end, flag, number, "");
}

void GraphicsView::SettingsChanged() {
  if (host_->DocumentOpen()) host_->MarkDocumentChanged();
}

}  // namespace mv
