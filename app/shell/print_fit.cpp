/*
 * Chooses the page orientation for a picture and computes its centred, proportional place on the
 * page, as pure arithmetic without shared state.
 */
#include "app/shell/print_fit.h"

namespace mv {

PageOrientation OrientationFor(double width, double height) {
  // The casts drop fractions, so 100.9 wide by 100.2 tall compares as 100 to 100: portrait.
  return static_cast<long long>(height) >= static_cast<long long>(width)
             ? PageOrientation::kPortrait
             : PageOrientation::kLandscape;
}

PrintPlacement FitToPage(double picture_width, double picture_height, double page_width,
                         double page_height) {
  PrintPlacement placement;
  // Written as !(x > 0) so that NaN is rejected too.
  if (!(picture_width > 0) || !(picture_height > 0) || !(page_width > 0) || !(page_height > 0)) {
    return placement;
  }
  const double picture_ratio = picture_width / picture_height;
  const double page_ratio = page_width / page_height;
  // A 400 × 200 picture on a 200 × 300 page has ratio 2 against 0.67: width 200, height 100, top
  // 100.
  if (picture_ratio >= page_ratio) {
    placement.width = page_width;
    placement.height = page_width / picture_ratio;
  } else {
    placement.height = page_height;
    placement.width = page_height * picture_ratio;
  }
  placement.left = (page_width - placement.width) / 2;
  placement.top = (page_height - placement.height) / 2;
  return placement;
}

}  // namespace mv
