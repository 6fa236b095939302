/*
 * Settles the automation case before looking at the asker, so an embedded run gets Yes even with
 * no asker supplied.
 */
#include "common/confirm.h"

namespace mv {

int16_t ConfirmAction(bool embedded, int32_t lang_offset, int32_t product_name_id,
                      const YesNoAsker& ask) {
  if (embedded) return kAnswerYes;
  if (!ask) return kAnswerNo;
  const ConfirmQuestion question{kConfirmTextID + lang_offset, product_name_id + lang_offset};
  return ask(question) == kAnswerYes ? kAnswerYes : kAnswerNo;
}

}  // namespace mv
