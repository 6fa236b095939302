/*
 * Looks up start texts in the string table, first under the id shifted by the language offset,
 * then under the plain id, and last takes the caller's fallback.
 */
#include "app/shell/start_state.h"

#include "common/string_table.h"

namespace mv {

std::string StartText(const StartState& state, int id, const std::string& fallback) {
  if (auto text = LoadResString(id + state.lang_offset())) return std::string(*text);
  if (auto text = LoadResString(id)) return std::string(*text);
  return fallback;
}

std::string ProductName(const StartState& state) {
  return StartText(state, state.edition.product_name_id,
                     state.edition.app_type == kQlmEdition ? "QLM-DAQ" : "Tessavo 7400");
}

}  // namespace mv
