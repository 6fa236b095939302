// The rows of the channel table: one per channel of every device family.

#include <string>

#include "app/views/display/channel_cell_text.h"
#include "app/views/display/channel_table_view.h"
#include "common/server_types.h"

namespace mv {
namespace {

constexpr int32_t kVirtualDeviceId = 1266;
constexpr int16_t kVirtualValueDigits = 5;

// Switches the grid's repainting on when it goes, so a fill that a device
// ends with an error leaves the grid repainting.
class RepaintGuard {
 public:
  explicit RepaintGuard(ChannelGrid& grid) : grid_(grid) { grid_.SetRedraw(false); }
  ~RepaintGuard() { grid_.SetRedraw(true); }
  RepaintGuard(const RepaintGuard&) = delete;
  RepaintGuard& operator=(const RepaintGuard&) = delete;

 private:
  ChannelGrid& grid_;
};

std::string Number(int32_t value) { return std::to_string(value); }

}  // namespace

void ChannelTableView::RefreshContents() {
  try {
    FillGrid();
  } catch (const std::exception&) {
    // A device that fails ends the fill; the rows written so far stay and
    // the next refresh tries again.
  }
}

int32_t ChannelTableView::GetRowChannelID(int32_t row) const {
  if (row < 1 || row > grid_.RowCount()) return -1;
  return grid_.CellItemData(row, kColName);
}

void ChannelTableView::MapRow(int32_t row, int32_t id) {
  if (row == -1 || id == -1) return;
  row_map_[id] = row;
}

int32_t ChannelTableView::FindRow(int32_t id) {
  const auto entry = row_map_.find(id);
  if (entry == row_map_.end()) return -1;
  if (GetRowChannelID(entry->second) == id) return entry->second;
  row_map_.erase(entry);
  return -1;
}

void ChannelTableView::ApplyColumnLayout(int32_t id) {
  grid_.AddRow();
  const int32_t row = grid_.RowCount();
  for (int32_t column = 1; column <= kChannelTableColumns; ++column) {
    const bool left = column <= kColDevice || column == kColDescription;
    grid_.SetCellAlignment(row, column, left ? kAlignLeft : kAlignRight);
  }
  if (hidden_ids_ && hidden_ids_->contains(id)) {
    grid_.SetRowVisible(row, false);
    rows_hidden_ = true;
  }
}

bool ChannelTableView::PrepareRow(int32_t row, int32_t id) {
  if (row > kMaxTableRows) {
    if (!full_reported_) {
      full_reported_ = true;
      host_.ShowMessage("The channel table lists at most " + Number(kMaxTableRows) +
                        " channels; the channels after them are not shown.");
    }
    return false;
  }
  if (grid_.RowCount() < row) ApplyColumnLayout(id);
  return true;
}

void ChannelTableView::WriteNames(int32_t row, int32_t id, const std::string& name,
                                  const std::string& type, const std::string& device) {
  SetCellText(row, kColName, name, true);
  grid_.SetCellItemData(row, kColName, id);
  SetCellText(row, kColType, type, true);
  SetCellText(row, kColDevice, device, true);
  grid_.SetCellItemData(row, kColDevice, id);
  grid_.SetCellItemData(row, kColValue, commands_.IsChannelWritable(id) ? 1 : -1);
}

void ChannelTableView::FinishRow(int32_t row, bool update_values) {
  const int32_t id = GetRowChannelID(row);
  MapRow(row, id);
  if (update_values) UpdateValues(id);
}

void ChannelTableView::FillGrid() {
  RepaintGuard repaint(grid_);
  int32_t row = 1;
  FillLoggers(&row);
  FillBusNetworks(&row);
  FillMeasuringSystems(&row);
  FillGantner(&row);
  FillEGates(&row);
  FillVirtualChannels(&row);
  while (row <= grid_.RowCount()) grid_.RemoveRow(grid_.RowCount());
  SortGrid();
  UpdateLogGroupStatus();
  hidden_ids_.reset();
}

void ChannelTableView::FillLoggers(int32_t* row) {
  for (int32_t number = 0; number <= document_.MaxAddress; ++number) {
    const LoggerPtr logger = document_.intDevs(number);
    if (!logger) continue;
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        const ChannelPtr channel = slot->channels(c);
        if (!channel) continue;
        const int32_t id = channel->id();
        if (!PrepareRow(*row, id)) return;
        WriteNames(*row, id, channel->Name(), channel->InputTypeName(), logger->Name());
        SetCellText(*row, kColSlot, Number(s), true);
        grid_.SetCellItemData(*row, kColSlot, id);
        SetCellText(*row, kColChannel, Number(c), true);
        grid_.SetCellItemData(*row, kColChannel, id);
        SetCellText(*row, kColInterval,
                    IntervalText(channel->ScanInterval(), show_hz_, services_.locale), true);
        WriteLoggerValues(*row, *channel);
        SetCellText(*row, kColDescription, channel->Description(), true);
        FinishRow(*row, false);
        ++*row;
      }
    }
  }
}

