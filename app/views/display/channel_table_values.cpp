// Live values, the row update and the Log column of the channel table.

#include "app/views/display/channel_cell_text.h"
#include "app/views/display/channel_table_view.h"
#include "common/server_types.h"

namespace mv {
namespace {

constexpr int32_t kDisconnectedTextId = 1200;
// The server's marker of a delivered value that is not being archived.
constexpr uint8_t kNotArchivedBit = 0x20;
constexpr int32_t kLogOffIcon = 0;
constexpr int32_t kLogOnIcon = 1;

bool IsCardChannel(const clsBasicChannel& channel) {
  return channel.ChannelType() == kChannelTypeCard ||
         channel.ChannelType() == kChannelTypeAnalogCard;
}

}  // namespace

// Stores the value in the document's channel even when no row shows it, then writes the row if
// there is one. Both event handlers end here, so a single value and a batch are shown alike.
void ChannelTableView::ShowValue(int32_t id, double value, uint8_t quality) {
  const ChannelPtr channel = document_.GetChannelByID(id);
  // The marker is cleared first because the test for a disconnected channel compares the whole
  // byte: 0xE0 becomes 0xC0, and a byte without the bit stays as it is.
  quality = static_cast<uint8_t>(quality & ~kNotArchivedBit);
  if (!channel) return;
  channel->SetCurrentValue(value);
  const int32_t row = FindRow(id);
  if (row < 0) return;
  if (IsCardChannel(*channel)) grid_.SetCellText(row, kColType, channel->InputTypeName());
  if (quality == kQualityDisconnected) {
    SetValueCell(row, kColValue, Text(kDisconnectedTextId), quality, false);
    return;
  }
  SetValueCell(row, kColValue,
               ValueText(value, channel->Digits(), channel->DefaultExponent(),
                         channel->PostcommaDigits(), channel->Units(), services_.locale),
               quality, false);
}

void ChannelTableView::OnNewMeasValue(int32_t id, double value, int64_t /*time*/,
                                      uint8_t quality) {
  ShowValue(id, value, quality);
}

void ChannelTableView::OnNewMeasValues(std::span<const int32_t> ids,
                                       std::span<const double> values,
                                       std::span<const int64_t> /*times*/,
                                       std::span<const uint8_t> qualities) {
  if (!edit_in_progress_) grid_.SetRedraw(false);
  // The shortest array sets the count, so no index runs past the end of any of the three.
  const size_t n = std::min({ids.size(), values.size(), qualities.size()});
  // Only neighbours are compared: identifiers 7, 7, 9 show the second 7 and the 9, while 7, 9, 7
  // shows all three in turn.
  for (size_t i = 0; i < n; ++i) {
    // Of each run of one channel only the last value is shown.
    if (i + 1 < n && ids[i + 1] == ids[i]) continue;
    ShowValue(ids[i], values[i], qualities[i]);
  }
  SwitchRepaintAfterBatch();
}

// Ends a batch. Within the throttle time it returns with the redraw state untouched, so the cells
// written so far wait for a later repaint. After a repaint at 1000 ms, a batch at 1500 still waits
// and one at 1501 repaints. Without a clock each batch repaints.
void ChannelTableView::SwitchRepaintAfterBatch() {
  // A monotonic clock: a wall clock set back would stop the repaints.
  const uint64_t now = services_.clock != nullptr ? services_.clock->MonotonicMillis() : 0;
  if (last_repaint_ && now <= *last_repaint_ + kRepaintThrottleMs &&
      services_.clock != nullptr) {
    return;
  }
  last_repaint_ = now;
  grid_.SetRedraw(true);
}

// Works from what the channel object holds, not from an event, so it also serves when no new value
// arrives.
void ChannelTableView::UpdateValues(int32_t channel_id) {
  const ChannelPtr channel = document_.GetChannelByID(channel_id);
  if (!channel) return;
  const int32_t row = FindRow(channel_id);
  if (row < 0) return;
  const LocaleInfo& locale = services_.locale;
  const std::string units = channel->Units();
  const int16_t digits = channel->Digits();
  const auto own = [&](double value) {
    return ValueText(value, digits, channel->DefaultExponent(), channel->PostcommaDigits(), units,
                     locale);
  };
  // Balance and tare in the channel's own format when they share its unit.
  const auto offset = [&](double value, const std::string& value_units) {
    if (value == NoValue) return std::string("N/A");
    if (value_units == units) return own(value);
    // A value in another unit can't use the channel's exponent and decimals, so it gets the
    // automatic exponent and -1 for the decimals.
    return ValueText(value, digits, kAutomaticExponent, -1, value_units, locale);
  };
  const double value = channel->CurrentValue();
  if (value == NoValue) {
    SetValueCell(row, kColValue, "N/A", kQualityDisconnected, false);
  } else {
    SetValueCell(row, kColValue, own(value), kQualityGood, false);
  }
  // Balance and tare are written even when not in use, but then in grey.
  SetCellText(row, kColBalance, offset(channel->BalanceValue(), channel->BalanceUnits()),
              channel->BalanceUse());
  SetCellText(row, kColTare, offset(channel->TareValue(), channel->TareUnits()),
              channel->TareUse());
  const double low = channel->PeakValueLow();
  const double high = channel->PeakValueHigh();
  SetCellText(row, kColLowPeak, low == NoValue ? "N/A" : own(low), true);
  SetCellText(row, kColHighPeak, high == NoValue ? "N/A" : own(high), true);
}

void ChannelTableView::UpdateLogGroupStatus() {
  const int32_t rows = grid_.RowCount();
  if (server_ == nullptr || rows == 0) return;
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(rows));
  // One entry per row, also for a row without a channel (-1), keeps the answer aligned: flag k
  // belongs to row k + 1.
  for (int32_t row = 1; row <= rows; ++row) ids.push_back(GetRowChannelID(row));
  std::vector<bool> active;
  // On failure the Log column keeps its last state.
  if (FAILED(server_->GetChannelLogActivation(ids, &active))) return;
  const bool disabled = server_->IsArchivingDisabled();
  for (int32_t row = 1; row <= rows; ++row) {
    const size_t k = static_cast<size_t>(row - 1);
    // A row beyond the end of a short answer counts as not logged.
    bool logged = !disabled && k < active.size() && active[k];
    double interval = 0;
    // The interval cell is read in the locale the table wrote it in; a text
    // that is no number ("*AUTO*", "N/A") leaves the row logged.
    if (logged && ReadIntervalCell(grid_.CellText(row, kColInterval), services_.locale,
                                   &interval) &&
        interval == 0) {
      logged = false;
    }
    // The marks are 1 and -1, so item data of 0 matches neither and the cell gets its icon. A row
    // whose mark is unchanged is not written again.
    const int32_t mark = logged ? 1 : -1;
    if (grid_.CellItemData(row, kColLog) == mark) continue;
    grid_.SetCellItemData(row, kColLog, mark);
    grid_.SetCellIcon(row, kColLog, logged ? kLogOnIcon : kLogOffIcon);
  }
}

}  // namespace mv
