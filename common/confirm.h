#ifndef MV_COMMON_CONFIRM_H_
#define MV_COMMON_CONFIRM_H_

#include <cstdint>
#include <functional>

namespace mv {

// Answers of a Yes/No message box.
inline constexpr int16_t kAnswerYes = 6;
inline constexpr int16_t kAnswerNo = 7;

// English string id of "Are you sure?".
inline constexpr int32_t kConfirmTextID = 1129;

// What the confirmation box shows: string ids already moved to the interface
// language (English id + gLangOffset). The box has the buttons Yes and No,
// Yes as the default button, and no icon.
struct ConfirmQuestion {
  int32_t text_id = 0;
  int32_t title_id = 0;
};

// Shows the question to the user and returns the button chosen (kAnswerYes
// or kAnswerNo). The window layer supplies it; tests supply a fake.
using YesNoAsker = std::function<int16_t(const ConfirmQuestion& question)>;

// The common "Are you sure?" of destructive channel and device commands.
// When the program runs for an automation client (`embedded`) the answer is
// Yes without asking; otherwise `ask` is called once with the text 1129 and
// the product-name title (`product_name_id`), both + `lang_offset`. Any
// answer other than Yes, and a missing asker, count as No, so a destructive
// command never runs on an unclear answer. Callers go on only on kAnswerYes.
int16_t ConfirmAction(bool embedded, int32_t lang_offset, int32_t product_name_id,
                      const YesNoAsker& ask);

}  // namespace mv

#endif  // MV_COMMON_CONFIRM_H_
