#ifndef MV_APP_DOCUMENT_ADAPTERS_MAIN_FORM_HOST_H_
#define MV_APP_DOCUMENT_ADAPTERS_MAIN_FORM_HOST_H_

#include <functional>
#include <optional>
#include <vector>

#include "app/document/document_host.h"
#include "app/shell/main_form.h"
#include "app/shell/prompter.h"

namespace mv {

// The main window as the configuration document calls it: refresh
// requests, the title, view records and message boxes go to the window's
// logic and its prompter. Both must outlive this object.
class MainFormHost : public DocumentHost {
 public:
  MainFormHost(MainForm* form, Prompter* prompter) : form_(form), prompter_(prompter) {}

  void RefreshContents() override { form_->RefreshContents(); }
  void UpdateLoggingButtons() override { form_->UpdateLoggingButtons(); }
  void UpdateLogGroupStatus() override { form_->UpdateLogGroupStatus(); }
  void SetDocumentTitle(const std::string& path) override { form_->SetDocumentTitle(path); }
  void CloseForm(const std::string& form_type) override { form_->CloseForm(form_type); }
  // The view kind (view_kinds.h) whose record section it is.
  std::optional<ViewOfRecord> ViewKindOfRecord(const std::string& section) const override;
  HRESULT LoadViewRecord(const std::string& form_type, ViewOpening how,
                         const PropertyBag& bag) override;
  bool StoreViewRecords(std::vector<PropertyBag>* records) override;
  int16_t ShowMessage(const std::string& text, const std::string& title,
                      MessageKind kind) override;
  // The module-configuration progress dialog of the bus-network family,
  // modal over the main window; nothing until the family sets it.
  void SetBusscanProgress(std::function<void(const std::vector<GantnerFamilyDevice*>&)> show) {
    busscan_progress_ = std::move(show);
  }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>& devices) override {
    if (busscan_progress_) busscan_progress_(devices);
  }
  void RefreshConnection() override { form_->RefreshConnection(); }
  void UpdateValues(int32_t channel_id) override { form_->UpdateValues(channel_id); }
  void StoreInLog(const std::string& line) override { form_->StoreInLog(line); }

 private:
  MainForm* form_;
  Prompter* prompter_;
  std::function<void(const std::vector<GantnerFamilyDevice*>&)> busscan_progress_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTERS_MAIN_FORM_HOST_H_
