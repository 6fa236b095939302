#ifndef MV_APP_APP_CONNECTOR_H_
#define MV_APP_APP_CONNECTOR_H_

#include <functional>
#include <string>

#include "app/shell/connector.h"
#include "app/shell/manual_logging.h"

namespace mv {

class clsSettings;
class DataHub;
class FrmMain;
class MainForm;
class Prompter;

// Manual logging's view of the program's document: the two states. The
// document writes no markers here yet and defines no temporary log group,
// so a manual log needs a log group with a manual rule in the
// configuration.
class SettingsManualLog : public ManualLogDocument {
 public:
  explicit SettingsManualLog(clsSettings* settings) : settings_(settings) {}
  bool LogStartMarked() const override;
  bool ManualLogActive() const override;
  void SetManualLogActive(bool active) override;
  void CreateTemporaryLogGroup(const std::string&, bool) override {}
  void ManualLogStoreStart(const std::string& name, int32_t rule) override;
  void ManualLogStoreStop(int32_t rule) override;

 private:
  clsSettings* settings_;
};

// Manual logging's view of the server, through the program's connection.
// Every call does nothing (and counts 0) while not connected.
class HubManualLogServer : public ManualLogServer {
 public:
  explicit HubManualLogServer(DataHub* hub) : hub_(hub) {}
  void DisableArchiving(bool disable) override;
  int32_t LogGroupCount() override;
  int32_t ActivateManualLogRule(int32_t rule, bool activate) override;
  std::string LogGroupName(int16_t group) override;
  void RemoveLogGroup(int16_t group) override;

 private:
  DataHub* hub_;
};

// What automation clients reach in the running program: the main window's
// logic until the window has closed, the document, and manual logging.
// Everything must outlive it; user-interface thread only.
class AppConnectorTarget : public ConnectorTarget {
 public:
  AppConnectorTarget(MainForm* form, FrmMain* window, clsSettings* settings,
                     ManualLogServices manual_log)
      : form_(form), window_(window), settings_(settings), manual_log_(std::move(manual_log)) {}

  MainForm* main_form() override { return window_closed_ ? nullptr : form_; }
  int32_t GetChannelByName(const std::string& name) override;
  void StartManualLog(const std::string& name, bool loadstep) override;
  void StopManualLog() override;
  bool CloseMainWindow() override;
  // The window was closed by other means (the user).
  void WindowClosed() { window_closed_ = true; }

 private:
  MainForm* form_;
  FrmMain* window_;
  clsSettings* settings_;
  ManualLogServices manual_log_;
  bool window_closed_ = false;
};

}  // namespace mv

#endif  // MV_APP_APP_CONNECTOR_H_
