#ifndef MV_APP_VIEWS_DISPLAY_DISPLAY_WINDOW_H_
#define MV_APP_VIEWS_DISPLAY_DISPLAY_WINDOW_H_

#include <string>

#include "app/views/display/display_view_host.h"

namespace mv {

// The window side of a graph or numeric view: its child window in the main
// window, in twips. The Qt window implements it; tests a fake.
class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;
  virtual std::string Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // kWindowNormal, kWindowMinimized or kWindowMaximized.
  virtual int WindowState() const = 0;
  virtual void SetWindowState(int state) = 0;
  virtual TwipsRect Placement() const = 0;
  virtual void Move(const TwipsRect& place) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void Show() = 0;
  virtual bool Visible() const = 0;
  virtual void ShowAndActivate() = 0;
  // Makes the window invisible; it stays loaded.
  virtual void Hide() {}
  // Unloads the window (its close question runs unless closed silently).
  virtual void Close() = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_DISPLAY_WINDOW_H_
