/*
 * Sets up the channel table over its grid, keeps column widths, sorting and column selection, and
 * carries that state to and from a property bag. The constructor connects the sink before it makes
 * the columns, and makes the columns before the first fill. Widths reach widths_ from two sides,
 * the grid's observer and the stored record, and are saved from there. Sorting moves rows, so the
 * map from channels to rows is renewed after it.
 */
#include "app/views/display/channel_table_view.h"

#include <algorithm>

#include "app/document/document_context.h"
#include "app/shell/view_kinds.h"
#include "app/views/display/channel_cell_text.h"

namespace mv {
namespace {

constexpr int32_t kHeadersId = 1105;
constexpr int32_t kFrequencyHeaderId = 1258;
constexpr int32_t kIntervalHeaderId = 1259;
constexpr int32_t kDataShareErrorId = 1494;
// Stored width entries: columns 1..12 ("ColWidth_0".."ColWidth_11").
constexpr int32_t kStoredWidths = 12;

// The fallback serves twice: as the bag's default for the property and as the result when the
// value read does not convert. ReadLong does the same.
bool ReadBool(const PropertyBag& bag, const char* key, bool fallback) {
  bool value = fallback;
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToBool(&value)) ? value : fallback;
}

int32_t ReadLong(const PropertyBag& bag, const std::string& key, int32_t fallback) {
  int32_t value = fallback;
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToInt32(&value)) ? value : fallback;
}

}  // namespace

// The references are bound from services_, which is declared before them and so already holds the
// moved argument. Document, grid and host are dereferenced here and must not be null.
ChannelTableView::ChannelTableView(ChannelTableServices services)
    : services_(std::move(services)),
      document_(*services_.document),
      grid_(*services_.grid),
      host_(*services_.host),
      commands_(*services_.document) {
  // -1 stands for "no entry". The array is filled before the observer is set, since the observer
  // changes entries.
  widths_.fill(-1);
  grid_.SetWidthObserver(
      [this](int32_t column, int32_t width) { OnColumnWidthChanged(column, width); });
  if (services_.make_server) {
    std::string error;
    server_ = services_.make_server(&error);
    // A refused sink is treated like a server that could not be made: the user gets the message
    // and the table goes on without live values.
    if (server_ != nullptr &&
        FAILED(server_->RegisterSinkType(kChannelTableSinkMask, kChannelTableSinkIntervalMs,
                                         this))) {
      error = "the server refused the table's sink";
      server_.reset();
    }
    if (server_ == nullptr) {
      host_.ShowMessage(
          DocumentTextWith(kDataShareErrorId, "Error on DataShare (|1): ", "ChannelView") + error);
    }
  }
  MakeColumns();
  SetIntervalHeader();
  RefreshContents();
}

ChannelTableView::~ChannelTableView() {
  // The grid outlives the view and the observer holds `this`, so it has to go first.
  grid_.SetWidthObserver(nullptr);
  // Closing: a server that has gone needs no goodbye.
  if (server_ != nullptr) (void)server_->UnregisterSink();
}

std::string ChannelTableView::Text(int32_t english_id) const { return DocumentText(english_id); }

// Takes the headings from one text split at "|". When the text has fewer parts than there are
// columns, the remaining headings are empty.
void ChannelTableView::MakeColumns() {
  const std::string headers = Text(kHeadersId) + "|";
  size_t from = 0;
  for (int32_t i = 1; i <= kChannelTableColumns; ++i) {
    const size_t bar = headers.find('|', from);
    std::string text = headers.substr(from, bar == std::string::npos ? std::string::npos
                                                                     : bar - from);
    from = bar == std::string::npos ? headers.size() : bar + 1;
    // One leading "<" is dropped from a heading and counts neither in its text nor in its width.
    // Without a text_width function, "Name" gets 4 * 7 + 10 = 38 pixels.
    if (!text.empty() && text[0] == '<') text.erase(0, 1);
    // The untrimmed text: its trailing blanks widen the column.
    const int32_t width =
        (services_.text_width ? services_.text_width(text)
                              : static_cast<int32_t>(text.size()) * 7) + 10;
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    // Each column is added once, also when the grid comes with some.
    if (grid_.ColumnCount() < i) grid_.AddColumn(std::to_string(i), trimmed, width);
    grid_.SetColumnWidth(i, width);
    widths_[i] = grid_.ColumnWidth(i);
  }
}

