// The logger's commands: channel lists and the logger-wide forms, flash,
// peak values, the datalog filter, the clock, the property pages and the
// change of address or port.
#include "app/devices/logger/vantrel_device.h"

#include "app/document/settings.h"
#include "controls/core/property_frame_opener.h"
#include "controls/logger/logger_ids.h"

namespace mv {

// The positions go to the control unchanged and the call's result is dropped, so the caller does
// not learn of a refusal.
void clsVantrelDevice::BalanceChannels(const std::string& positions) {
  (void)control_.CallWithText(kd7400::kBalance, positions);
}

void clsVantrelDevice::DynamicBalanceChannels(const std::string& positions) {
  (void)control_.CallWithText(kd7400::kDynamicBalance, positions);
}

void clsVantrelDevice::CalibrateChannels(const std::string& positions) {
  (void)control_.CallWithText(kd7400::kCalibrate, positions);
}

void clsVantrelDevice::CentralBalance() { (void)control_.Call(kd7400::kCentralBalance); }

void clsVantrelDevice::CentralCalibrate() { (void)control_.Call(kd7400::kCentralCalibrate); }

// Collects the channels that exist at the time of the call; missing slots and missing channels are
// left out of the list.
void clsVantrelDevice::CentralDynamicBalance() {
  std::string list;
  for (int16_t s = 1; s <= kMaxLoggerSlots; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      // Positions count from 0 with four to a slot, whatever the slot's own channel count: slot 2,
      // channel 3 gives (2 - 1) * 4 + 2 = 6. A comma precedes each position, the first included.
      if (slot->channels(c)) list += "," + std::to_string((s - 1) * 4 + (c - 1));
    }
  }
  DynamicBalanceChannels(list);
}

void clsVantrelDevice::StoreAllChannelsInFlash() { (void)control_.Call(kd7400::kStoreFlash); }

void clsVantrelDevice::LoadAllChannelFromFlash() {
  (void)control_.Call(kd7400::kLoadFlash);
  (void)control_.Call(kd7400::kCentralCalibrate);
}

int16_t clsVantrelDevice::PeakActive() const { return control_.Int16Or(kd7400::kPeakMode, 0); }

void clsVantrelDevice::SetPeakActive(int16_t mode) {
  (void)control_.Put(kd7400::kPeakMode, Variant(mode));
}

void clsVantrelDevice::ResetPeakValues() { (void)control_.Call(kd7400::kResetPeaks); }

int16_t clsVantrelDevice::DatalogFilter() const {
  return control_.Int16Or(kd7400::kDatalogFilter, 0);
}

void clsVantrelDevice::SetDatalogFilter(int16_t filter) {
  const int16_t current = control_.Int16Or(kd7400::kDatalogFilter, 0);
  // Only writing 0 over 0 is skipped; a nonzero filter is written even when it equals the current
  // one.
  if (filter == 0 && current == 0) return;
  (void)control_.Put(kd7400::kDatalogFilter, Variant(filter));
}

void clsVantrelDevice::SynchronizeTime() { (void)control_.Call(kd7400::kSetClock); }

void clsVantrelDevice::ShowPropertyFrame() {
  if (!control_) return;
  // The address change is read from the control's own communication type,
  // number and address: the connect string built from the stored address
  // would never differ.
  const int16_t old_address = control_.Int16Or(kd7400::kAddress, address_);
  // Type and number have to be taken before the pages open, because the pages work on this same
  // control and may change them.
  const int32_t old_type = CommType();
  const int32_t old_number = CommNumber();
  const std::string old_conn = ConnectString();
  // A callback in the services replaces the standard frame; both get the same control and caption.
  if (services_->show_property_frame) {
    services_->show_property_frame(control_.shared(), Name());
  } else {
    OpenPropertyFrame(Name(), {control_.shared()});
  }
  // With the old address as the fallback, an address that cannot be read counts as unchanged.
  const int16_t new_address = control_.Int16Or(kd7400::kAddress, old_address);
  const int32_t new_type = CommType();
  const int32_t new_number = CommNumber();
  if (new_address == old_address && new_type == old_type && new_number == old_number) return;
  // Built from the values just read: type 1, number 3 and address 5 give "C1_3_5".
  const std::string new_conn = "C" + std::to_string(new_type) + "_" +
                               std::to_string(new_number) + "_" + std::to_string(new_address);
  // With a document, the change is handed to it together with both connect strings; without one,
  // the device moves itself and its slots.
  if (services_->document != nullptr) {
    services_->document->ChangeDeviceAddress(old_address, new_address, old_conn, new_conn,
                                             new_type, new_number);
  } else {
    ChangeAddress(new_type, new_number, new_address);
  }
}

// The stored address_ decides the way taken: a different address selects the device anew, while
// the same address only changes the port.
void clsVantrelDevice::ChangeAddress(int32_t comm_type, int32_t comm_number, int16_t address) {
  if (address_ != address) {
    // Taken before the control's logical number is set to -1, so that the same number can be put
    // back once the new address is selected.
    const int16_t logical = LogicalNumber();
    (void)control_.Put(kd7400::kLogicalNumber, Variant(int16_t{-1}));
    SelectDeviceEx(comm_type, comm_number, address, true);
    (void)control_.Put(kd7400::kLogicalNumber, Variant(logical));
  } else {
    ArgumentList args{Argument{Variant(comm_type), true}, Argument{Variant(comm_number), true}};
    (void)control_.Call(kd7400::kChangePort, args);
  }
  // The slots follow in both cases, since the port may change while the address stays the same.
  for (int16_t s = 1; s <= kMaxLoggerSlots; ++s) {
    if (const SlotPtr slot = Slots(s)) slot->ChangeAddress(comm_type, comm_number, address);
  }
  // Comes last, when the device and its slots have already been given the new address and port.
  RefreshContents();
}

}  // namespace mv
