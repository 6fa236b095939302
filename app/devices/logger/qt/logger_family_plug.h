#ifndef MV_APP_DEVICES_LOGGER_QT_LOGGER_FAMILY_PLUG_H_
#define MV_APP_DEVICES_LOGGER_QT_LOGGER_FAMILY_PLUG_H_

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "app/devices/logger/logger_services.h"
#include "app/document/device_families.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/qt/bus_poll_timer.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// The logger family in the running main program: the logger and card
// controls registered over the simulated bus, the bus polled on the window
// thread (so the controls' events arrive there), the card channels'
// values published through the program's own server object, and the
// services its loggers share. One per program; lives as long as the
// document's loggers.
class LoggerFamilyPlug {
 public:
  // `bus` null: the process's default bus.
  // The logger's and its cards' frames open through the program's
  // property-frame opener (OpenPropertyFrame).
  explicit LoggerFamilyPlug(std::shared_ptr<LoggerBus> bus = nullptr, int poll_interval_ms = 50);
  LoggerFamilyPlug(const LoggerFamilyPlug&) = delete;
  LoggerFamilyPlug& operator=(const LoggerFamilyPlug&) = delete;

  // The services; the program sets the document, the main window's members
  // and the owner window before loggers are made.
  LoggerServices& services() { return *services_; }
  std::shared_ptr<const LoggerServices> shared_services() const { return services_; }
  // Plugs the family into the document's families: loggers of
  // configuration files and of the Insert menu's add-logger dialog.
  void Plug(DeviceFamilies* families);
  // The windows of the family (retrieval window, property frames) open over
  // `owner`.
  void SetOwner(QWidget* owner);

  // The program's server object (null: disconnected): the bus publishes
  // the card channels' values through it, and the loggers' server calls
  // go to it.
  void SetServer(std::shared_ptr<RemoteObject> source, int32_t source_id);

  // The add-logger dialog over the owner: the logger (null when cancelled)
  // and the datalog settings read with it.
  LoggerPtr RunAddLoggerDialog(std::string* datalog_settings);

 private:
  std::shared_ptr<LoggerBus> bus_;
  std::shared_ptr<LoggerServices> services_;
  BusPollTimer poll_;
  QPointer<QWidget> owner_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_LOGGER_FAMILY_PLUG_H_
