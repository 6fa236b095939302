/*
 * Fills a grid with channel parameters and keeps it current by polling. A rebuild walks the
 * channels once, adds the descriptions of their types to the columns, lists the groups, writes one
 * row per channel and applies the group selection last. Each row carries its channel's identifier
 * as row data, which ties it both to the document's channel and to its entry in last_values_.
 * Between rebuilds the tick reads the channels again and passes over numeric cells whose value has
 * not moved. Window place and group selection travel through a property bag.
 */
#include "app/views/tree_settings/settings_view.h"

#include <algorithm>

#include "app/document/document_context.h"
#include "app/shell/view_kinds.h"
#include "app/shell/view_place.h"
#include "app/shell/window_placement.h"
#include "app/views/tree_settings/parameter_cell_text.h"

namespace mv {

namespace {

// Text numbers resolved by DocumentText: the window's caption and the heading of the name column.
constexpr int32_t kTextSettingsView = 1185;
constexpr int32_t kTextName = 1183;

// Cell texts go into tab-separated rows: a tab inside one would split it.
std::string WithoutTabs(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

}  // namespace

// The first fill runs before the constructor returns, so document, grid and window must be ready
// for use by then; the host is only stored here.
SettingsView::SettingsView(clsSettings* document, ParamGrid* grid, SettingsWindow* window,
                           SettingsViewHost* host)
    : document_(document), grid_(grid), window_(window), host_(host) {
  window_->SetTitle(DocumentText(kTextSettingsView));
  RefreshContents();
}

// The order matters: the first step registers the parameter columns by which the second sizes the
// grid and places the cells.
void SettingsView::RefreshContents() {
  const std::vector<GridChannel> channels = WalkGridChannels(*document_);
  FillGroupList(channels);
  FillGrid(channels);
}

void SettingsView::FillGroupList(const std::vector<GridChannel>& channels) {
  // Descriptions are added to columns_ as it stands; nothing here clears it first.
  for (const GridChannel& c : channels) {
    columns_.AddChannelTypeDescriptions(*c.channel, Program().language_id);
  }
  std::vector<GroupListItem> items;
  for (const clsSettGroup& g : columns_.Groups()) items.push_back({g.Name, g.Selected});
  window_->ShowGroupList(items);
}

void SettingsView::FillGrid(const std::vector<GridChannel>& channels) {
  grid_->SetRedraw(false);
  // The fixed row and column are given up while the grid is resized and emptied, and come back
  // below only when a data row or a parameter column exists beside them.
  grid_->SetFixedRows(0);
  grid_->SetFixedCols(0);
  // Column 0 holds the name and parameter numbers start at 1, so 12 parameters need 13 columns.
  grid_->SetCols(columns_.Count() + 1);
  last_values_.clear();
  while (grid_->Rows() >= 2) grid_->RemoveItem(1);
  // Only the header row is left by now, so the first added row is row 1 and the counter names the
  // row that FillRow is about to add.
  int32_t row = 1;
  for (const GridChannel& c : channels) FillRow(row++, c);
  if (grid_->Rows() >= 2) {
    grid_->SetFixedRows(1);
    // A '|' separates the columns and '<' aligns left. Parameters A and B give the name heading
    // padded with 24 blanks, then "|<A |<B ". The blanks count towards the column widths.
    std::string format = "<" + DocumentText(kTextName) + std::string(24, ' ');
    for (const clsSettParameter& p : columns_.Parameters()) format += "|<" + p.Name + " ";
    // An unchanged header keeps the widths the user gave the columns.
    if (format != grid_->FormatString()) grid_->SetFormatString(format);
  }
  if (grid_->Cols() >= 2) grid_->SetFixedCols(1);
  // Comes after the header, because a new format string can replace the column widths and a hidden
  // column is recognised by its width.
  ApplyGroupColumns();
  grid_->SetRedraw(true);
}

// `row` must be the index that AddItem will give the new line, since row data and colours are set
// through it afterwards.
void SettingsView::FillRow(int32_t row, const GridChannel& c) {
  clsBasicChannel& channel = *c.channel;
  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  // The three lists may differ in length: the loop stops at the shorter of n and ids, a missing
  // value counts as 0 and a missing text as empty.
  const int32_t n = channel.GetParameters(&ids, &values, &texts);
  const int32_t count = columns_.Count();
  std::vector<std::string> cells(count + 1);
  RowValues& row_values = last_values_[channel.id()];
  // One spare entry at index 0 lets a parameter's column number serve directly as the index.
  row_values.assign(count + 1, CellValue{});
  std::vector<int32_t> text_columns;
  for (int32_t k = 0; k < n && k < static_cast<int32_t>(ids.size()); ++k) {
    const clsSettParameter* p = columns_.Find(ids[k]);
    if (p == nullptr) continue;
    const float value = k < static_cast<int32_t>(values.size()) ? values[k] : 0.0f;
    const std::string text = k < static_cast<int32_t>(texts.size()) ? texts[k] : std::string();
    row_values[p->Number] = {value, value};
    cells[p->Number] = WithoutTabs(
        ParameterCellText(*p, value, text, channel, Program().locale).value_or(std::string()));
    if (p->VarType == kParamText) text_columns.push_back(p->Number);
  }
  std::string line = WithoutTabs(c.name);
  // An empty cell still adds its tab, so later cells stay in their columns: cells "", "5", ""
  // after the name give name, tab, tab, 5, tab.
  for (int32_t col = 1; col <= count; ++col) line += "\t" + cells[col];
  grid_->AddItem(line);
  grid_->SetRowData(row, channel.id());
  // Cells without text are greyed. Text parameters are greyed below even when they are filled.
  for (int32_t col = 1; col <= count; ++col) {
    if (cells[col].empty()) grid_->SetCellBackColor(row, col, kGreyCellColor);
  }
  for (const int32_t col : text_columns) grid_->SetCellBackColor(row, col, kGreyCellColor);
}

// The count is kept because the tick does nothing while no parameter column is shown.
void SettingsView::ApplyGroupColumns() { visible_columns_ = columns_.ApplyGroupColumns(*grid_); }

// Creates the row's entry or lengthens it as needed, so the result can be indexed with column
// numbers 0 to Count(). Entries added this way start at 0.
SettingsView::RowValues& SettingsView::ValuesOfRow(int32_t row) {
  RowValues& values = last_values_[grid_->RowData(row)];
  if (values.size() < static_cast<size_t>(columns_.Count() + 1)) {
    values.resize(columns_.Count() + 1);
  }
  return values;
}

float SettingsView::LastValue(int32_t row, int32_t col) const {
  // Looks up without inserting, so asking about an unknown row leaves the map unchanged. An
  // unknown cell gives 0, the same as a stored 0.
  const auto found = last_values_.find(grid_->RowData(row));
  if (found == last_values_.end() || col < 0 ||
      col >= static_cast<int32_t>(found->second.size())) {
    return 0;
  }
  return found->second[col].last;
}

void SettingsView::Tick() {
  if (grid_->Cols() >= 2 && grid_->Rows() >= 2 && visible_columns_ >= 1) UpdateFields();
}

void SettingsView::UpdateFields() {
  const int32_t rows = grid_->Rows();
  for (int32_t row = 1; row < rows; ++row) {
    const ChannelPtr channel = RowChannel(row);
    // A row whose channel is not found keeps the texts it has until the next rebuild.
    if (!channel) continue;
    std::vector<int32_t> ids;
    std::vector<float> values;
    std::vector<std::string> texts;
    const int32_t n = channel->GetParameters(&ids, &values, &texts);
    RowValues& row_values = ValuesOfRow(row);
    for (int32_t k = 0; k < n && k < static_cast<int32_t>(ids.size()); ++k) {
      const clsSettParameter* p = columns_.Find(ids[k]);
      if (p == nullptr || p->Number >= grid_->Cols()) continue;
      const int32_t col = p->Number;
      const float value = k < static_cast<int32_t>(values.size()) ? values[k] : 0.0f;
      const std::string text = k < static_cast<int32_t>(texts.size()) ? texts[k] : std::string();
      CellValue& cell = row_values[col];
      // Exact comparison is enough, as it only asks whether the reading changed: 2.5 after 2.5 is
      // skipped, 2.6 is written. Text and channel list parameters go on regardless, since their
      // text can change while the number stays the same.
      if (cell.last == value && p->VarType != kParamText && p->VarType != kParamChannelList) {
        continue;
      }
      // Stored before the text is made, so a number without a cell text is not tried again until
      // it changes.
      cell = {value, value};
      const auto shown = ParameterCellText(*p, value, text, *channel, Program().locale);
      if (!shown) continue;  // a coded value outside the list keeps its text
      const std::string cell_text = WithoutTabs(*shown);
      // Text parameters reach this point on each refresh; comparing with the grid avoids rewriting
      // the same text.
      if (p->VarType == kParamText && grid_->TextMatrix(row, col) == cell_text) continue;
      grid_->SetTextMatrix(row, col, cell_text);
    }
  }
}

void SettingsView::GroupClicked(int32_t index, bool selected) {
  // `index` is the position in Groups(), the order in which FillGroupList sent the entries to the
  // window. No refill is needed, because hidden columns are filled and refreshed like the shown
  // ones.
  auto& groups = columns_.Groups();
  if (index < 0 || index >= static_cast<int32_t>(groups.size())) return;
  groups[index].Selected = selected;
  ApplyGroupColumns();
}

ChannelPtr SettingsView::RowChannel(int32_t row) {
  // Row 0 is the header and has no channel. Callers must test the result for null.
  if (row < 1 || row >= grid_->Rows()) return nullptr;
  return document_->GetChannelByID(grid_->RowData(row));
}

void SettingsView::StoreProperties(PropertyBag& bag) {
  const SettingsWindowRect place = window_->Placement();
  (void)bag.WriteProperty("Section", Variant(RecordSectionOf(TypeName())));
  (void)bag.WriteProperty("WindowState", Variant(static_cast<int16_t>(window_->WindowState())));
  (void)bag.WriteProperty("Left", Variant(place.left));
  (void)bag.WriteProperty("Top", Variant(place.top));
  (void)bag.WriteProperty("Width", Variant(place.width));
  (void)bag.WriteProperty("Height", Variant(place.height));
  const auto& groups = columns_.Groups();
  (void)bag.WriteProperty("NumGroups", Variant(static_cast<int32_t>(groups.size())));
  // Keys count from 1, as LoadProperties expects. The group's id is stored with its flag, so a
  // selection finds its group again even at another position.
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    (void)bag.WriteProperty("GroupNumber_" + n, Variant(groups[i].id));
    (void)bag.WriteProperty("GroupSelect_" + n, Variant(groups[i].Selected));
  }
}

void SettingsView::LoadProperties(const PropertyBag& bag) {
  int16_t state = 0;
  if (FAILED(bag.ReadProperty("WindowState", Variant(int16_t{0})).ToInt16(&state))) state = 0;
  // A stored state other than normal is applied without the stored place. The place is used only
  // when both the stored and the present state are normal.
  if (state != kWindowNormal) {
    window_->SetWindowState(state);
  } else if (window_->WindowState() == kWindowNormal) {
    // A place no window can take leaves the window where it is.
    if (const std::optional<StoredViewPlace> place = ReadViewPlace(bag)) {
      window_->Move({float(place->left), float(place->top), float(place->width),
                     float(place->height)});
    }
  }
  int32_t count = 0;
  if (FAILED(bag.ReadProperty("NumGroups", Variant(int32_t{0})).ToInt32(&count))) count = 0;
  // More entries than there are group ids would be a damaged record.
  count = std::clamp(count, 0, 10000);
  // An entry that cannot be read is skipped and the following ones still count; an id that matches
  // no group is ignored.
  for (int32_t i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    int32_t id = 0;
    bool selected = false;
    if (FAILED(bag.ReadProperty("GroupNumber_" + n, Variant(int32_t{0})).ToInt32(&id))) continue;
    if (FAILED(bag.ReadProperty("GroupSelect_" + n, Variant(false)).ToBool(&selected))) continue;
    // This sets the flag alone; ShowGroupList and ApplyGroupColumns are what carry it to the
    // window and the grid.
    if (clsSettGroup* group = columns_.FindGroup(id)) group->Selected = selected;
  }
}

}  // namespace mv
