/*
 * Brings the server's manual log rules and the document's log markers into step when a manual log
 * starts or stops. Both routines do nothing unless document, logging control and server are all
 * set, and return the first failed HRESULT, leaving earlier steps in place. ManualLogActive links
 * the two: a start sets it once rules were switched on, and a stop writes markers only while it is
 * set.
 */
#include "app/document/manual_logging.h"

#include "app/document/document_context.h"

namespace mv {
namespace {

constexpr int32_t kNoMeasuringChannelTextID = 1271;
constexpr int32_t kNoManualGroupTextID = 1241;
constexpr int32_t kAllManualRules = -1;
// StopManualLog recognises the temporary group by this name alone.
constexpr const char* kTemporaryGroup = "*TEMP*";

}  // namespace

void ManualLogging::Show(int32_t text_id) const {
  if (Program().embedded) return;
  if (DocumentHost* host = document_->host()) {
    host->ShowMessage(DocumentText(text_id), DocumentText(Program().edition.product_name_id),
                      MessageKind::kError);
  }
}

HRESULT ManualLogging::StartManualLog(const std::string& name, bool loadstep) {
  if (server_ == nullptr || document_ == nullptr || logging_ == nullptr) return S_OK;
  HRESULT hr = server_->DisableArchiving(false);
  if (FAILED(hr)) return hr;
  int16_t groups = 0;
  if (FAILED(hr = server_->LogGroupCount(&groups))) return hr;
  // Creation may return S_FALSE with nothing made, which FAILED does not catch, so the groups are
  // counted again.
  if (groups == 0) {
    if (FAILED(hr = logging_->CreateTemporaryLogGroup(kTemporaryGroup, loadstep))) return hr;
    if (FAILED(hr = server_->LogGroupCount(&groups))) return hr;
    if (groups == 0) {
      Show(kNoMeasuringChannelTextID);
      return S_OK;
    }
  }
  // The start line is written only while LogStartMarked is clear, so a leftover mark would
  // suppress the new period's line.
  if (!document_->ManualLogActive() && document_->LogStartMarked && !loadstep) {
    if (FAILED(hr = logging_->ManualLogStoreStop(kAllManualRules))) return hr;
  }
  int16_t switched = 0;
  if (FAILED(hr = server_->ActivateManualLogRule(kAllManualRules, true, &switched))) return hr;
  if (switched > 0) {
    // Starting again during a running log switches the rules on but keeps the open period and its
    // name.
    if (!document_->ManualLogActive()) logging_->ManualLogStoreStart(name, kAllManualRules);
    document_->SetManualLogActive(true);
  } else {
    Show(kNoManualGroupTextID);
  }
  if (DocumentHost* host = document_->host()) host->RefreshContents();
  return S_OK;
}

HRESULT ManualLogging::StopManualLog() {
  if (server_ == nullptr || document_ == nullptr || logging_ == nullptr) return S_OK;
  HRESULT hr = S_OK;
  if (document_->ManualLogActive()) {
    // On failure the rules stay on and ManualLogActive stays set, so a later stop tries again.
    if (FAILED(hr = logging_->ManualLogStoreStop(kAllManualRules))) return hr;
  }
  int16_t switched = 0;
  if (FAILED(hr = server_->ActivateManualLogRule(kAllManualRules, false, &switched))) return hr;
  document_->SetManualLogActive(false);
  int16_t groups = 0;
  if (FAILED(hr = server_->LogGroupCount(&groups))) return hr;
  // With exactly one group, index 0 below can only mean that group.
  if (groups != 1) return S_OK;
  std::string group_name;
  bool found = false;
  if (FAILED(hr = server_->GetLogGroup(0, &group_name, &found))) return hr;
  if (found && group_name == kTemporaryGroup) {
    if (FAILED(hr = server_->RemoveLogGroup(0))) return hr;
  }
  if (DocumentHost* host = document_->host()) host->UpdateLogGroupStatus();
  return S_OK;
}

}  // namespace mv