void ChannelTableView::SetIntervalHeader() {
  grid_.SetColumnHeader(kColInterval, Text(show_hz_ ? kFrequencyHeaderId : kIntervalHeaderId));
}

int32_t ChannelTableView::width_entry(int32_t column) const {
  return column >= 1 && column <= kChannelTableColumns ? widths_[column] : -1;
}

// Applies a stored entry. A negative entry hides the column but keeps its width: -80 gives the
// grid 0 and stays -80 here. The entry is written after the grid call, so a width report during
// that call can't replace it.
void ChannelTableView::SetColumnWidth(int32_t column, int32_t width) {
  if (column < 1 || column > kChannelTableColumns || width == -1) return;
  grid_.SetColumnWidth(column, width >= 0 ? width : 0);
  widths_[column] = width;
}

// Keeps the last width of a hidden column as a negative number: 80 set to 0 becomes -80. Entries
// from 0 to 9 become -10, as a negated 1 would read as "no entry". A second 0 changes nothing, and
// a positive width replaces the entry.
void ChannelTableView::OnColumnWidthChanged(int32_t column, int32_t width) {
  if (column < 1 || column > kChannelTableColumns) return;
  int32_t& entry = widths_[column];
  if (width > 0) {
    entry = width;
  } else if (entry >= 10) {
    entry = -entry;
  } else if (entry >= 0) {
    entry = -10;
  }
}

// Device, slot and channel sort by the numbers in their item data, interval to high peak by the
// number in the text, so that 9 comes before 10, and the rest as text without regard to case.
void ChannelTableView::SortGrid() {
  GridSortType type = GridSortType::kTextNoCase;
  if (sort_column_ >= kColDevice && sort_column_ <= kColChannel) {
    type = GridSortType::kNumericItemData;
  } else if (sort_column_ >= kColInterval && sort_column_ <= kColHighPeak) {
    type = GridSortType::kNumericText;
  }
  grid_.Sort(sort_column_, sort_order_, type);
  grid_.SetRedraw(true);
  // The sort has moved channels to other rows, so the map would still name the old ones.
  for (int32_t row = 0; row <= grid_.RowCount(); ++row) MapRow(row, GetRowChannelID(row));
}

// The first click on a header selects the column; a click while all its shown rows are selected
// sorts, and the next one reverses the order. Hidden rows don't count in the test.
void ChannelTableView::ColumnClick(int32_t column) {
  bool whole_column = column == current_column_;
  for (int32_t row = 1; whole_column && row <= grid_.RowCount(); ++row) {
    if (grid_.RowVisible(row) && !grid_.CellSelected(row, column)) whole_column = false;
  }
  if (!whole_column) {
    SelectRows(column);
    return;
  }
  // The Log column never sorts.
  if (column == kColLog) return;
  if (column == sort_column_) {
    sort_order_ = !sort_order_;
  } else {
    sort_column_ = column;
    sort_order_ = true;
  }
  SortGrid();
}

void ChannelTableView::SelectRows(int32_t column) {
  grid_.SetRedraw(false);
  grid_.ClearSelection();
  current_column_ = column;
  int32_t first = 0;
  int32_t last = 0;
  grid_.VisibleRowRange(&first, &last);
  int32_t in_view = -1;
  for (int32_t row = 1; row <= grid_.RowCount(); ++row) {
    if (!grid_.RowVisible(row)) continue;
    grid_.SetCellSelected(row, column, true);
    if (in_view < 0 && row >= first && row <= last) in_view = row;
  }
  // Selecting the first shown row in view again makes it the last cell selected, while the set of
  // selected cells stays the same.
  if (in_view > 0) {
    grid_.SetCellSelected(in_view, column, false);
    grid_.SetCellSelected(in_view, column, true);
  }
  grid_.SetRedraw(true);
}

