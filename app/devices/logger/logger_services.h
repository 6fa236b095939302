#ifndef MV_APP_DEVICES_LOGGER_LOGGER_SERVICES_H_
#define MV_APP_DEVICES_LOGGER_LOGGER_SERVICES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/basic_channel.h"
#include "controls/core/control_object.h"
#include "controls/core/control_registry.h"
#include "platform/clock.h"
#include "platform/hresult.h"

namespace mv {

class clsSettings;
class clsVantrelDevice;

// What the log-start dialog (frmLogStartTime) is asked and answers when a
// logger's data are retrieved.
struct LogStartRequest {
  std::string name;         // prefilled; the entered name on return
  bool ask_time = false;    // false: only the name is asked
  int64_t min_time = 0;     // the lowest start time accepted (FILETIME bits)
  int64_t time = 0;         // the entered start time on return
};

// What a logger reaches outside itself: the process's control classes, the
// clock, the document and its main window, the data-sharing server and the
// logger family's windows. Every member may stay unset: the step it serves
// is then skipped (no server: nothing is forced or asked; no window: no
// dialog is shown and the retrieval is not started). User-interface thread
// only; the composition of the program fills it once and shares it among
// its loggers.
struct LoggerServices {
  // Where the logger control is created; null: the process's registry.
  ControlRegistry* registry = nullptr;
  // The clock of the firmware read time; null: the system clock.
  const Clock* clock = nullptr;
  // The document: unique names, the manual log's name and state, address
  // changes and, through its host, messages and refresh requests. Not owned.
  clsSettings* document = nullptr;

  // A status-log line and frmMain.RefreshConnection; unset: through the
  // document's main window.
  std::function<void(const std::string& text)> store_in_log;
  std::function<void()> refresh_connection;
  // Manual-log markers (StoreLogStartMarker, StoreLogStopMarker).
  std::function<void(int32_t rule, int64_t time)> store_log_start_marker;
  std::function<void(int32_t rule, int64_t time, const std::string& name)> store_log_stop_marker;

  // IDataShare.ForceArchiving, GetMostRecentArchiveTimestamp and
  // GetChannelLogActivation; unset while the program holds no server
  // object.
  std::function<HRESULT(int32_t id, int32_t mask, bool on)> force_archiving;
  std::function<HRESULT(int32_t id, int32_t mask, int64_t* time)> most_recent_archive_timestamp;
  std::function<HRESULT(const std::vector<int32_t>& ids, std::vector<bool>* active)>
      channel_log_activation;

  // The log-start dialog, modal over the main window: true when confirmed.
  std::function<bool(LogStartRequest* request)> ask_log_start;
  // Opens the modeless retrieval window (dlgRetrieveDatalogData) over the
  // logger.
  std::function<void(const std::shared_ptr<clsVantrelDevice>& logger)> show_retrieval_progress;
  // The property frame over one control, captioned `caption`; returns when
  // the user closed it. Unset: the program's opener (OpenPropertyFrame).
  std::function<void(const std::shared_ptr<ControlObject>& control, const std::string& caption)>
      show_property_frame;

  // A new channel object of the card class for a card code, or null;
  // unset: the family's own card channels (NewCardChannelOf).
  std::function<ChannelPtr(int32_t card)> new_card_channel;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_LOGGER_SERVICES_H_
