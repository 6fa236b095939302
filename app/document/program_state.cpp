/*
 * Keeps one program-wide state, built on first use, and finds texts by adding its language offset
 * to an id.
 */
#include "app/document/program_state.h"

#include "common/string_table.h"

namespace mv {

ProgramState& Program() {
  static ProgramState state;
  return state;
}

void ResetProgramState() { Program() = ProgramState(); }

std::string ProgramText(int32_t english_id) {
  const auto text = LoadResString(english_id + Program().lang_offset);
  return text ? std::string(*text) : std::string();
}

}  // namespace mv