void ChannelTableView::SetCellText(int32_t row, int32_t column, const std::string& text,
                                   bool enabled) {
  grid_.SetCellText(row, column, text);
  grid_.SetCellTextColor(row, column, enabled ? kCellBlack : kCellGrey);
}

void ChannelTableView::SetValueCell(int32_t row, int32_t column, const std::string& text,
                                    uint8_t quality, bool flag) {
  const uint32_t colour = ValueColour(grid_.CellItemData(row, column), flag, quality);
  grid_.SetCellText(row, column, text);
  grid_.SetCellTextColor(row, column, colour);
}

// Leaves out values equal to the fallbacks of LoadProperties: ShowHz is written only when true,
// SortOrder only when false. A change of a fallback there must be matched here.
void ChannelTableView::StoreProperties(PropertyBag& bag) {
  host_.StoreWindow(bag, RecordSectionOf(TypeName()));
  if (show_hz_) (void)bag.WriteProperty("ShowHz", Variant(true));
  (void)bag.WriteProperty("SortColumn", Variant(static_cast<int16_t>(sort_column_)));
  if (!sort_order_) (void)bag.WriteProperty("SortOrder", Variant(false));
  for (int32_t k = 0; k < kStoredWidths; ++k) {
    const int32_t entry = widths_[k + 1];
    if (entry == -1) continue;
    // Widths are stored as 16-bit numbers, so 40000 is saved as 32767 instead of wrapping to a
    // negative, hidden width.
    const auto stored = static_cast<int16_t>(std::clamp<int32_t>(entry, -32768, 32767));
    (void)bag.WriteProperty("ColWidth_" + std::to_string(k), Variant(stored));
  }
  // Numbers the hidden rows without gaps: rows 3 and 8 become HideRow_0 and HideRow_1. The count
  // is what tells the reader how many keys to fetch.
  int32_t hidden = 0;
  for (int32_t row = 1; row <= grid_.RowCount(); ++row) {
    if (grid_.RowVisible(row)) continue;
    (void)bag.WriteProperty("HideRow_" + std::to_string(hidden),
                            Variant(grid_.CellItemData(row, kColDevice)));
    ++hidden;
  }
  if (hidden > 0) (void)bag.WriteProperty("HiddenRows", Variant(hidden));
}

// Takes over the stored state but neither sorts nor hides rows here.
void ChannelTableView::LoadProperties(const PropertyBag& bag) {
  host_.LoadWindow(bag);
  show_hz_ = ReadBool(bag, "ShowHz", false);
  const int32_t column = ReadLong(bag, "SortColumn", kColDevice);
  // A column the table does not have sorts by the device.
  sort_column_ = column >= 1 && column <= kChannelTableColumns ? column : kColDevice;
  sort_order_ = ReadBool(bag, "SortOrder", true);
  for (int32_t k = 0; k < kStoredWidths; ++k) {
    // A missing entry reads as -1, which SetColumnWidth ignores, so the column keeps its present
    // width.
    SetColumnWidth(k + 1, ReadLong(bag, "ColWidth_" + std::to_string(k), -1));
  }
  SetIntervalHeader();
  // The cap bounds the loop when the record holds a huge count. With zero or a negative count
  // hidden_ids_ is left alone.
  const int32_t hidden = std::min(ReadLong(bag, "HiddenRows", 0), kMaxTableRows);
  if (hidden > 0) {
    hidden_ids_.emplace();
    for (int32_t n = 0; n < hidden; ++n) {
      hidden_ids_->insert(ReadLong(bag, "HideRow_" + std::to_string(n), 0));
    }
  }
}

}  // namespace mv
