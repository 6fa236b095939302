/*
 * Registers the logger controls on one shared bus and hands the bus, a shared services object and
 * the add-logger dialog to the rest of the program. Loggers reach the windows and the server
 * through callbacks stored in the services. SetOwner and SetServer may run after construction,
 * since the owner is looked up when a window opens.
 */
#include "app/devices/logger/qt/logger_family_plug.h"

#include "app/devices/logger/vantrel_family.h"
#include "app/devices/logger/logger_server_calls.h"
#include "app/devices/logger/qt/dlg_retrieve_datalog_data.h"
#include "app/devices/logger/qt/frm_device_type_dialog.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/devices/logger/vantrel_family.h"
#include "controls/core/control_registry.h"
#include "controls/logger/data_share_publisher.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/qt/logger_connection_page.h"

namespace mv {

// poll_ takes bus_, not the parameter, which has been moved from; bus_ must therefore stay
// declared before poll_.
LoggerFamilyPlug::LoggerFamilyPlug(std::shared_ptr<LoggerBus> bus, int poll_interval_ms)
    : bus_(bus ? std::move(bus) : LoggerBus::Default()),
      services_(std::make_shared<LoggerServices>()),
      poll_(bus_, poll_interval_ms) {
  (void)RegisterLoggerControls(ControlRegistry::Instance(), bus_);
  RegisterLoggerPropertyPages();
  // Captures this, so the plug has to outlive whatever may still call the callback.
  services_->show_retrieval_progress = [this](const std::shared_ptr<clsVantrelDevice>& logger) {
    ShowRetrieveDatalogData(owner_, logger);
  };
}

void LoggerFamilyPlug::Plug(DeviceFamilies* families) {
  PlugLoggerFamily(families, services_,
                   [this](std::string* settings) { return RunAddLoggerDialog(settings); });
}

void LoggerFamilyPlug::SetOwner(QWidget* owner) { owner_ = owner; }

void LoggerFamilyPlug::SetServer(std::shared_ptr<RemoteObject> source, int32_t source_id) {
  if (!source) {
    bus_->SetPublisher(nullptr);
    ConnectLoggerServer(services_.get(), nullptr);
    return;
  }
  // The publisher and the call lambda below each get their own reference to source.
  bus_->SetPublisher(
      std::make_shared<DataSharePublisher>(source, static_cast<uint32_t>(source_id)));
  ConnectLoggerServer(services_.get(), [source](DispId dispid, ArgumentList& args) {
    return source->Invoke(dispid, args);
  });
}

LoggerPtr LoggerFamilyPlug::RunAddLoggerDialog(std::string* datalog_settings) {
  return ShowAddLoggerDialog(owner_, services_, datalog_settings);
}

}  // namespace mv
