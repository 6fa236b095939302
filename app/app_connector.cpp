/*
 * Connects the document, the server connection and the main window to automation clients and
 * manual logging. AppConnectorTarget passes start and stop requests to free functions working on
 * its ManualLogServices. SettingsManualLog turns store markers into a flag in the settings, and
 * HubManualLogServer asks the hub for its source on each call, so a connection made or lost
 * between calls counts at once.
 */
#include "app/app_connector.h"

#include "app/document/settings.h"
#include "app/frm_main.h"
#include "app/shell/data_hub.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

bool SettingsManualLog::LogStartMarked() const { return settings_->LogStartMarked; }
bool SettingsManualLog::ManualLogActive() const { return settings_->ManualLogActive(); }
void SettingsManualLog::SetManualLogActive(bool active) { settings_->SetManualLogActive(active); }
void SettingsManualLog::ManualLogStoreStart(const std::string&, int32_t) {
  settings_->LogStartMarked = true;
}
void SettingsManualLog::ManualLogStoreStop(int32_t) { settings_->LogStartMarked = false; }

void HubManualLogServer::DisableArchiving(bool disable) {
  // The local shared_ptr keeps the server object alive until the call returns.
  std::shared_ptr<RemoteObject> server = hub_->source();
  if (server == nullptr) return;
  ArgumentList args{{Variant(disable), false}};
  (void)server->Invoke(kDispDisableArchiving, args);
}

int32_t HubManualLogServer::LogGroupCount() {
  return hub_->source() == nullptr ? 0 : hub_->LogGroupCount();
}

int32_t HubManualLogServer::ActivateManualLogRule(int32_t rule, bool activate) {
  std::shared_ptr<RemoteObject> server = hub_->source();
  if (server == nullptr) return 0;
  ArgumentList args{{Variant(rule), false}, {Variant(activate), false}};
  const InvokeResult result = server->Invoke(kDispActivateManualLogRule, args);
  int32_t count = 0;
  // A failed call and a result that does not convert both count as 0, the same answer as without a
  // connection.
  return SUCCEEDED(result.hr) && SUCCEEDED(result.value.ToInt32(&count)) ? count : 0;
}

std::string HubManualLogServer::LogGroupName(int16_t group) {
  return hub_->source() == nullptr ? "" : hub_->LogGroupName(group);
}

void HubManualLogServer::RemoveLogGroup(int16_t group) {
  if (hub_->source() != nullptr) hub_->RemoveLogGroup(group);
}

int32_t AppConnectorTarget::GetChannelByName(const std::string& name) {
  return settings_->GetChannelByName(name);
}

void AppConnectorTarget::StartManualLog(const std::string& name, bool loadstep) {
  // The mv:: is needed: unqualified, the name would find this member instead of the free function.
  mv::StartManualLog(manual_log_, name, loadstep);
}

void AppConnectorTarget::StopManualLog() { mv::StopManualLog(manual_log_); }

bool AppConnectorTarget::CloseMainWindow() {
  if (!window_->close()) return false;
  // Set only once the window has agreed to close; after a refusal main_form() keeps answering the
  // form.
  window_closed_ = true;
  return true;
}

}  // namespace mv
