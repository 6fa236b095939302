#ifndef MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_HOST_H_
#define MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_HOST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/drag_data.h"

namespace mv {

// A window's place in twips.
struct SettingsWindowRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  bool operator==(const SettingsWindowRect&) const = default;
};

// One entry of the group list: the group's name and whether it is selected.
struct GroupListItem {
  std::string name;
  bool selected = false;
};

// The in-place editor over the current cell: a text box for numbers, a
// drop-down list for the list types, or none.
struct CellEditor {
  enum class Kind { kNone, kText, kList };
  struct Entry {
    std::string text;
    int32_t data = 0;
  };
  Kind kind = Kind::kNone;
  int32_t row = 0;
  int32_t col = 0;
  // Text box: its text and the caret position (characters from the start).
  std::string text;
  int32_t caret = 0;
  // List: its entries and the selected index (-1: none).
  std::vector<Entry> entries;
  int32_t selected = -1;
};

// The window side of the settings view: its child window in the main
// window, the group list and the in-place editors. The Qt window
// implements it; tests a fake. User-interface thread only.
class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  virtual std::string Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // kWindowNormal, kWindowMinimized or kWindowMaximized.
  virtual int WindowState() const = 0;
  virtual void SetWindowState(int state) = 0;
  virtual SettingsWindowRect Placement() const = 0;
  virtual void Move(const SettingsWindowRect& place) = 0;
  virtual void Show() = 0;
  virtual bool Visible() const = 0;
  virtual void ShowAndActivate() = 0;
  // Unloads the window without a question.
  virtual void Close() = 0;
  // Replaces the group list's entries.
  virtual void ShowGroupList(const std::vector<GroupListItem>& items) = 0;
  // Shows `editor` over its cell with the input focus; HideEditor hides it.
  virtual void ShowEditor(const CellEditor& editor) = 0;
  virtual void HideEditor() = 0;
};

// What the settings view needs of the main window and the desktop. The
// program hands an adapter over them; tests a fake.
class SettingsViewHost {
 public:
  virtual ~SettingsViewHost() = default;
  // Enabled state of a main-window menu item, by its name.
  virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;
  // Pops up the main window's channel menu at the mouse, its Modify item
  // the default.
  virtual void ShowChannelsMenu() = 0;
  // "Are you sure?" (Yes without asking when started for automation);
  // true for Yes.
  virtual bool ConfirmAction() = 0;
  // The system clipboard's plain text ("" when it holds none).
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // Drags `data` (copy only) and returns when the drag has ended.
  virtual void DragChannels(const DragData& data) = 0;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_HOST_H_
