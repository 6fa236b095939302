#ifndef MV_APP_SHELL_PROJECT_SELECTION_H_
#define MV_APP_SHELL_PROJECT_SELECTION_H_

#include <string>
#include <vector>

namespace mv {

// The values of the project choice that mean more than a file path.
inline constexpr char kLoadNewDocument[] = "@@@";
inline constexpr char kLoadOpenDialog[] = "~~~";

// The logic of the project-selection dialog (dlgProjectSelection): the
// recent configurations, the selection that a second click on the same
// entry removes, and the result each button leaves in file_to_load().
class ProjectSelection {
 public:
  // `recent`: the visible recent-file entries of the File menu, in order.
  explicit ProjectSelection(std::vector<std::string> recent);

  const std::vector<std::string>& recent() const { return recent_; }
  // The selected entry's index, -1 when none.
  int selected() const { return selected_; }
  // A click on entry `index` (-1: on no entry): clicking the entry selected
  // by the previous click removes the selection.
  void Click(int index);
  // The text of the cancel button: "Open configuration" (text 1231) while
  // an entry is selected, else "Close this window" (1230).
  int CancelButtonTextId() const { return selected_ >= 0 ? 1231 : 1230; }

  // The buttons; each ends the dialog with its result.
  void New() { file_to_load_ = kLoadNewDocument; }
  void Existing();
  void Cancel() { file_to_load_ = SelectedEntry(); }
  // A double-click; false (the dialog stays) when no entry is selected.
  bool DoubleClick();

  // The result: "@@@", "~~~" or "~~~" + a path, a path, or "" (closed).
  const std::string& file_to_load() const { return file_to_load_; }

 private:
  std::string SelectedEntry() const;

  std::vector<std::string> recent_;
  int selected_ = -1;
  int last_select_ = -1;
  std::string file_to_load_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_PROJECT_SELECTION_H_
