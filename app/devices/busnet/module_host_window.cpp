/*
 * Turns the events of a module-network control into calls on the program's service callbacks. The
 * constructor registers a sink that unpacks the event arguments and calls the matching handler;
 * the destructor removes it. Status reports are compared with the last one, so only a change is
 * logged and refreshes the connection display. Callbacks may be unset, so each is tested before
 * its call.
 */
#include "app/devices/busnet/module_host_window.h"

#include "app/devices/busnet/busnet_status.h"
#include "app/document/document_context.h"

namespace mv {

ModuleHostWindow::ModuleHostWindow(std::shared_ptr<ModuleNetworkCtrl> control,
                                   BusnetServices services, Texts texts)
    : control_(std::move(control)), services_(std::move(services)), texts_(std::move(texts)) {
  // No sink is registered here and cookie_ stays 0, which makes the destructor skip Unadvise.
  if (control_ == nullptr) return;
  // The sink holds the window only weakly: the control may outlive it.
  auto sink = std::make_shared<FunctionEventSink>(
      [this, alive = std::weak_ptr<ModuleNetworkCtrl>(control_)](DispId dispid,
                                                                  const ArgumentList& args) {
        if (alive.expired()) return S_OK;
        switch (dispid) {
          case gantner_events::kStatusChanged: {
            int16_t status = 0;
            // An event without arguments counts as status 0.
            if (!args.empty()) (void)args[0].value.ToInt16(&status);
            OnStatusChanged(status);
            break;
          }
          case gantner_events::kConfigurationChanged:
            OnConfigurationChanged();
            break;
          case gantner_events::kBusyChanged: {
            bool busy = false;
            if (!args.empty()) (void)args[0].value.ToBool(&busy);
            OnBusyChanged(busy);
            break;
          }
          default:
            break;
        }
        return S_OK;
      });
  (void)control_->Advise(sink, &cookie_);
}

ModuleHostWindow::~ModuleHostWindow() {
  // The sink captures a plain this, so it has to be removed before the window goes; a later event
  // would otherwise reach a destroyed object.
  if (control_ != nullptr && cookie_ != 0) (void)control_->Unadvise(cookie_);
}

void ModuleHostWindow::OnStatusChanged(int16_t status) {
  std::string name = texts_.fallback_name;
  if (const auto device = Device()) name = device->Name();
  // last_status_ starts at -1, so a first report of 0 still gets through.
  if (status == last_status_) return;
  // Stored before the callbacks run, so LastStatus already gives the new state to code they call.
  last_status_ = status;
  // A state the controls do not report is logged as unknown.
  const int text_id =
      status >= 0 && status <= 2 ? texts_.state_text_ids[status] : kTextUnknown;
  if (services_.store_in_log) services_.store_in_log(StatusLogLine(DocumentText(text_id), name));
  if (services_.refresh_connection) services_.refresh_connection();
}

void ModuleHostWindow::OnConfigurationChanged() {
  if (services_.refresh_contents) services_.refresh_contents();
}

void ModuleHostWindow::OnBusyChanged(bool busy) {
  if (services_.set_main_window_busy) services_.set_main_window_busy(busy);
}

}  // namespace mv
