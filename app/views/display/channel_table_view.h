#ifndef MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_VIEW_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/channel_commands.h"
#include "app/document/settings.h"
#include "app/shell/document_view.h"
#include "app/views/display/channel_grid.h"
#include "app/views/display/channel_table_host.h"
#include "app/views/display/channel_table_server.h"
#include "common/drag_data.h"
#include "common/locale_info.h"
#include "platform/clock.h"

namespace mv {

// The columns of the channel table.
enum ChannelTableColumn : int32_t {
  kColName = 1,
  kColLog = 2,
  kColType = 3,
  kColDevice = 4,
  kColSlot = 5,
  kColChannel = 6,
  kColInterval = 7,
  kColValue = 8,
  kColBalance = 9,
  kColTare = 10,
  kColLowPeak = 11,
  kColHighPeak = 12,
  kColDescription = 13,
};
inline constexpr int32_t kChannelTableColumns = 13;
// The table holds at most this many rows and drags at most this many
// channels (the limit of the file formats and peers that read counts as
// 16-bit numbers).
inline constexpr int32_t kMaxTableRows = 32767;
// Repainting after live values: at most once per this many milliseconds.
inline constexpr uint64_t kRepaintThrottleMs = 500;

// Mouse buttons and shift states as the grid reports them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kCtrlShift = 2;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyDelete = 46;

// What the channel table works with. The pointers must outlive the view.
struct ChannelTableServices {
  clsSettings* document = nullptr;
  ChannelGrid* grid = nullptr;
  ChannelTableHost* host = nullptr;
  // Makes the view's own sink at the server; empty: no server.
  ChannelTableServerMaker make_server;
  // The throttle of repaints reads its monotonic milliseconds.
  const Clock* clock = nullptr;
  LocaleInfo locale;
  // The printed width in pixels of a text in the window's font; empty: 7
  // pixels a character.
  std::function<int32_t(const std::string&)> text_width;
};

// The channel table (frmChannelView): one row per channel of the open
// configuration with its name, log state, type, device, slot and channel
// numbers, interval, live value, balance and tare values, peaks and
// description. This is its logic over a ChannelGrid, testable without a
// display; the window widget passes the grid's events in. Live values come
// from its own sink at the server (mask 10, 100 ms). User-interface thread
// only.
class ChannelTableView : public DocumentView, public ChannelTableEvents {
 public:
  // Loads the view: sink, columns, initial state, first fill.
  explicit ChannelTableView(ChannelTableServices services);
  // Unregisters the sink.
  ~ChannelTableView() override;
  ChannelTableView(const ChannelTableView&) = delete;
  ChannelTableView& operator=(const ChannelTableView&) = delete;