void ChannelTableView::WriteLoggerValues(int32_t row, clsBasicChannel& channel) {
  const LocaleInfo& locale = services_.locale;
  const std::string units = channel.Units();
  const int16_t digits = channel.Digits();
  const auto own = [&](double value) {
    return ValueText(value, digits, channel.DefaultExponent(), channel.PostcommaDigits(), units,
                     locale);
  };
  const auto automatic = [&](double value, const std::string& value_units) {
    return value == NoValue ? std::string("N/A")
                            : ValueText(value, digits, kAutomaticExponent, -1, value_units,
                                        locale);
  };
  const double value = channel.CurrentValue();
  if (value == NoValue) {
    SetValueCell(row, kColValue, "N/A", kQualityDisconnected, false);
  } else {
    SetValueCell(row, kColValue, own(value), kQualityGood, false);
  }
  SetCellText(row, kColBalance, automatic(channel.BalanceValue(), channel.BalanceUnits()),
              channel.BalanceUse());
  SetCellText(row, kColTare, automatic(channel.TareValue(), channel.TareUnits()),
              channel.TareUse());
  const double low = channel.PeakValueLow();
  const double high = channel.PeakValueHigh();
  SetCellText(row, kColLowPeak, low == NoValue ? "N/A" : own(low), true);
  SetCellText(row, kColHighPeak, high == NoValue ? "N/A" : own(high), true);
}

void ChannelTableView::FillBusNetworks(int32_t* row) {
  for (int16_t k = 0; k < kMaxBusNetworks; ++k) {
    const std::shared_ptr<BusNetworkDevice> device = document_.Nodrexs(k);
    if (!device) continue;
    // Every channel in use, by port, node and channel, read through its
    // channel object (its name, type and description) and its address.
    std::vector<int32_t> ids;
    device->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      ChannelLocation at;
      if (!device->FindChannel(id, &at)) continue;
      const ChannelPtr channel = document_.GetChannelByID(id);
      if (!channel) continue;
      if (!PrepareRow(*row, id)) return;
      // 0 for a channel that does not measure.
      const double interval = device->MeasIntervalEx(at.port, at.address, at.channel);
      // The channel object has no type of its own: the device knows it.
      WriteNames(*row, id, channel->Name(),
                 device->InputTypeName(at.port, at.address, at.channel), device->Name());
      SetCellText(*row, kColSlot, Number(at.address), true);
      grid_.SetCellItemData(*row, kColSlot, id);
      SetCellText(*row, kColChannel, Number(at.channel), true);
      grid_.SetCellItemData(*row, kColChannel, id);
      SetCellText(*row, kColInterval, IntervalText(interval, show_hz_, services_.locale), true);
      SetCellText(*row, kColDescription, channel->Description(), true);
      FinishRow(*row, true);
      ++*row;
    }
  }
}

void ChannelTableView::FillMeasuringSystems(int32_t* row) {
  for (int16_t k = 0; k < kMaxMeasuringSystems; ++k) {
    const std::shared_ptr<MeasuringSystemDevice> device = document_.TR5120s(k);
    if (!device) continue;
    // Every channel in the system's list order.
    std::vector<int32_t> ids;
    device->GetAllChannelIDs(&ids);
    for (const int32_t id : ids) {
      ChannelLocation at;
      if (!device->FindChannel(id, &at)) continue;
      const ChannelPtr channel = document_.GetChannelByID(id);
      if (!channel) continue;
      if (!PrepareRow(*row, id)) return;
      const int16_t code = MeasuringSystemDevice::MakeChannel(at.channel, at.mux);
      // 0 for a channel without an input type.
      const double interval = device->MeasurementTypeEx(at.port, at.address, code) == 0
                                  ? 0
                                  : device->MeasIntervalEx(at.port, at.address, code);
      WriteNames(*row, id, channel->Name(),
                 device->InputTypeName(at.port, at.address, at.channel, at.mux),
                 device->DeviceCardName(at.port, at.address, at.channel, at.mux));
      const int16_t slot = device->CardSlotNumber(at.port, at.address);
      SetCellText(*row, kColSlot, Number(slot), true);
      grid_.SetCellItemData(*row, kColSlot, slot);
      SetCellText(*row, kColChannel,
                  device->ChannelConnection(at.port, at.address, at.channel, at.mux), true);
      grid_.SetCellItemData(*row, kColChannel, id);
      SetCellText(*row, kColInterval, IntervalText(interval, show_hz_, services_.locale), true);
      SetCellText(*row, kColDescription, channel->Description(), true);
      FinishRow(*row, true);
      ++*row;
    }
  }
}

