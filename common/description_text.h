#ifndef MV_COMMON_DESCRIPTION_TEXT_H_
#define MV_COMMON_DESCRIPTION_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// Reads the ";"-separated fields of a parameter or group description one by
// one. The last field runs to the end of the text; there is no escape for
// ";", so "a;" has the fields "a" and "". Does not own the text, which must
// outlive the reader.
class DescriptionFields {
 public:
  explicit DescriptionFields(std::string_view text) : text_(text) {}

  // Whether another field can be taken.
  bool HasMore() const { return !done_; }

  // The next field; "" once no field remains.
  std::string_view Next();

 private:
  std::string_view text_;
  size_t position_ = 0;
  bool done_ = false;
};

// Chooses the text of a caption for the interface language `language_id`
// from its "~"-separated parts: a part without "=" is a default text, a part
// "<language id>=<text>" applies when the id equals `language_id`; of the
// applicable parts the last one wins, and the result is "" when none
// applies. Blanks inside the texts are kept. False, with *caption
// unchanged, when a language id is not a whole number.
// Example: "Signal Mode~7=Signalmodus~19=Signaalmode" gives "Signalmodus"
// for 7 and "Signal Mode" for 12.
bool LocalizedCaption(std::string_view text, int32_t language_id, std::string* caption);

}  // namespace mv

#endif  // MV_COMMON_DESCRIPTION_TEXT_H_
