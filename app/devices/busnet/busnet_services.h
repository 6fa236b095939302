#ifndef MV_APP_DEVICES_BUSNET_BUSNET_SERVICES_H_
#define MV_APP_DEVICES_BUSNET_BUSNET_SERVICES_H_

#include <cstdint>
#include <functional>
#include <string>

namespace mv {

// What the bus-network, Gantner and e.gate devices need of the program
// around them: the main window's refresh requests and visibility, the
// status log, the server and the document. Every member may stay unset
// (tests, no main window yet); the step is then skipped. User-interface
// thread only.
struct BusnetServices {
  // frmMain.RefreshContents / RefreshConnection: only set a flag.
  std::function<void()> refresh_contents;
  std::function<void()> refresh_connection;
  // frmMain.UpdateValues: a channel's balance, tare or units changed.
  std::function<void(int32_t channel_id)> update_values;
  // One line into the day's status log (StoreInLog, kind 0).
  std::function<void(const std::string& line)> store_in_log;
  // While a control works: true disables the main window's input and shows a
  // busy indicator, false gives both back.
  std::function<void(bool busy)> set_main_window_busy;
  // IDataShare.SetChannelDescription on the program's server object.
  std::function<void(int32_t channel_id, const std::string& text)> set_channel_description;
  // clsSettings.MakeUniqueName; unset keeps the name as given.
  std::function<std::string(const std::string& name)> make_unique_name;
  // clsSettings.bDocumentChanged := True.
  std::function<void()> mark_document_changed;
  // An OK message box titled with the product name.
  std::function<void(const std::string& text)> show_message;
  // Runs `task` once after the events waiting now have been handled; unset
  // runs it at once.
  std::function<void(std::function<void()> task)> post;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_BUSNET_SERVICES_H_
