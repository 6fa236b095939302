/*
 * Drives the retrieval dialog: filling loads the ranges of one source and then builds the list of
 * actions, and OK carries out the action picked by its position in that list. Fill must run before
 * Ok, because with no actions Ok does nothing and leaves the dialog open. A successful removal
 * fills the list again from the same source, so ranges and actions are renewed together.
 */
#include "app/shell/manual_log_retrieval.h"


namespace mv {

ManualLogRetrieval::ManualLogRetrieval(RetrievalServices services)
    : services_(std::move(services)) {}

std::string ManualLogRetrieval::Text(int id, const std::string& fallback) const {
  return services_.text ? services_.text(id, fallback) : fallback;
}

void ManualLogRetrieval::Fill(int source) {
  source_ = source;
  // Both lists are emptied first, so a failed read cannot leave actions from the previous source
  // that would apply to other ranges.
  ranges_.clear();
  actions_.clear();
  if (source == 0) {
    FillManual();
  } else {
    FillArchive();
  }
}

void ManualLogRetrieval::Fail() {
  // Under automation the failure stays silent, as no message box is put up; the empty action list
  // is then the only sign of it.
  if (services_.embedded || services_.prompter == nullptr) return;
  services_.prompter->Ask(Question{
      Text(1291, "No manual logging data is currently available for retrieval!"),
      services_.product_name, Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
}

void ManualLogRetrieval::FillManual() {
  if (!ReadManualLog(services_.manual_log_path, &ranges_)) {
    Fail();
    return;
  }
  BuildActions();
}

void ManualLogRetrieval::FillArchive() {
  const auto name_of = [this](int16_t number) {
    return services_.group_name ? services_.group_name(number) : std::string();
  };
  if (!ReadActivityLogs(services_.activity_pattern, name_of, Text(1353, "Group"), &ranges_)) {
    Fail();
    return;
  }
  BuildActions();
}

// The order is a contract with Ok: extraction first, removal last, and the graphics views between
// them in caption order.
void ManualLogRetrieval::BuildActions() {
  actions_.push_back(Text(1285, "Archive extraction"));
  if (services_.graphics_captions) {
    for (const std::string& caption : services_.graphics_captions()) {
      std::string item = Text(1284, "Set time range in '|1'");
      const size_t at = item.find("|1");
      // Only the first marker is replaced; a text without one is used as it stands, without the
      // caption.
      if (at != std::string::npos) item.replace(at, 2, caption);
      actions_.push_back(item);
    }
  }
  actions_.push_back(Text(1287, "Remove time range(s) from this list"));
}

std::vector<std::string> ManualLogRetrieval::ItemTexts() const {
  std::vector<std::string> texts;
  for (const ManualLogRange& range : ranges_) texts.push_back(RangeListText(range, services_.locale));
  return texts;
}

ManualLogRetrieval::Outcome ManualLogRetrieval::Ok(const std::vector<bool>& selected,
                                                   int action) {
  if (action < 0 || action >= static_cast<int>(actions_.size())) return Outcome::kStayOpen;
  const ManualLogRange merged = MergeSelectedRanges(ranges_, selected);
  std::vector<int32_t> ids;
  (void)ParseChannelText(merged.channels, &ids);
  if (action == 0) {
    if (services_.export_data) {
      services_.export_data(merged.start, merged.end, !merged.channels.empty(), ids, merged.name);
    }
    return Outcome::kClose;
  }
  // With two graphics views there are four actions: 0 extracts, 1 and 2 set views 0 and 1, and 3
  // removes.
  if (action == static_cast<int>(actions_.size()) - 1) {
    // A removal that was refused, declined or failed leaves the list as it is.
    if (RemoveSelected(selected)) Fill(source_);
    return Outcome::kStayOpen;
  }
  if (services_.set_time_range) {
    // The index fits only while the open views are in the order they had when Fill read their
    // captions.
    services_.set_time_range(static_cast<size_t>(action - 1), merged.start, merged.end,
                             merged.name, ids);
  }
  return Outcome::kClose;
}

bool ManualLogRetrieval::RemoveSelected(const std::vector<bool>& selected) {
  // The activity logs' ranges are not the manual log file's: refused.
  if (source_ != 0) return false;
  // Removal needs a confirmed question, so without a way to ask nothing is removed.
  if (services_.prompter == nullptr || services_.embedded) return false;
  const Answer answer = services_.prompter->Ask(Question{
      Text(1288,
           "The selected time range(s) will be removed from the list. The associated archive "
           "data will not be removed. Are you sure you want to remove the selected ranges?"),
      services_.product_name, Buttons::kYesNo, BoxIcon::kQuestion, Answer::kNo});
  if (answer != Answer::kYes) return false;
  std::string ignored;  // a failed rewrite ends the removal without a message
  return RemoveManualLogRanges(services_.manual_log_path, selected, &ignored);
}

}  // namespace mv