bool ChannelTableView::FillModuleChannels(GantnerFamilyDevice& device, bool rates,
                                          int32_t* row) {
  // Every channel in the wrapper's order, read through its channel object;
  // an e.gate's own channels (module 0) are not listed.
  std::vector<int32_t> ids;
  device.GetAllChannelIDs(&ids);
  for (const int32_t id : ids) {
    const int16_t module = device.ChannelModule(id);
    if (rates && module <= 0) continue;
    const ChannelPtr channel = document_.GetChannelByID(id);
    if (!channel) continue;
    if (!PrepareRow(*row, id)) return false;
    WriteNames(*row, id, channel->Name(), channel->InputTypeName(), device.Name());
    SetCellText(*row, kColSlot, Number(module), true);
    grid_.SetCellItemData(*row, kColSlot, id);
    SetCellText(*row, kColChannel, Number(device.ChannelIndex(id)), true);
    grid_.SetCellItemData(*row, kColChannel, id);
    const double interval = channel->ScanInterval();
    // An e.gate keeps a sample rate: its interval is 1000 / rate.
    SetCellText(*row, kColInterval,
                rates ? RateIntervalText(interval > 0 ? 1000.0 / interval : 0, show_hz_,
                                         services_.locale)
                      : IntervalText(interval, show_hz_, services_.locale),
                true);
    SetCellText(*row, kColDescription, channel->Description(), true);
    FinishRow(*row, true);
    ++*row;
  }
  return true;
}

void ChannelTableView::FillGantner(int32_t* row) {
  if (const std::shared_ptr<GantnerDevice> device = document_.Gantners(0)) {
    (void)FillModuleChannels(*device, false, row);
  }
}

void ChannelTableView::FillEGates(int32_t* row) {
  for (int16_t k = 0; k < kMaxEGates; ++k) {
    const std::shared_ptr<EGateDevice> device = document_.EGates(k);
    if (device && !FillModuleChannels(*device, true, row)) return;
  }
}

void ChannelTableView::FillVirtualChannels(int32_t* row) {
  VChannelControl& control = document_.VChn();
  const int32_t count = control.ChannelCount();
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t id = control.ChannelId(i);
    if (!PrepareRow(*row, id)) return;
    WriteNames(*row, id, control.Name(i), control.TypeText(i), Text(kVirtualDeviceId));
    SetCellText(*row, kColSlot, "0", true);
    grid_.SetCellItemData(*row, kColSlot, id);
    SetCellText(*row, kColChannel, Number(i), true);
    grid_.SetCellItemData(*row, kColChannel, id);
    const double interval = control.Interval(id);
    SetCellText(*row, kColInterval,
                interval > 0 ? IntervalText(interval, show_hz_, services_.locale) : "*AUTO*",
                true);
    VirtualValue value;
    if (control.QueryValue(id, &value) && value.value != NoValue) {
      SetValueCell(*row, kColValue,
                   ValueText(value.value, kVirtualValueDigits, 0, -1, control.Units(i),
                             services_.locale),
                   value.quality, false);
    } else {
      SetValueCell(*row, kColValue, "N/A", kQualityDisconnected, false);
    }
    SetCellText(*row, kColBalance, "N/A", false);
    SetCellText(*row, kColTare, "N/A", false);
    SetCellText(*row, kColLowPeak, "N/A", true);
    SetCellText(*row, kColHighPeak, "N/A", true);
    SetCellText(*row, kColDescription, control.Description(i), true);
    FinishRow(*row, false);
    ++*row;
  }
}

}  // namespace mv
