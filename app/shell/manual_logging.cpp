/*
 * Starts and stops a manually triggered log by driving two interfaces in step: the server, which
 * holds the log groups and their manual rules, and the document, which writes the markers and
 * keeps the active state. Starting makes sure that a log group exists before it touches the rules.
 * Stopping writes its marker first, then switches the rules off and clears away the temporary
 * group.
 */
#include "app/shell/manual_logging.h"

namespace mv {
namespace {

constexpr int kTextNeedsInterval = 1271;
constexpr int kTextNoManualGroups = 1241;

void ShowError(const ManualLogServices& services, int id, const std::string& fallback) {
  if (services.embedded || services.prompter == nullptr) return;
  const std::string text = services.text ? services.text(id, fallback) : fallback;
  services.prompter->Ask(Question{text, services.product_name, Buttons::kOk, BoxIcon::kCritical,
                                  Answer::kOk});
}

}  // namespace

void StartManualLog(const ManualLogServices& services, const std::string& name, bool loadstep) {
  ManualLogDocument* document = services.document;
  ManualLogServer* server = services.server;
  if (document == nullptr || server == nullptr) return;
  server->DisableArchiving(false);
  if (server->LogGroupCount() == 0) {
    document->CreateTemporaryLogGroup(kTemporaryLogGroup, loadstep);
    // Counted again because the document makes no group when no channel has an interval; still
    // zero means there is nothing to log.
    if (server->LogGroupCount() == 0) {
      ShowError(services, kTextNeedsInterval,
                "At least one channel must have a measurement interval (see Channel View, "
                "column 'interval')!");
      return;
    }
  }
  const bool marked = document->LogStartMarked();
  // Closes a mark that no running log owns, so that the start marker written below does not follow
  // an open one.
  if (!document->ManualLogActive() && marked && !loadstep) document->ManualLogStoreStop(-1);
  if (server->ActivateManualLogRule(-1, true) > 0) {
    if (!document->ManualLogActive()) document->ManualLogStoreStart(name, -1);
    document->SetManualLogActive(true);
  } else {
    ShowError(services, kTextNoManualGroups,
              "No loggroups that can be started manually are currently defined!");
  }
  if (services.refresh_contents) services.refresh_contents();
}

void StopManualLog(const ManualLogServices& services) {
  ManualLogDocument* document = services.document;
  ManualLogServer* server = services.server;
  if (document == nullptr || server == nullptr) return;
  if (document->ManualLogActive()) document->ManualLogStoreStop(-1);
  (void)server->ActivateManualLogRule(-1, false);
  document->SetManualLogActive(false);
  if (server->LogGroupCount() == 1) {
    // The name test spares a lone group that was not made for a manual log.
    if (server->LogGroupName(0) == kTemporaryLogGroup) server->RemoveLogGroup(0);
    if (services.update_log_group_status) services.update_log_group_status();
  }
}

}  // namespace mv
