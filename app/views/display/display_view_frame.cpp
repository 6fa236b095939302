/*
 * Holds the rules that graph and numeric views share for their first place, name, closing and
 * stored window keys. The free functions compute a result from their arguments, and
 * DisplayViewFrame applies such results to the window or asks the host. Storing and loading window
 * keys mirror each other through the property bag.
 */
#include "app/views/display/display_view_frame.h"

#include "app/shell/view_place.h"
#include "app/shell/window_placement.h"
#include "controls/display/channel_id_mapping.h"

namespace mv {

ViewPlacement GraphicsViewPlacement(bool another_open, TwipsSize inner) {
  if (another_open) return {ViewPlacement::Kind::kResize, {0, 0, 8460, 5820}};
  if (inner.height < 6370 || inner.width < 10340) return {};
  // An inner size of 12000 x 8000 gives 12000 - 5960 - 80 = 5960 wide and 8000 - 2710 - 80 = 5210
  // high. The limits 14265 and 8470 are where these formulas reach the full 8225 and 5680, so the
  // size does not jump.
  const int width = inner.width < 14265 ? inner.width - 5960 - 80 : 8225;
  const int height = inner.height < 8470 ? inner.height - 2710 - 80 : 5680;
  return {ViewPlacement::Kind::kMove, {5960, 2710, width, height}};
}

ViewPlacement NumericViewPlacement(bool another_open, TwipsSize inner) {
  if (another_open) return {ViewPlacement::Kind::kResize, {0, 0, 5800, 3600}};
  if (inner.height < 3000) return {};
  // The height reaches 3600 at 6390 and shrinks to 210 at the minimum of 3000.
  const int height = inner.height >= 6390 ? 3600 : inner.height - 2710 - 80;
  return {ViewPlacement::Kind::kMove, {80, 2710, 5800, height}};
}

std::string UniqueViewName(const std::string& base, const std::string& existing) {
  for (int n = 1;; ++n) {
    const std::string candidate = base + " " + std::to_string(n);
    // The bars on both sides make it a whole-name match, so "Graph 1" is not found inside "|Graph
    // 10|". Gaps are reused: with 1 and 3 taken, the result is 2.
    if (existing.find("|" + candidate + "|") == std::string::npos) return candidate;
  }
}

ControlLoadRule ChooseControlLoad(const DisplayViewHost& host) {
  // Tested before the base identifier, so a "1.0" file is mapped even when that identifier is 0.
  if (host.FileVersion() == "1.0") return {true, kUnknownBaseId, host.SourceMask()};
  if (host.BaseId() == 0) return {};
  return {true, host.BaseId(), host.SourceMask()};
}

void DisplayViewFrame::SilentClose() {
  // Must be set before Close, which can lead to QueryClose while it runs.
  silent_close_ = true;
  window_->Close();
}

bool DisplayViewFrame::QueryClose(bool owner_closing) {
  if (owner_closing || silent_close_ || host_->Embedded()) return true;
  return host_->ConfirmDeleteGroup();
}

void DisplayViewFrame::StoreWindowKeys(PropertyBag& bag, const std::string& section) const {
  const int state = window_->WindowState();
  const TwipsRect place = window_->Placement();
  (void)bag.WriteProperty("Section", Variant(section));
  if (state != kWindowNormal) (void)bag.WriteProperty("WindowState", Variant(int16_t(state)));
  WriteViewPlace(bag, {place.left, place.top, place.width, place.height});
}

void DisplayViewFrame::LoadWindowKeys(const PropertyBag& bag) {
  int32_t state = kWindowNormal;
  if (FAILED(bag.ReadProperty("WindowState", Variant(int16_t{0})).ToInt32(&state))) {
    state = kWindowNormal;
  }
  if (state == kWindowMinimized || state == kWindowMaximized) {
    window_->SetWindowState(state);
    // The stored place is not applied to a minimized or maximized window.
    return;
  }
  if (window_->WindowState() != kWindowNormal) return;
  // A place no window can take leaves the window where it is.
  if (const std::optional<StoredViewPlace> place = ReadViewPlace(bag)) {
    window_->Move(TwipsRect{place->left, place->top, place->width, place->height});
  }
}

void DisplayViewFrame::Place(const ViewPlacement& placement) {
  switch (placement.kind) {
    case ViewPlacement::Kind::kKeep: break;
    case ViewPlacement::Kind::kResize:
      window_->Resize(placement.rect.width, placement.rect.height);
      break;
    case ViewPlacement::Kind::kMove: window_->Move(placement.rect); break;
  }
}

}  // namespace mv
