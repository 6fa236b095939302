#ifndef MV_APP_SHELL_EXPERIMENT_NAME_H_
#define MV_APP_SHELL_EXPERIMENT_NAME_H_

#include <string>

namespace mv {

// The document's manual-log naming fields that the log name dialog
// (dlgExperimentName) shows and sets.
struct ManualLogNaming {
  std::string name;              // ManualLogName
  bool ask_for_name = true;      // ManualLogAskForName
  bool copy_to_graphics = false; // CopyLogNameToGfxTitle
  bool has_name = false;         // ManualLogHasName
};

// What the user left in the dialog.
struct ExperimentNameEntry {
  std::string text;
  bool ask_for_name = true;
  bool copy_to_graphics = false;
};

// Closes the dialog with OK (`accepted`) or Cancel: both store the two
// options; only OK takes a changed name, which then counts as given.
// Returns `accepted` (DlgAccepted).
bool ApplyExperimentName(ManualLogNaming* naming, const ExperimentNameEntry& entry,
                         bool accepted);

}  // namespace mv

#endif  // MV_APP_SHELL_EXPERIMENT_NAME_H_
