#ifndef MV_TRIPS_CONTROL_SCROLL_LAYOUT_H_
#define MV_TRIPS_CONTROL_SCROLL_LAYOUT_H_

#include <cstdint>

namespace mv {

struct LayoutRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// One scroll bar: where it sits, its range and steps (16-bit values, so the
// range is capped at 32767), and whether it shows.
struct ScrollBarLayout {
  LayoutRect rect;
  int32_t maximum = 0;
  int32_t large_change = 0;
  int32_t small_change = 0;
  bool visible = false;
};

// Where the frame around the drawing surface and the two scroll bars go.
struct ScrollLayout {
  // The control is smaller than two bar widths or heights: the frame covers
  // it and the bars are left as they were.
  bool too_small = false;
  LayoutRect frame;
  ScrollBarLayout horizontal;
  ScrollBarLayout vertical;
};

// The layout of a control of inner size (inner_width, inner_height) whose
// bars are bar_width wide (vertical) and bar_height high (horizontal), over
// a surface of (surface_width, surface_height). A bar shows only when the
// surface is larger than the frame in its direction; the frame then gives
// up the bar's room. Each layout scrolls back to the origin.
ScrollLayout ComputeScrollLayout(int32_t inner_width, int32_t inner_height, int32_t bar_width,
                                 int32_t bar_height, int32_t surface_width,
                                 int32_t surface_height);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_SCROLL_LAYOUT_H_
