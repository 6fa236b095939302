#ifndef MV_APP_SHELL_MANUAL_LOG_RETRIEVAL_H_
#define MV_APP_SHELL_MANUAL_LOG_RETRIEVAL_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/document/activity_log_file.h"
#include "app/document/manual_log_file.h"
#include "app/shell/prompter.h"
#include "common/locale_info.h"

namespace mv {

// What the retrieval dialog reaches outside itself. Unset functions stand
// for services the program lacks: their actions do nothing.
struct RetrievalServices {
  std::string manual_log_path;   // LogFileName 1
  std::string activity_pattern;  // LogFileName 2
  LocaleInfo locale;
  Prompter* prompter = nullptr;
  bool embedded = false;
  std::string product_name;
  std::function<std::string(int id, const std::string& fallback)> text;
  // The name of log group `number` (counted from 1); "" when unknown.
  std::function<std::string(int32_t number)> group_name;
  // Archive extraction of a range (ExportData of the document).
  std::function<void(int64_t start, int64_t end, bool use_channel_list,
                     const std::vector<int32_t>& ids, const std::string& name)>
      export_data;
  // The captions of the open graphics views, in the order of the loaded
  // windows, and SetTimeRange on view `index` (from 0) of them.
  std::function<std::vector<std::string>()> graphics_captions;
  std::function<void(size_t index, int64_t start, int64_t end, const std::string& name,
                     const std::vector<int32_t>& ids)>
      set_time_range;
};

// The logic of the manual-log retrieval dialog (dlgRetrieveManual): the
// ranges of the chosen source, the action items, and carrying out OK.
// User-interface thread only.
class ManualLogRetrieval {
 public:
  explicit ManualLogRetrieval(RetrievalServices services);

  // Fills the ranges from the manual log file (source 0) or the activity
  // logs (source 1 and up). A read failure keeps the ranges read so far,
  // leaves the actions empty and reports it unless started for automation.
  void Fill(int source);

  int source() const { return source_; }
  const std::vector<ManualLogRange>& ranges() const { return ranges_; }
  std::vector<std::string> ItemTexts() const;
  // "Archive extraction", one item per graphics view, "Remove time
  // range(s) from this list"; empty after a failed fill.
  const std::vector<std::string>& actions() const { return actions_; }
  // OK is possible with a current range and an action.
  static bool OkEnabled(int current_item, int action) { return current_item >= 0 && action >= 0; }

  // What OK did.
  enum class Outcome { kClose, kStayOpen };
  // Carries out action `action` on the selected ranges (flags in list
  // order). Removal asks first and removes the selected ranges from the
  // manual log file (RemoveManualLogRanges); the activity logs' ranges are
  // never written there.
  Outcome Ok(const std::vector<bool>& selected, int action);

 private:
  void FillManual();
  void FillArchive();
  void BuildActions();
  void Fail();
  bool RemoveSelected(const std::vector<bool>& selected);
  std::string Text(int id, const std::string& fallback) const;

  RetrievalServices services_;
  int source_ = 0;
  std::vector<ManualLogRange> ranges_;
  std::vector<std::string> actions_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_MANUAL_LOG_RETRIEVAL_H_
