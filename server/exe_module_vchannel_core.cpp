/*
 * Passes the calls of the virtual-channel server on to the attached CExeModule, turning its
 * records into the module's own types on the way. Each method tests module_ first and, when it is
 * null, returns 0, false or an empty list, or does nothing. The source slots are touched under the
 * module's global lock; the other methods take no lock here.
 */
#include "platform/mutex.h"
#include "server/exe_module_vchannel_core.h"

namespace mv {

namespace {
// The core lists at most this many channels for the virtual-channel server.
constexpr size_t kMaxChannelList = 1'000'000'000;
}  // namespace

uint32_t ExeModuleVChannelCore::ComputerId() {
  return module_ != nullptr ? module_->settings().computer_id : 0;
}

// The global lock covers the whole reservation, so two callers cannot interleave in the slot
// table. It is recursive, so a thread that already holds it through GlobalLock() may call this.
int ExeModuleVChannelCore::ReserveSourceSlot(const std::string& name) {
  if (module_ == nullptr) return 0;
  MutexLock lock(module_->global_lock());
  return module_->source_slots().ReserveSourceSlot(name);
}

void ExeModuleVChannelCore::ReleaseSourceSlot(int slot) {
  if (module_ == nullptr) return;
  MutexLock lock(module_->global_lock());
  module_->source_slots().ReleaseSourceSlot(slot);
}

std::vector<ChannelID> ExeModuleVChannelCore::GetChannelIDs() {
  if (module_ == nullptr) return {};
  return module_->GetChannelIDs(kMaxChannelList);
}

// Returns false for an unknown id as well as when detached, and leaves `*out` untouched in both
// cases.
bool ExeModuleVChannelCore::GetChannelInformation(ChannelID id, CoreChannelInfo* out) {
  ChannelDefinition d;
  if (module_ == nullptr || !module_->GetChannelDefinition(id, &d)) return false;
  out->name = d.name;
  out->units = d.units;
  // The limits as values of the channel's type, rounded to a float.
  out->lower_limit = static_cast<float>(ValueForDataType(d.lower_limit, d.data_type));
  out->upper_limit = static_cast<float>(ValueForDataType(d.upper_limit, d.data_type));
  return true;
}

// With unique names asked for, the name in use may differ from d.name, so the caller should go by
// `final_name`. Any failure code is reduced to false.
bool ExeModuleVChannelCore::AddChannel(const VChannelDefinition& d, std::string* final_name) {
  if (module_ == nullptr) return false;
  ChannelDefinition setup;
  setup.id = d.id;
  setup.data_type = dstyReal32;
  setup.name = d.name;
  setup.description = d.description;
  setup.units = d.units;
  setup.exponent = d.exponent;
  setup.lower_limit = static_cast<float>(d.lower_limit);
  setup.upper_limit = static_cast<float>(d.upper_limit);
  setup.digits = d.digits;
  setup.post_comma_digits = d.post_comma_digits;
  return SUCCEEDED(module_->AddChannel(setup, /*unique_name=*/true, /*from_client=*/true,
                                       final_name));
}

void ExeModuleVChannelCore::RemoveChannel(ChannelID id) {
  if (module_ != nullptr) module_->RemoveChannel(id, true);
}

void ExeModuleVChannelCore::AddValues(const std::vector<VChannelResult>& results) {
  if (module_ == nullptr || results.empty()) return;
  ValueBatch batch;
  batch.ids.reserve(results.size());
  batch.records.reserve(results.size());
  // ids and records run in parallel: entry i of one belongs to entry i of the other, so both are
  // appended in the same pass.
  for (const VChannelResult& r : results) {
    batch.ids.push_back(r.id);
    batch.records.push_back(ValueRecord{static_cast<float>(r.value), r.time, r.quality});
  }
  batch.to_peers = true;
  batch.to_vchannels = false;
  (void)module_->AddValuesCore(batch);
}

// Unlike AddValues, this passes an empty list on to the module.
void ExeModuleVChannelCore::NewTrips(const std::vector<VChannelTripEvent>& events) {
  if (module_ == nullptr) return;
  std::vector<TripEvent> out;
  out.reserve(events.size());
  for (const VChannelTripEvent& e : events) {
    out.push_back(TripEvent{e.id, e.trip_number, e.activation, e.time, e.value});
  }
  module_->NewTrips(std::move(out), /*to_peers=*/true);
}

void ExeModuleVChannelCore::SetTripInformation(
    const std::vector<VChannelTripDefinition>& definitions) {
  if (module_ == nullptr) return;
  std::vector<TripDefinitionEntry> entries;
  entries.reserve(definitions.size());
  for (const VChannelTripDefinition& d : definitions) {
    entries.push_back(
        TripDefinitionEntry{d.id, d.trip_number, d.type, d.level, d.hysteresis, d.name});
  }
  module_->SetTripInformation(entries, /*to_peers=*/true);
}

std::vector<std::pair<ChannelID, std::string>> ExeModuleVChannelCore::GetPossibleRosetteInputs(
    size_t n) {
  if (module_ == nullptr) return {};
  return module_->GetPossibleRosetteInputs(n);
}

}  // namespace mv
