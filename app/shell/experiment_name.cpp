/*
 * Copies the dialog's result into the document's naming fields; an unchanged name leaves has_name
 * as it was, even with OK.
 */
#include "app/shell/experiment_name.h"

namespace mv {

bool ApplyExperimentName(ManualLogNaming* naming, const ExperimentNameEntry& entry,
                         bool accepted) {
  naming->ask_for_name = entry.ask_for_name;
  naming->copy_to_graphics = entry.copy_to_graphics;
  if (accepted && entry.text != naming->name) {
    naming->name = entry.text;
    naming->has_name = true;
  }
  return accepted;
}

}  // namespace mv
