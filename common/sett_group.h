#ifndef MV_COMMON_SETT_GROUP_H_
#define MV_COMMON_SETT_GROUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// A group of channel parameters as the parameter grid shows it, built from a
// group description: "<id>;<caption>;<V or other>;<parameter id>;…", e.g.
// "400;Range~7=Messbereich~19=Meetbereik;V;1500;1600;1601". The public fields
// are the grid's to read and write.
class clsSettGroup {
 public:
  int32_t id = 0;
  // Caption in the interface language.
  std::string Name;
  bool Selected = false;
  // "V" in the description: the group's columns show by default.
  bool DefaultVisible = false;

  // The parameter identifier at `index` (from 0); nullopt outside the list.
  std::optional<int32_t> ParamID(int32_t index) const;

  // Stores `parameter_id` at `index`; an index at or beyond the count grows
  // the list to index + 1 entries, the gaps holding 0. False, changing
  // nothing, for a negative index or one of kMaxParams or more.
  bool SetParamID(int32_t index, int32_t parameter_id);

  int32_t NumParams() const { return static_cast<int32_t>(params_.size()); }
  bool HasParameter(int32_t parameter_id) const;

  // Parses a group description, choosing the caption for `language_id`
  // (gLanguageID), and replaces id, Name, DefaultVisible and the parameter
  // list with its contents. False, changing nothing, when the id, a
  // parameter id or a caption's language id is not a whole number (also an
  // empty field after a trailing ";").
  bool AssignData(std::string_view description, int32_t language_id);

  // More parameters than any channel family describes; guards the list
  // against an absurd index.
  static constexpr int32_t kMaxParams = 65536;

 private:
  std::vector<int32_t> params_;
};

}  // namespace mv

#endif  // MV_COMMON_SETT_GROUP_H_