  // --- DocumentView ---
  std::string TypeName() const override { return kChannelTableView; }
  // Refills the table (FillGrid).
  void RefreshContents() override;
  void SilentClose() override { services_.host->Close(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  // Rewrites the value, balance, tare and peak cells of one channel's row.
  void UpdateValues(int32_t channel_id) override;
  bool HandleMenuCommand(std::string_view member) override;
  bool HandleIndexedMenuCommand(std::string_view member, int16_t index) override;
  std::string Caption() const override { return services_.host->Caption(); }
  void Show() override { services_.host->Show(); }
  bool Visible() const override { return services_.host->Visible(); }
  void ShowAndActivate() override { services_.host->ShowAndActivate(); }

  // --- Live values and log state (ChannelTableEvents) ---
  void OnNewMeasValue(int32_t id, double value, int64_t time, uint8_t quality) override;
  void OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                       std::span<const int64_t> times,
                       std::span<const uint8_t> qualities) override;
  void OnNewLogStatus(int32_t, int32_t, int32_t) override { UpdateLogGroupStatus(); }
  // Sets the Log column of every row from the server's archiving state.
  void UpdateLogGroupStatus();

  // --- Grid events, passed in by the window ---
  // A header click: selects the column, or sorts by it when it is selected.
  void ColumnClick(int32_t column);
  // What an accepted edit starts with: the box text, all of it selected or
  // the caret after it.
  struct EditStart {
    std::string text;
    bool select_all = true;
  };
  // An edit request for a cell; nothing when it is refused. `displayed` is
  // the cell's text as the grid shows it.
  std::optional<EditStart> EditRequest(int32_t row, int32_t column, int32_t char_code);
  // The grid ends an edit with the box text (Enter).
  void EditEnding(int32_t row, int32_t column, const std::string& box_text);
  // The edit is over (after EditEnding, or cancelled): the box is hidden.
  void EditEnded() { edit_in_progress_ = false; }
  // A key on the grid; true when the table handled it (the grid's own
  // handling is then off).
  bool KeyDown(int key_code, int shift);
  void MousePress(int button, int32_t row, int32_t column, int x_px, int y_px);
  // True when a drag of the selected channels is to start now.
  bool MouseMove(int buttons, int x_px, int y_px);
  void MouseRelease(int button, int32_t row, int32_t column);
  void DoubleClick(int32_t row, int32_t column);
  void HeaderRightClick();
  // The drag data of the selected channels (the dragging flag is set).
  DragData StartDrag();
  void DragComplete() { dragging_ = false; }

  // --- Rows and selection ---
  // The channel identifier of a row; -1 when it has none.
  int32_t GetRowChannelID(int32_t row) const;
  // The row that shows `id`; -1 when none does.
  int32_t FindRow(int32_t id);
  // The identifiers of the shown rows selected in `column`, in row order.
  std::vector<int32_t> GetSelectedChannelIDs(int32_t column) const;
  // Selects `column` in every shown row.
  void SelectRows(int32_t column);

  // --- State ---
  bool show_hz() const { return show_hz_; }
  int32_t sort_column() const { return sort_column_; }
  bool sort_order() const { return sort_order_; }
  int32_t current_column() const { return current_column_; }
  bool rows_hidden() const { return rows_hidden_; }
  bool edit_in_progress() const { return edit_in_progress_; }
  bool suppress_edit() const { return suppress_edit_; }
  bool dragging() const { return dragging_; }
  bool has_server() const { return server_ != nullptr; }
  // The width entry of a column (see the view record).
  int32_t width_entry(int32_t column) const;

 private:
  // --- window and columns ---
  void MakeColumns();
  void SetIntervalHeader();
  void SetColumnWidth(int32_t column, int32_t width);
  void OnColumnWidthChanged(int32_t column, int32_t width);
  void SortGrid();
  void SetCellText(int32_t row, int32_t column, const std::string& text, bool enabled);
  void SetValueCell(int32_t row, int32_t column, const std::string& text, uint8_t quality,
                    bool flag);
  std::string Text(int32_t english_id) const;

  // --- rows ---
  // Appends a row for `id` when the grid has fewer than `row` rows; false
  // when the table is full.
  bool PrepareRow(int32_t row, int32_t id);
  void ApplyColumnLayout(int32_t id);
  void MapRow(int32_t row, int32_t id);
  void FinishRow(int32_t row, bool update_values);
  // Writes every row of every device, in the families' order.
  void FillGrid();
  // Writes the cells of one row as its family gave it.
  void WriteRow(int32_t row, const TableRow& entry);
  void WriteChannelValues(int32_t row, clsBasicChannel& channel);
  void WriteNames(int32_t row, int32_t id, const std::string& name, const std::string& type,
                  const std::string& device);

  // --- values ---
  void ShowValue(int32_t id, double value, uint8_t quality);
  void SwitchRepaintAfterBatch();

  // --- editing ---
  bool IsEditableColumn(int32_t row, int32_t column) const;
  ChannelPtr GetRowChannel(int32_t row) const;
  void CommitCellEdit(int32_t row, int32_t column);
  void CommitInterval(const std::vector<int32_t>& rows, const std::string& text);
  void CommitOutput(const std::vector<int32_t>& rows, std::string text);
  std::vector<int32_t> CommitRows(int32_t column) const;

  // --- commands ---
  void EnableChannelMenu();
  void RunSelectionCommand(std::string_view member);
  void ColumnMenuChoice(int16_t index);
  void ToggleColumn(int32_t column);
  void SwitchInterval(bool to_hz);
  void HideRows();
  void ShowAllRows();

  ChannelTableServices services_;
  clsSettings& document_;
  ChannelGrid& grid_;
  ChannelTableHost& host_;
  ChannelCommands commands_;
  std::unique_ptr<ChannelTableServer> server_;

  bool show_hz_ = true;
  int32_t sort_column_ = kColDevice;
  bool sort_order_ = true;
  std::array<int32_t, kChannelTableColumns + 1> widths_{};
  int32_t current_column_ = -1;
  bool rows_hidden_ = false;
  // The repaint throttle's last repaint, monotonic milliseconds; none yet.
  std::optional<uint64_t> last_repaint_;
  std::map<int32_t, int32_t> row_map_;
  std::optional<std::set<int32_t>> hidden_ids_;
  bool full_reported_ = false;

  bool edit_in_progress_ = false;
  bool suppress_edit_ = false;
  std::string edit_start_text_;

  int32_t press_row_ = -1;
  int32_t press_column_ = -1;
  int press_x_ = 0;
  int press_y_ = 0;
  bool dragging_ = false;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CHANNEL_TABLE_VIEW_H_
