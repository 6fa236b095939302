/*
 * Builds the column model of the parameter grid from channel descriptions and applies the group
 * selection to the grid as column widths. AddChannelTypeDescriptions parses the descriptions into
 * two lists sorted by id; ApplyGroupColumns then walks the parameters and asks Shown whether a
 * selected group lists each one. A parameter's place in its list is its grid column, so adding a
 * type can shift columns, and pointers from AtColumn, Find and FindGroup do not outlast such a
 * call.
 */
#include "app/views/tree_settings/parameter_columns.h"

#include <algorithm>

namespace mv {

// Of these strings only group 400 carries "V", so it alone starts selected; the others carry "I".
std::string GetGroupDefinition(int32_t group_id) {
  switch (group_id) {
    case 100:
      return "100;General~7=Allgemein~19=Algemeen~12=Général;I;100;101;102;103;104;200;300;400;500;600;700;"
             "710";
    case 200:
      return "200;Sensor~7=Aufnehmer~19=Opnemer~12=Capteur;I;800;900;1000";
    case 250:
      return "250;Measurement~7=Messung~19=Meting~12=Mesure;I;1060;1062";
    case 300:
      return "300;Strain~7=DMS~19=Rekstroken~12=Jauges;I;1100;1200;1300;1400;1401";
    case 400:
      return "400;Range~7=Messbereich~19=Meetbereik~12=Étendue de mesure;V;1500;1600;1601;1610;1620;1621;1700";
    case 500:
      return "500;Balance~7=Abgleich~19=Balans~12=Équilibrage;I;1800;1900;1901;2000;2001;2020;2030;2031";
    case 600:
      return "600;Trip~7=Grenzwerte~19=Trips~12=Seuils;I;2100;2200;2201;2300;2301";
    default:
      return "";
  }
}

namespace {

// Inserts `item` before the first item with a larger id; an id already
// present keeps the item that came first.
template <typename T>
void InsertSortedByID(std::vector<T>* items, T item) {
  // Finds the first id not below the new one. With 100 and 300 present, 200 goes in before 300,
  // while a second 300 is dropped and the present item keeps its state.
  auto at = std::find_if(items->begin(), items->end(),
                         [&](const T& present) { return present.id >= item.id; });
  if (at != items->end() && at->id == item.id) return;
  items->insert(at, std::move(item));
}

}  // namespace

void ParameterColumns::AddChannelTypeDescriptions(clsBasicChannel& channel, int32_t language_id) {
  const int32_t type = channel.ChannelType();
  // Guards the index into type_collected_. A type outside it is parsed on each call, and the
  // duplicate check in InsertSortedByID then discards what is already there.
  const bool flagged = type >= 0 && type < static_cast<int32_t>(type_collected_.size());
  if (flagged && type_collected_[type]) return;
  std::vector<int32_t> group_ids;
  const int32_t groups = channel.GetGroupDescriptions(&group_ids);
  for (int32_t i = 0; i < groups && i < static_cast<int32_t>(group_ids.size()); ++i) {
    clsSettGroup group;
    // A group outside the table has no description and gets no entry.
    if (!group.AssignData(GetGroupDefinition(group_ids[i]), language_id)) continue;
    // Set on the new copy only. If the group is already in the list, this copy is dropped and the
    // present selection stays.
    group.Selected = group.DefaultVisible;
    InsertSortedByID(&groups_, std::move(group));
  }
  std::vector<std::string> descriptions;
  const int32_t count = channel.GetParameterDescriptions(&descriptions);
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(descriptions.size()); ++i) {
    clsSettParameter parameter;
    if (!parameter.AssignData(descriptions[i], language_id)) continue;
    InsertSortedByID(&parameters_, std::move(parameter));
  }
  // An insertion in the middle moves later parameters, so the numbering is redone: with ids 10 and
  // 30 numbered 1 and 2, adding 20 makes 30 number 3.
  for (size_t k = 0; k < parameters_.size(); ++k) {
    parameters_[k].Number = static_cast<int32_t>(k + 1);
  }
  if (flagged) type_collected_[type] = true;
}

const clsSettParameter* ParameterColumns::AtColumn(int32_t col) const {
  if (col < 1 || col > Count()) return nullptr;
  return &parameters_[col - 1];
}

const clsSettParameter* ParameterColumns::Find(int32_t id) const {
  for (const clsSettParameter& p : parameters_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

clsSettGroup* ParameterColumns::FindGroup(int32_t id) {
  for (clsSettGroup& g : groups_) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

bool ParameterColumns::Shown(int32_t parameter_id) const {
  // A parameter listed by two groups stays shown as long as one of them is selected.
  return std::any_of(groups_.begin(), groups_.end(), [&](const clsSettGroup& g) {
    return g.Selected && g.HasParameter(parameter_id);
  });
}

int32_t ParameterColumns::ApplyGroupColumns(ParamGrid& grid) {
  int32_t visible = 0;
  // Cols() counts the name column, hence the strict comparison; parameters the grid has no column
  // for yet are left alone.
  for (int32_t k = 1; k <= Count() && k < grid.Cols(); ++k) {
    clsSettParameter& p = parameters_[k - 1];
    const int32_t present = grid.ColWidth(k);
    // Hiding sets the width to 0, which must not replace the remembered one. A column at 1200 is
    // remembered and hidden; on the next call its 0 is ignored, and showing it again restores
    // 1200.
    if (present > kHiddenColumnWidth) p.ColWidth = present;
    if (Shown(p.id)) {
      grid.SetColWidth(k, p.ColWidth);
      if (p.ColWidth > kHiddenColumnWidth) ++visible;
    } else {
      grid.SetColWidth(k, 0);
    }
  }
  return visible;
}

}  // namespace mv
