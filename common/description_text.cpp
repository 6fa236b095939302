/*
 * Takes description texts apart at their separators: the field reader keeps its position between
 * calls, while the caption function scans every language part in one pass.
 */
#include "common/description_text.h"

#include <utility>

#include "common/number_text.h"

namespace mv {

std::string_view DescriptionFields::Next() {
  if (done_) return {};
  const size_t separator = text_.find(';', position_);
  if (separator == std::string_view::npos) {
    // A flag marks the end because position_ cannot: after "a;" it equals the text's length, yet
    // one empty field is still due.
    done_ = true;
    return text_.substr(position_);
  }
  const std::string_view field = text_.substr(position_, separator - position_);
  position_ = separator + 1;
  return field;
}

bool LocalizedCaption(std::string_view text, int32_t language_id, std::string* caption) {
  std::string result;
  size_t start = 0;
  while (true) {
    const size_t tilde = text.find('~', start);
    const std::string_view part =
        text.substr(start, tilde == std::string_view::npos ? std::string_view::npos : tilde - start);
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      // A default also replaces an earlier match: "7=X~Y" gives "Y" for language 7.
      result = std::string(part);
    } else {
      int32_t part_language = 0;
      // Ids of other languages are checked too, so one bad id fails the whole caption.
      if (!ParseWholeNumber(part.substr(0, equals), &part_language)) return false;
      if (part_language == language_id) result = std::string(part.substr(equals + 1));
    }
    if (tilde == std::string_view::npos) break;
    start = tilde + 1;
  }
  *caption = std::move(result);
  return true;
}

}  // namespace mv
