/*
 * Hands out source slots from a small in-memory table and writes each newly assigned name to the
 * settings store. Load fills the table first; registering a source then looks up or assigns a slot
 * by name and packs it with the computer number into an identifier. Unregistering unpacks that
 * identifier to free the slot, while the name stays behind for the next registration.
 */
#include "server/core/source_slots.h"

#include <algorithm>

#include "common/channel_id.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only A-Z are folded, independent of locale; other bytes must match exactly.
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

SourceSlots::SourceSlots(SettingsRegistry& store) : store_(store) {}

void SourceSlots::Load(const std::array<std::string, kSourceSlotCount + 1>& reserved_names) {
  for (int slot = 1; slot <= kSourceSlotCount; ++slot) {
    // Cut to the same length as the lookup key, since a longer stored name could never match.
    slots_[slot] = Slot{reserved_names[slot].substr(0, kMaxReservedNameChars), false, 0};
  }
}

int SourceSlots::ReserveSourceSlot(const std::string& name) {
  // Names are zero-terminated inside the server.
  const std::string key = std::string(name.c_str()).substr(0, kMaxReservedNameChars);
  for (int slot = 1; slot <= kSourceSlotCount; ++slot) {
    if (!slots_[slot].reserved_name.empty() && EqualsIgnoringAsciiCase(slots_[slot].reserved_name, key)) {
      slots_[slot].in_use = true;
      return slot;
    }
  }
  int chosen = 0;
  for (int slot = 1; slot <= kSourceSlotCount && chosen == 0; ++slot) {
    if (slots_[slot].reserved_name.empty()) chosen = slot;
  }
  // With all slots named and 1 and 2 in use, slot 3 is chosen and loses its old name.
  for (int slot = 1; slot <= kSourceSlotCount && chosen == 0; ++slot) {
    if (!slots_[slot].in_use) chosen = slot;
  }
  if (chosen == 0) return 0;
  slots_[chosen].reserved_name = key;
  slots_[chosen].in_use = true;
  store_.WriteSettingString(NumberedSettingName("ReservedApps", chosen), key);
  return chosen;
}

void SourceSlots::ReleaseSourceSlot(int slot) {
  if (Valid(slot)) slots_[slot].in_use = false;
}

HRESULT SourceSlots::RegisterSource(const std::string& name, uint32_t computer_id,
                                    uint32_t* source_id) {
  // A leading terminator would give an empty key, leaving a slot in use that still looks unnamed.
  if (name.empty() || name[0] == '\0') return E_INVALIDARG;
  const int slot = ReserveSourceSlot(name);
  if (slot == 0) {
    LogLine("RegisterSource(%s): all %d source slots are in use", name.c_str(), kSourceSlotCount);
    return E_FAIL;
  }
  *source_id = MakeSourceId(computer_id, static_cast<uint32_t>(slot));
  return S_OK;
}

HRESULT SourceSlots::UnregisterSource(uint32_t source_id, uint32_t computer_id) {
  // The identifier holds five computer bits, so 33 compares as 1.
  if (ComputerIdOf(source_id) != (computer_id & 0x1Fu)) return E_FAIL;
  ReleaseSourceSlot(static_cast<int>(SourceSlotOf(source_id)));
  return S_OK;
}

const std::string& SourceSlots::ReservedName(int slot) const {
  // Entry 0 is never written, so its name stays empty.
  return slots_[Valid(slot) ? slot : 0].reserved_name;
}

bool SourceSlots::InUse(int slot) const { return Valid(slot) && slots_[slot].in_use; }

int SourceSlots::ArchivingChannels(int slot) const {
  return Valid(slot) ? slots_[slot].archiving_channels : 0;
}

void SourceSlots::AdjustArchivingChannels(int slot, int delta) {
  if (!Valid(slot)) return;
  slots_[slot].archiving_channels = std::max(0, slots_[slot].archiving_channels + delta);
}

}  // namespace mv
