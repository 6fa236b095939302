/*
 * Holds the two lists of the channel selection and the moves between and within them. Load must
 * run first: it merges the server's channels with the owner's into one table by identifier, then
 * splits that into chosen and available lines. The user's marks on the lines then steer Select,
 * Remove and the up and down moves, and ChosenIds reads out the result.
 */
#include "trips_control/select_channels_model.h"

#include <algorithm>
#include <unordered_map>

#include "trips_control/vx_trips.h"

namespace mv {

std::string ChannelDisplayText(const std::string& name, const std::string& description) {
  return description.empty() ? name : name + " (" + description + ")";
}

HRESULT SelectChannelsModel::Load(TripsServer& server, const VX_Trips& owner) {
  struct Entry {
    std::string text;
    bool is_selected = false;
  };
  std::vector<int32_t> ids;
  if (const HRESULT hr = AllServerChannels(server, &ids); FAILED(hr)) return hr;
  std::vector<int32_t> order;
  std::unordered_map<int32_t, Entry> entries;
  for (int32_t id : ids) {
    ServerChannelInfo info;
    bool found = false;
    if (const HRESULT hr = server.GetChannelInformation(id, &info, &found); FAILED(hr)) return hr;
    // A repeated identifier keeps its first entry, so it cannot show up twice on the left.
    if (!found || entries.contains(id)) continue;
    entries[id] = {ChannelDisplayText(info.name, info.description), false};
    order.push_back(id);
  }
  // Every server call is done by now, so a failed load leaves both lists as they were.
  chosen_.clear();
  for (int32_t p = 1; p <= owner.ChannelCount(); ++p) {
    int32_t id = 0;
    (void)owner.ChannelID(p, &id);
    auto it = entries.find(id);
    if (it == entries.end()) {
      std::string name;
      std::string description;
      (void)owner.ChannelName(p, &name);
      (void)owner.ChannelDescription(p, &description);
      // Entered in `entries` but not in `order`, so a channel known only to the owner never
      // appears on the left.
      it = entries.emplace(id, Entry{ChannelDisplayText(name, description), false}).first;
    }
    it->second.is_selected = true;
    chosen_.push_back({id, it->second.text, false});
  }
  available_.clear();
  for (int32_t id : order) {
    const Entry& entry = entries[id];
    if (!entry.is_selected) available_.push_back({id, entry.text, false});
  }
  return S_OK;
}

namespace {

void MoveSelected(std::vector<SelectChannelsModel::Line>* from,
                  std::vector<SelectChannelsModel::Line>* to) {
  for (const auto& line : *from) {
    // Lines arrive unmarked, so a second press does not move them back or onwards. Erasing waits
    // until the copying is done, which keeps the loop's iterators valid.
    if (line.selected) to->push_back({line.id, line.text, false});
  }
  std::erase_if(*from, [](const auto& line) { return line.selected; });
}

}  // namespace

void SelectChannelsModel::Select() { MoveSelected(&available_, &chosen_); }

void SelectChannelsModel::Remove() { MoveSelected(&chosen_, &available_); }

void SelectChannelsModel::MoveDown() {
  if (chosen_.empty()) return;
  // `limit` is the lowest place a marked line can still take. Going bottom up, a swapped line
  // lands on a place already visited and moves only once: with B and D marked, A B C D becomes A C
  // B D, D staying at the end.
  auto limit = static_cast<int64_t>(chosen_.size()) - 1;
  for (int64_t i = limit; i >= 0; --i) {
    auto& line = chosen_[static_cast<size_t>(i)];
    if (!line.selected) continue;
    if (i == limit) {
      --limit;
    } else {
      std::swap(line, chosen_[static_cast<size_t>(i + 1)]);
    }
  }
}

void SelectChannelsModel::MoveUp() {
  // Mirror of MoveDown, going top down: with A and C marked, A B C becomes A C B.
  int64_t limit = 0;
  for (size_t i = 0; i < chosen_.size(); ++i) {
    if (!chosen_[i].selected) continue;
    if (static_cast<int64_t>(i) == limit) {
      ++limit;
    } else {
      std::swap(chosen_[i], chosen_[i - 1]);
    }
  }
}

std::vector<int32_t> SelectChannelsModel::ChosenIds() const {
  std::vector<int32_t> ids;
  for (const auto& line : chosen_) ids.push_back(line.id);
  return ids;
}

}  // namespace mv
