/*
 * Tracks which recent entry is selected and turns the closing action into a result string.
 */
#include "app/shell/project_selection.h"

#include <utility>

namespace mv {

ProjectSelection::ProjectSelection(std::vector<std::string> recent) : recent_(std::move(recent)) {}

void ProjectSelection::Click(int index) {
  if (index < 0 || index >= static_cast<int>(recent_.size())) index = -1;
  selected_ = index;
  // last_select_ then becomes -1 as well, so clicks on entry 2 alternate: selected, cleared,
  // selected.
  if (index >= 0 && index == last_select_) selected_ = -1;
  last_select_ = selected_;
}

// Without a selection the result is the bare "~~~".
void ProjectSelection::Existing() { file_to_load_ = kLoadOpenDialog + SelectedEntry(); }

bool ProjectSelection::DoubleClick() {
  if (selected_ < 0) return false;
  file_to_load_ = SelectedEntry();
  return true;
}

std::string ProjectSelection::SelectedEntry() const {
  return selected_ >= 0 ? recent_[static_cast<size_t>(selected_)] : std::string();
}

}  // namespace mv
