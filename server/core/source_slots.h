#ifndef MV_SERVER_CORE_SOURCE_SLOTS_H_
#define MV_SERVER_CORE_SOURCE_SLOTS_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/hresult.h"
#include "server/core/base/server_settings.h"

namespace mv {

// The seven source slots. Every client that publishes channels registers
// under a name ("Tessavo|Tessa", "VChannels|VCHN") and gets a slot 1..7;
// the slot and the PC's ComputerID form its source identifier
// (ComputerID << 27 | slot << 24), the range its channels must lie in.
// A slot keeps its reserved name (the first 32 characters of the last name
// that took it) in the registry across runs, so a program gets the same
// slot - and the same channel identifiers - every time. In-use bits and the
// per-slot count of archiving channels live only while the server runs.
//
// Not thread-safe: every call requires the server's global lock.
class SourceSlots {
 public:
  // `store` receives each newly reserved name; it must outlive the object.
  explicit SourceSlots(SettingsRegistry& store);

  // Takes the reserved names (index 1..7) read at start-up; every slot
  // starts not in use with no archiving channels.
  void Load(const std::array<std::string, kSourceSlotCount + 1>& reserved_names);

  // The slot for `name`: the slot whose reserved name equals the name's
  // first 32 characters (ignoring ASCII case), whether in use or not; else
  // the first slot without a reserved name; else the first slot not in use,
  // whose reserved name is replaced and written to "ReservedApps_<slot>".
  // Marks the slot in use. Returns 0 when all seven are in use.
  int ReserveSourceSlot(const std::string& name);
  // Clears the in-use bit of slot 1..7 (the reserved name stays); other
  // numbers are ignored.
  void ReleaseSourceSlot(int slot);

  // Registration of a source named `name` on PC `computer_id`: E_INVALIDARG
  // for an empty name; E_FAIL, with a diagnostic line, when all seven slots
  // are in use (no identifier is handed out then: slot 0 would let the
  // client add channels in a range it does not own); else S_OK with
  // *source_id = computer_id << 27 | slot << 24.
  [[nodiscard]] HRESULT RegisterSource(const std::string& name, uint32_t computer_id,
                                       uint32_t* source_id);
  // Ends a registration: E_FAIL when the identifier's ComputerID is no
  // longer `computer_id` (a peer's configuration changed it; the slot stays
  // in use); else releases its slot and returns S_OK. Checking that the
  // caller owns `source_id` is the caller's work.
  [[nodiscard]] HRESULT UnregisterSource(uint32_t source_id, uint32_t computer_id);

  // Slot 1..7 accessors; out-of-range slots read as empty / false / 0.
  const std::string& ReservedName(int slot) const;
  bool InUse(int slot) const;
  // The number of the slot's channels that are archiving now.
  int ArchivingChannels(int slot) const;
  // Adds `delta` to that number, never going below 0.
  void AdjustArchivingChannels(int slot, int delta);

 private:
  struct Slot {
    std::string reserved_name;
    bool in_use = false;
    int archiving_channels = 0;
  };
  static bool Valid(int slot) { return slot >= 1 && slot <= kSourceSlotCount; }

  SettingsRegistry& store_;
  std::array<Slot, kSourceSlotCount + 1> slots_;  // [0] unused
};

}  // namespace mv

#endif  // MV_SERVER_CORE_SOURCE_SLOTS_H_
