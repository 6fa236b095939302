#ifndef MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_COLUMNS_H_
#define MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_COLUMNS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/document/basic_channel.h"
#include "app/views/tree_settings/param_grid.h"
#include "common/sett_group.h"
#include "common/sett_parameter.h"

namespace mv {

// A column narrower than this (in twips) counts as hidden.
inline constexpr int32_t kHiddenColumnWidth = 30;

// The built-in description string of a parameter group (100 General, 200
// Sensor, 250 Measurement, 300 Strain, 400 Range, 500 Balance, 600 Trip);
// "" for any other id.
std::string GetGroupDefinition(int32_t group_id);

// The column model of the parameter grid: the groups and parameters that
// the channel types met so far describe, each in ascending id order and each
// id once (the description met first stays). A parameter's grid column is
// its Number, its position from 1. The model only grows while the view
// lives: a group keeps its selection and a parameter its remembered width
// through every refill.
class ParameterColumns {
 public:
  // Collects the groups and parameters of the channel's type, once per type
  // code (0..7; other codes are collected every time). New groups start
  // selected when their description says "V".
  void AddChannelTypeDescriptions(clsBasicChannel& channel, int32_t language_id);

  std::vector<clsSettGroup>& Groups() { return groups_; }
  const std::vector<clsSettGroup>& Groups() const { return groups_; }
  // Parameters in column order: Parameters()[k - 1] has Number k.
  const std::vector<clsSettParameter>& Parameters() const { return parameters_; }
  int32_t Count() const { return static_cast<int32_t>(parameters_.size()); }
  // The parameter of grid column `col` (1..Count); null otherwise.
  const clsSettParameter* AtColumn(int32_t col) const;
  // The parameter described under `id`; null when none is.
  const clsSettParameter* Find(int32_t id) const;
  // The group with `id`; null when none is.
  clsSettGroup* FindGroup(int32_t id);

  // Gives every parameter column the width of the present group selection:
  // a column some selected group lists gets its remembered width (taking
  // the present one first when that is above 30 twips), every other column
  // width 0 (remembering a width above 30 first). Column 0 is not touched.
  // Returns the number of shown columns wider than 30 twips.
  int32_t ApplyGroupColumns(ParamGrid& grid);

 private:
  bool Shown(int32_t parameter_id) const;

  std::vector<clsSettGroup> groups_;
  std::vector<clsSettParameter> parameters_;
  std::array<bool, 8> type_collected_{};
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_PARAMETER_COLUMNS_H_
