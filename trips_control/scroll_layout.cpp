/*
 * Works out where the frame and the two scroll bars of a control go, from sizes alone and without
 * keeping state. Both bars are first built as if both were showing, then each one's visibility is
 * decided, and last the frame and the bars take over the room of a hidden bar.
 */
#include "trips_control/scroll_layout.h"

#include <algorithm>

namespace mv {
namespace {

constexpr int32_t kMaxScroll = 32767;

// maximum / 10 rounded to the nearest integer, halves to even.
int32_t Tenth(int32_t maximum) {
  // 25 gives 2 and 35 gives 4, since a remainder of 5 rounds up only from an odd quotient; 26
  // gives 3.
  int32_t q = maximum / 10;
  const int32_t r = maximum % 10;
  if (r > 5 || (r == 5 && q % 2 != 0)) ++q;
  return q;
}

ScrollBarLayout Bar(LayoutRect rect, int32_t surface, int32_t frame) {
  ScrollBarLayout bar;
  bar.rect = rect;
  // The range is at least 20: surface 500 over frame 300 gives 200, over frame 485 it gives 20.
  bar.maximum = std::min(surface - 20 <= frame ? 20 : surface - frame, kMaxScroll);
  bar.large_change = std::min(frame, kMaxScroll);
  bar.small_change = Tenth(bar.maximum);
  return bar;
}

}  // namespace

ScrollLayout ComputeScrollLayout(int32_t inner_width, int32_t inner_height, int32_t bar_width,
                                 int32_t bar_height, int32_t surface_width,
                                 int32_t surface_height) {
  ScrollLayout layout;
  if (2 * bar_width > inner_width || 2 * bar_height > inner_height) {
    layout.too_small = true;
    layout.frame = {0, 0, inner_width, inner_height};
    return layout;
  }
  const int32_t frame_width = inner_width - bar_width;
  const int32_t frame_height = inner_height - bar_height;
  layout.horizontal = Bar({0, frame_height, frame_width, bar_height}, surface_width, frame_width);
  layout.vertical = Bar({frame_width, 0, bar_width, frame_height}, surface_height, frame_height);
  layout.vertical.visible = surface_height > frame_height;
  layout.horizontal.visible = surface_width > frame_width;
  layout.frame = {0, 0, inner_width - (layout.vertical.visible ? bar_width : 0),
                  inner_height - (layout.horizontal.visible ? bar_height : 0)};
  // The rectangles left the corner free for the other bar; when that one is hidden, this bar runs
  // to the edge.
  layout.vertical.rect.height = inner_height - (layout.horizontal.visible ? bar_height : 0);
  layout.horizontal.rect.width = inner_width - (layout.vertical.visible ? bar_width : 0);
  return layout;
}

}  // namespace mv
