/*
 * Keeps a group's parameter ids in a list addressed by index and fills it from a
 * semicolon-separated description. AssignData parses into locals and moves them into the fields
 * only once the whole text is accepted.
 */
#include "common/sett_group.h"

#include <algorithm>
#include <utility>

#include "common/description_text.h"
#include "common/number_text.h"

namespace mv {

std::optional<int32_t> clsSettGroup::ParamID(int32_t index) const {
  if (index < 0 || index >= NumParams()) return std::nullopt;
  return params_[index];
}

bool clsSettGroup::SetParamID(int32_t index, int32_t parameter_id) {
  if (index < 0 || index >= kMaxParams) return false;
  // Setting index 4 in a list of 2 makes 5 entries, with 0 at indexes 2 and 3.
  if (index >= NumParams()) params_.resize(static_cast<size_t>(index) + 1, 0);
  params_[index] = parameter_id;
  return true;
}

// Gaps left by SetParamID count as entries, so a search for 0 finds them.
bool clsSettGroup::HasParameter(int32_t parameter_id) const {
  return std::find(params_.begin(), params_.end(), parameter_id) != params_.end();
}

bool clsSettGroup::AssignData(std::string_view description, int32_t language_id) {
  DescriptionFields fields(description);
  int32_t new_id = 0;
  std::string new_name;
  if (!ParseWholeNumber(fields.Next(), &new_id) ||
      !LocalizedCaption(fields.Next(), language_id, &new_name)) {
    return false;
  }
  const bool visible = fields.Next() == "V";
  std::vector<int32_t> new_params;
  while (fields.HasMore()) {
    int32_t parameter_id = 0;
    if (!ParseWholeNumber(fields.Next(), &parameter_id)) return false;
    if (static_cast<int32_t>(new_params.size()) >= kMaxParams) return false;
    new_params.push_back(parameter_id);
  }
  id = new_id;
  Name = std::move(new_name);
  DefaultVisible = visible;
  params_ = std::move(new_params);
  return true;
}

}  // namespace mv
