/*
 * Makes a language change reach each place that texts are read from: the start state, the document
 * context, Qt's translations and the string-table translator.
 */
#include "app/program/program_language.h"

#include <QCoreApplication>

#include "app/document/document_context.h"
#include "common/string_table.h"

namespace mv {

ProgramLanguage::ProgramLanguage(StartState* state) : state_(state) {
  (void)qt_.Use(state_->language_id);
  if (const StringTable* table = InstalledStringTable()) {
    windows_ = std::make_unique<StringTableTranslator>(*table);
    windows_->SetLangOffset(state_->lang_offset());
    // Qt keeps only the pointer, so windows_ must own the translator for as long as it is
    // installed.
    QCoreApplication::installTranslator(windows_.get());
  }
}

ProgramLanguage::~ProgramLanguage() = default;

void ProgramLanguage::Switch(int32_t language_id, int32_t lang_offset) {
  state_->language_id = language_id;
  state_->language.lang_offset = lang_offset;
  Program().language_id = language_id;
  Program().lang_offset = lang_offset;
  (void)qt_.Use(language_id);
  // Null when no string table was installed at construction.
  if (windows_ != nullptr) windows_->SetLangOffset(lang_offset);
}

}  // namespace mv
