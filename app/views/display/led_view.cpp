/*
 * Keeps a row of LED bars in step with a data-sharing server. bars_ holds the shown channels in
 * display order, and adding, moving, removing or invalidating one ends in RebuildLeds, which drops
 * the invalid bars and numbers the rest from 1. Values and descriptions reach the control by these
 * numbers, so bars_ must not change without a rebuild. The server calls in through
 * OnChannelChanged and OnNewMeasValues, the control through its add, remove and configure
 * requests.
 */
#include "app/views/display/led_view.h"

#include <algorithm>

#include "app/document/document_context.h"
#include "app/shell/view_kinds.h"
#include "app/views/display/display_view_frame.h"

namespace mv {
namespace {

constexpr int32_t kTitleId = 1182;
constexpr char kTitle[] = "Bargraph View";
constexpr int32_t kDataShareErrorId = 1494;
constexpr int kLedWidth = 3000;
constexpr int kLedHeight = 2000;
// A main window with more inner height than this gets the view at the bottom.
constexpr int kLowMainHeight = 8390;
// Identifiers are compared as unsigned 32-bit numbers: those of computers
// with a ComputerID of 16 or more have the top bit set.
bool NoChannel(int32_t id) { return static_cast<uint32_t>(id) == 0; }
uint32_t SourcePart(int32_t id) { return static_cast<uint32_t>(id) >> 24; }

}  // namespace

LedView::LedView(GlowrowModel* control, DisplayWindow* window, DisplayViewHost* host,
                 const DisplayServerFactory& servers)
    : control_(control), window_(window), host_(host) {
  control_->SetEvents(this);
  std::string title = DocumentText(kTitleId);
  window_->SetTitle(title.empty() ? kTitle : title);
  // Three cases leave server_ null and lead to the error box below: no factory, a factory that
  // returns nothing, and a sink that fails to register. This text serves the first.
  std::string error = "no data-sharing server";
  if (servers) server_ = servers(&error);
  if (server_ != nullptr) {
    if (const HRESULT hr = server_->RegisterSinkType(kLedSinkMask, kLedSinkIntervalMs, this);
        FAILED(hr)) {
      error = HResultText(hr);
      server_.reset();
    }
  }
  if (server_ == nullptr && !host_->Embedded()) {
    host_->ShowError(DocumentTextWith(kDataShareErrorId, "Error on DataShare (|1): ", "LED") +
                     error);
  }
  // The lower place spans 6390 to 6390 + 2000 = 8390, exactly the limit, so the view goes there
  // only in a taller main window; otherwise just its size is set.
  if (host_->MainInnerSize().height <= kLowMainHeight) {
    window_->Resize(kLedWidth, kLedHeight);
  } else {
    window_->Move(TwipsRect{80, 6390, kLedWidth, kLedHeight});
  }
  RefreshContents();
}

LedView::~LedView() {
  control_->SetEvents(nullptr);
  // The sink was registered with a pointer to this view, so it is taken back before the server
  // goes with the members.
  if (server_ != nullptr) (void)server_->UnregisterSink();
}

LedBar* LedView::Find(int32_t id) {
  const auto it = std::find_if(bars_.begin(), bars_.end(), [id](const LedBar& bar) {
    return static_cast<uint32_t>(bar.id) == static_cast<uint32_t>(id);
  });
  return it != bars_.end() ? &*it : nullptr;
}

void LedView::UpdateLedInfo(LedBar& bar) {
  if (server_ == nullptr) return;
  DisplayChannelInfo info;
  bool found = false;
  // A failed call and an unknown channel count alike: the bar keeps its old description and is
  // marked for RebuildLeds to drop.
  if (FAILED(server_->GetChannelInformation(bar.id, &info, &found)) || !found) {
    bar.valid = false;
    return;
  }
  bar.max_value = static_cast<float>(info.upper_limit);
  bar.min_value = static_cast<float>(info.lower_limit);
  bar.name = info.name;
  bar.units = info.units;
  bar.preferred_exponent = info.preferred_exponent;
  // The negated test also rejects NaN. It sees the limits after narrowing to float, so 1 and
  // 1.00000001 are equal here and the bar is dropped.
  if (!(bar.min_value < bar.max_value)) bar.valid = false;
}

void LedView::PutDescription(const LedBar& bar) {
  (void)control_->SetLedMinimum(bar.number, bar.min_value);
  (void)control_->SetLedMaximum(bar.number, bar.max_value);
  (void)control_->SetLedName(bar.number, bar.name);
  (void)control_->SetLedUnits(bar.number, bar.units);
  (void)control_->SetLedExponent(bar.number, bar.preferred_exponent);
}

void LedView::RebuildLeds() {
  for (auto it = bars_.rbegin(); it != bars_.rend();) {
    if (it->valid) {
      ++it;
      continue;
    }
    const int32_t id = it->id;
    if (server_ != nullptr) (void)server_->UnregisterSinkChannels(std::span(&id, 1));
    // std::next(it).base() is the forward iterator to this same bar; the reverse iterator made
    // from the result of erase goes on with the bar before it.
    it = std::make_reverse_iterator(bars_.erase(std::next(it).base()));
  }
  (void)control_->SetLedCount(static_cast<int>(bars_.size()));
  int32_t remembered = -1;
  int k = 0;
  for (LedBar& bar : bars_) {
    ++k;
    // Sources 1, 1, 2 give the flags true, false, true. The first bar is compared with -1, whose
    // source part is 255.
    bar.start_block = SourcePart(bar.id) != SourcePart(remembered);
    if (bar.start_block) remembered = bar.id;
    bar.number = k;
    (void)control_->SetLedChannelID(k, bar.id);
    PutDescription(bar);
    (void)control_->SetLedGroupStart(k, bar.start_block);
  }
}

void LedView::AddLedChannel(int32_t id, int32_t insert_before) {
  LedBar bar;
  const bool was_shown = Find(id) != nullptr;
  if (LedBar* shown = Find(id)) {
    // Copied before the erase, which invalidates `shown`; the copy keeps the description without
    // asking the server again.
    bar = *shown;
    bars_.erase(bars_.begin() + (shown - bars_.data()));
  } else {
    bar.id = id;
    bar.valid = true;
    UpdateLedInfo(bar);
    // Without a server only a stored identifier can be kept.
    if (server_ == nullptr && (NoChannel(id) || id == -1)) bar.valid = false;
  }
  if (bar.valid) {
    auto place = bars_.end();
    if (insert_before != -1) {
      // Looked up after the erase, so the position already allows for the gap a moved bar left.
      const LedBar* before = Find(insert_before);
      // Before a channel that is not shown: the channel is not shown either.
      place = before != nullptr ? bars_.begin() + (before - bars_.data()) : bars_.end();
      if (before == nullptr) bar.valid = false;
    }
    if (bar.valid) {
      bars_.insert(place, bar);
      if (server_ != nullptr) (void)server_->RegisterSinkChannels(std::span(&bar.id, 1));
    } else if (was_shown && server_ != nullptr) {
      (void)server_->UnregisterSinkChannels(std::span(&bar.id, 1));
    }
  }
  // Needed even when nothing was inserted: a moved channel may have been erased above, and the
  // numbers after it must close up.
  RebuildLeds();
}

void LedView::RemoveLedChannel(int32_t id) {
  if (NoChannel(id)) return;
  if (LedBar* bar = Find(id)) {
    bar->valid = false;
    RebuildLeds();
  }
}

void LedView::ConfigureLedChannel(int32_t id) {
  if (NoChannel(id) || Find(id) == nullptr) return;
  host_->ConfigureChannel(id);
}

void LedView::AddChannelRequest(int32_t id, int32_t* insert_before) {
  AddLedChannel(id, insert_before != nullptr ? *insert_before : -1);
}

void LedView::OnChannelChanged(int32_t id) {
  LedBar* bar = Find(id);
  if (bar == nullptr) return;
  UpdateLedInfo(*bar);
  if (!bar->valid || bar->number < 0) {
    // The rebuild may erase this bar, so `bar` must not be used after it.
    RebuildLeds();
    return;
  }
  PutDescription(*bar);
}

void LedView::NewMeasValue(int32_t id, double value) {
  const LedBar* bar = Find(id);
  if (bar != nullptr && bar->valid && bar->number >= 0) {
    (void)control_->SetLedValue(bar->number, static_cast<float>(value));
  }
}

void LedView::OnNewMeasValues(std::span<const int32_t> ids, std::span<const double> values,
                              std::span<const int64_t>, std::span<const uint8_t>) {
  const size_t count = std::min(ids.size(), values.size());
  size_t run_start = 0;
  for (size_t i = 0; i < count; ++i) {
    // Passes on only the last value of a run of equal identifiers: ids 5, 5, 7 with values 1, 2, 9
    // give (5, 2) and (7, 9). The end test comes first and keeps ids[i + 1] in range.
    if (i + 1 == count || ids[i + 1] != ids[run_start]) {
      NewMeasValue(ids[i], values[i]);
      run_start = i + 1;
    }
  }
}

void LedView::StoreProperties(PropertyBag& bag) {
  DisplayViewFrame(window_, host_).StoreWindowKeys(bag, RecordSectionOf(TypeName()));
  (void)bag.WriteProperty("ChCount", Variant(static_cast<int32_t>(bars_.size())));
  for (size_t n = 0; n < bars_.size(); ++n) {
    (void)bag.WriteProperty("ChID_" + std::to_string(n + 1), Variant(bars_[n].id));
  }
  control_->SaveToBag(bag);
}

void LedView::LoadProperties(const PropertyBag& bag) {
  DisplayViewFrame(window_, host_).LoadWindowKeys(bag);
  int32_t count = -1;
  if (FAILED(bag.ReadProperty("ChCount", Variant(int32_t{-1})).ToInt32(&count))) count = -1;
  // A missing or unreadable count shows all the host's channels, while a stored 0 is an empty view
  // and adds none.
  if (count == -1) {
    for (int32_t id : host_->AllChannelIds()) AddLedChannel(id, -1);
  } else {
    count = std::clamp(count, 0, kMaxGlowrowLeds);
    for (int32_t n = 1; n <= count; ++n) {
      int32_t id = -1;
      if (FAILED(bag.ReadProperty("ChID_" + std::to_string(n), Variant(int32_t{-1})).ToInt32(&id))) {
        id = -1;
      }
      // A missing identifier names no channel; the server is not asked
      // about it (a damaged count would ask up to 32767 times).
      if (id != -1) AddLedChannel(id, -1);
    }
  }
  control_->LoadFromBag(bag);
}

}  // namespace mv
