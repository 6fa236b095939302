#ifndef MV_APP_SHELL_MANUAL_LOGGING_H_
#define MV_APP_SHELL_MANUAL_LOGGING_H_

#include <cstdint>
#include <functional>
#include <string>

#include "app/shell/prompter.h"

namespace mv {

// What manual logging needs of the configuration document: its two states
// and the markers it writes into the manual log file.
class ManualLogDocument {
 public:
  virtual ~ManualLogDocument() = default;
  // A start marker is written and its stop marker is still missing.
  virtual bool LogStartMarked() const = 0;
  virtual bool ManualLogActive() const = 0;
  // Also updates the window's logging buttons and menus.
  virtual void SetManualLogActive(bool active) = 0;
  // Defines the log group `name` with one manual log rule (with the
  // one-value flag for a load step) over the channels that have a
  // measurement interval; none when no channel has one.
  virtual void CreateTemporaryLogGroup(const std::string& name, bool loadstep) = 0;
  // Start marker (the document may choose or ask for an empty name) and
  // stop marker of manual-log rule `rule` (-1: every manual rule).
  virtual void ManualLogStoreStart(const std::string& name, int32_t rule) = 0;
  virtual void ManualLogStoreStop(int32_t rule) = 0;
};

// What manual logging needs of the data-sharing server.
class ManualLogServer {
 public:
  virtual ~ManualLogServer() = default;
  virtual void DisableArchiving(bool disable) = 0;
  virtual int32_t LogGroupCount() = 0;
  // Switches manual rule `rule` (-1: every rule of the manual type); the
  // number of rule entries switched.
  virtual int32_t ActivateManualLogRule(int32_t rule, bool activate) = 0;
  virtual std::string LogGroupName(int16_t group) = 0;
  virtual void RemoveLogGroup(int16_t group) = 0;
};

// The name of the log group made for a manual log when none is defined.
inline constexpr char kTemporaryLogGroup[] = "*TEMP*";

// Everything the two routines work with. `document` or `server` null (no
// configuration open, or no server connection) makes both do nothing.
struct ManualLogServices {
  ManualLogDocument* document = nullptr;
  ManualLogServer* server = nullptr;
  Prompter* prompter = nullptr;
  // Started for automation: no message boxes.
  bool embedded = false;
  std::string product_name;
  // The localised text of a string id, with an English fallback.
  std::function<std::string(int id, const std::string& fallback)> text;
  std::function<void()> refresh_contents;
  std::function<void()> update_log_group_status;
};

// Starts a manual log named `name` (empty: the document chooses): makes a
// temporary group when the server has none, closes an open start marker
// (unless `loadstep`), switches the manual rules on and writes the start
// marker when no manual log was running. User-interface thread only.
void StartManualLog(const ManualLogServices& services, const std::string& name, bool loadstep);

// Stops the manual log: stop marker when one runs, manual rules off, and a
// lone temporary group removed.
void StopManualLog(const ManualLogServices& services);

}  // namespace mv

#endif  // MV_APP_SHELL_MANUAL_LOGGING_H_
