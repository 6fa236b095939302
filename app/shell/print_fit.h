#ifndef MV_APP_SHELL_PRINT_FIT_H_
#define MV_APP_SHELL_PRINT_FIT_H_

namespace mv {

enum class PageOrientation { kPortrait = 1, kLandscape = 2 };

// The orientation a picture of `width` × `height` is printed in: portrait
// when it is at least as tall as wide (compared as whole numbers),
// landscape otherwise.
PageOrientation OrientationFor(double width, double height);

// Where a picture lands on the printable area.
struct PrintPlacement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Places a picture of `picture_width` × `picture_height` on a printable area
// of `page_width` × `page_height` (any one unit for the page, any one for the
// picture): as large as the area allows, keeping its proportions, centred.
// A picture or page without area gets an empty placement.
PrintPlacement FitToPage(double picture_width, double picture_height, double page_width,
                         double page_height);

}  // namespace mv

#endif  // MV_APP_SHELL_PRINT_FIT_H_
