/*
 * Sets Qt's translations from the start state, and on a switch writes the language to start state
 * and document context alike, keeping them equal.
 */
#include "app/program_language.h"

#include "app/document/document_context.h"

namespace mv {

ProgramLanguage::ProgramLanguage(StartState* state) : state_(state) {
  (void)qt_.Use(state_->language_id);
}

void ProgramLanguage::Switch(int32_t language_id, int32_t lang_offset) {
  state_->language_id = language_id;
  state_->language.lang_offset = lang_offset;
  Program().language_id = language_id;
  Program().lang_offset = lang_offset;
  (void)qt_.Use(language_id);
}

}  // namespace mv
