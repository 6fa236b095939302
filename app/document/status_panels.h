#ifndef MV_APP_DOCUMENT_STATUS_PANELS_H_
#define MV_APP_DOCUMENT_STATUS_PANELS_H_

#include <string>

namespace mv {

// The panels of the main window's status bar (sbStatusBar) that logging
// control writes, addressed by key ("GRP0".."GRP9", "ACT", "INFO"). The
// window layer implements it over its status bar; tests record the calls.
// User-interface thread only.
class StatusPanels {
 public:
  virtual ~StatusPanels() = default;
  // Takes the icons of the image list imgStatusBar (0 idle, 1 logging).
  virtual void UseStatusImages() = 0;
  // A missing panel is ignored.
  virtual void RemovePanel(const std::string& key) = 0;
  // Adds an icon panel after the others (auto-sized, bevel inset, enabled,
  // visible), keyed `key`.
  virtual void AddPanel(const std::string& key) = 0;
  virtual void SetPanelIcon(const std::string& key, int icon) = 0;
  virtual std::string PanelText(const std::string& key) const = 0;
  virtual void SetPanelText(const std::string& key, const std::string& text) = 0;
  virtual void SetPanelToolTip(const std::string& key, const std::string& text) = 0;
  virtual void RedrawPanel(const std::string& key) = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_STATUS_PANELS_H_
