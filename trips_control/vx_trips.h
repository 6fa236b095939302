#ifndef MV_TRIPS_CONTROL_VX_TRIPS_H_
#define MV_TRIPS_CONTROL_VX_TRIPS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "common/locale_info.h"
#include "common/localize.h"
#include "platform/hresult.h"
#include "platform/property_bag.h"
#include "trips_control/external_app.h"
#include "trips_control/trip_channel_list.h"
#include "trips_control/trip_history.h"
#include "trips_control/trips_server.h"

namespace mv {

// Sink mask of the control: channel and trip-definition changes, trips and
// double-valued values of every channel.
inline constexpr int32_t kTripsSinkMask = 13;
inline constexpr int64_t kTripsSinkIntervalMs = 100;

// Limits of PresentedAccuracy.
inline constexpr int16_t kMinAccuracy = 3;
inline constexpr int16_t kMaxAccuracy = 20;
inline constexpr int16_t kDefaultAccuracy = 4;

// The most execute trips or stored channels a control accepts from a caller
// or a stored configuration.
inline constexpr int32_t kMaxExecuteTrips = 10000;
inline constexpr int32_t kMaxStoredChannels = 1000000;

// String ids of the control library used by the logic.
inline constexpr int kStrDefaultGroupName = 1015;
inline constexpr int kStrDefaultLogFile = 1101;
// "Trip #|1": the header of a trip column of the status table.
inline constexpr int kStrTripHeader = 1031;

// What the control takes from its surroundings; tests replace each part.
struct VxTripsEnvironment {
  // Interface language (7 German, 9 English, 12 French, 19 Dutch).
  int32_t language_id = 9;
  LocaleInfo locale;
  const Clock* clock = &SystemClock::Instance();
  ProgramLauncher* launcher = &SpawnLauncher::Instance();
  // Folder of log files named without a folder; empty: the suite home.
  std::string data_dir;
};

// The environment of the running process: the user's interface language and
// locale, the system clock and the real launcher.
VxTripsEnvironment ProcessVxTripsEnvironment();

// The language offset of the string table for `language_id`.
int LanguageOffsetFor(int32_t language_id);

// What the host learns from the control. Any may be empty.
struct VxTripsNotifications {
  std::function<void()> change_name;     // event ChangeName
  std::function<void()> config_change;   // event ConfigChange
  // A persisted property changed, by its name ("Name", "ShowAsHistory").
  std::function<void(std::string_view property)> property_changed;
};

// The drawing side of the control, attached by a window that shows it.
// Without one the control keeps its state and the changed flag only.
class VxTripsView {
 public:
  virtual ~VxTripsView() = default;
  // Draws the status table or the history now (the changed flag is the
  // control's; the view clears it through ClearChanged when it may).
  virtual void Redraw() = 0;
  // Draws into the surface; width and height come back as the content size.
  virtual void PrintStatus(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;
  virtual void PrintHistory(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;
  virtual void ShowChannelSelection() = 0;
  virtual void ShowProperties() = 0;
  // The control's font was set.
  virtual void FontChanged() = 0;
};

// The trips control VX_Trips: for a list of the server's channels it keeps
// the state of their four trips and a history of trip events, writes each
// event to a log file on request and starts an outside program when chosen
// trips activate. Lives on its host's UI thread: every member and every
// server event runs there, one at a time, so nothing here locks.
class VX_Trips final : public TripsServerEvents {
 public:
  // Creates a control on `server`: registers its sink and lists every channel
  // the server knows. A failure of the server ends the creation with its
  // HRESULT.
  [[nodiscard]] static HRESULT Create(std::unique_ptr<TripsServer> server,
                                      VxTripsEnvironment environment,
                                      std::unique_ptr<VX_Trips>* out);
  ~VX_Trips() override;
  VX_Trips(const VX_Trips&) = delete;
  VX_Trips& operator=(const VX_Trips&) = delete;

  void SetNotifications(VxTripsNotifications notifications);
  // Attaches the drawing side (null detaches it). The view must outlive its
  // attachment.
  void SetView(VxTripsView* view) { view_ = view; }

  // Properties. Setters that change a persisted value report it (see
  // VxTripsNotifications); PresentedAccuracy is kept within 3..20.
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  const UiFont& Font() const { return font_; }
  void SetFont(const UiFont& font);
  bool HideTripless() const { return hide_tripless_; }
  void SetHideTripless(bool value);
  bool ShowAsHistory() const { return show_as_history_; }
  void SetShowAsHistory(bool value);
  int16_t PresentedAccuracy() const { return accuracy_; }
  void SetPresentedAccuracy(int32_t value);
  bool LogActive() const { return log_active_; }
  void SetLogActive(bool value);
  const std::string& LogFilename() const { return log_filename_; }
  void SetLogFilename(const std::string& value);

  // The channel list. Positions count from 1; DISP_E_BADINDEX outside
  // 1..ChannelCount().
  int32_t ChannelCount() const { return channels_.Count(); }
  [[nodiscard]] HRESULT ChannelID(int32_t position, int32_t* id) const;
  [[nodiscard]] HRESULT ChannelName(int32_t position, std::string* name) const;
  [[nodiscard]] HRESULT ChannelDescription(int32_t position, std::string* description) const;

  // Adds or refreshes `id` from the server; a channel the server does not
  // know is removed instead. Nothing for -1. Fails only when the server
  // call fails.
  [[nodiscard]] HRESULT AddChannel(int32_t id);
  void RemoveChannel(int32_t id);
  void RemoveAllChannels();
  bool IsChannelKnown(int32_t id) const { return channels_.Find(id) != nullptr; }
  [[nodiscard]] HRESULT UpdateChannel(int32_t id) { return AddChannel(id); }
  // Makes the list exactly the first `count` of `ids` (those the server
  // knows) in that order. E_INVALIDARG, list unchanged, when `count` is
  // negative or larger than `ids`.
  [[nodiscard]] HRESULT SetChannels(int32_t count, std::span<const int32_t> ids);
  // Moves the listed ones of the first `count` of `ids` to the front in that
  // order. E_INVALIDARG as SetChannels.
  [[nodiscard]] HRESULT SortChannels(int32_t count, std::span<const int32_t> ids);

  // Values. AddValues applies the last element of each run of one channel;
  // nothing for a count below 1; E_INVALIDARG when an array holds fewer than
  // `count` elements.
  void AddValue(int32_t id, double value, int64_t time = 0, uint8_t quality = 192);
  [[nodiscard]] HRESULT AddValues(int32_t count, std::span<const int32_t> ids,
                                  std::span<const double> values, std::span<const int64_t> times,
                                  std::span<const uint8_t> qualities, bool is_sorted = false);

  // History. AddHistoryValue records one trip event, appends it to the log
  // file when LogActive and marks the view changed. E_INVALIDARG, nothing
  // recorded, for a trip number outside 0..3 or a type outside 0..63.
  [[nodiscard]] HRESULT AddHistoryValue(int32_t id, const std::string& trip_name, double value,
                                        double level, int16_t trip_type, bool raise,
                                        int16_t trip_number, int64_t time);
  // The text of history slot `pos`; empty outside the ring.
  std::string MakeLogLine(int32_t pos) const;
  const TripHistory& History() const { return history_; }

  // Drawing and dialogs (through the attached view).
  void UpdateView();
  void RefreshContents();
  void PrintStatus(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
  void PrintHistory(int32_t* left, int32_t* top, int32_t* width, int32_t* height);
  void ShowChannelSelection();
  void ShowProperties();
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  void ClearChanged() { changed_ = false; }

  // Persistence: the container's new-instance, read and write, and the
  // host's pair that adds the channel list.
  void InitNewProperties();
  void ReadProperties(const PropertyBag& bag);
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) const;
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) const;
  // Reads the properties, then makes the list the stored channels in their
  // stored order. E_INVALIDARG, list unchanged, for a negative or huge
  // channel count.
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag);

  // External application.
  const std::string& ExternalApplication() const { return external_app_; }
  void SetExternalApplication(const std::string& value) { external_app_ = value; }
  bool ExecuteExternal() const { return execute_external_; }
  void SetExecuteExternal(bool value) { execute_external_ = value; }
  float ExecuteDelay() const { return execute_delay_; }
  void SetExecuteDelay(float value) { execute_delay_ = value; }
  bool CanCloseControl() const;
  // Starts the command line now (nothing when it is empty). A program that
  // cannot be started fails silently apart from one diagnostic line.
  void ExecuteExternalNow();
  // Copies the execute trips into the two arrays, each made n + 1 long;
  // returns n.
  int32_t GetExecuteTrips(std::vector<int32_t>* ids, std::vector<int16_t>* trip_numbers) const;
  // E_INVALIDARG, list unchanged, for a negative count, one above
  // kMaxExecuteTrips, or arrays shorter than the count.
  [[nodiscard]] HRESULT SetExecuteTrips(int32_t count, std::span<const int32_t> ids,
                                        std::span<const int16_t> trip_numbers);

  // For the drawing side.
  const TripChannelList& Channels() const { return channels_; }
  const LocaleInfo& Locale() const { return environment_.locale; }
  int LanguageOffset() const { return lang_offset_; }
  // The header of trip column `trip` (1-4) of the status table, in the
  // control's language ("Trip #1").
  std::string TripHeader(int trip) const;
  int32_t LanguageId() const { return environment_.language_id; }
  TripsServer& Server() { return *server_; }

  // Server events.
  void OnNewMeasValue(int32_t id, double value, int64_t time, uint8_t quality) override;
  void OnNewMeasValues(int32_t count, std::span<const int32_t> ids, std::span<const double> values,
                       std::span<const int64_t> times,
                       std::span<const uint8_t> qualities) override;
  void OnChannelChanged(int32_t id) override;
  void OnTripInformationChanged(int32_t id) override;
  void OnNewTrips(int32_t count, std::span<const int32_t> ids,
                  std::span<const int16_t> trip_numbers, std::span<const bool> activations,
                  std::span<const int64_t> times, std::span<const double> values) override;

 private:
  VX_Trips(std::unique_ptr<TripsServer> server, VxTripsEnvironment environment);
  [[nodiscard]] HRESULT Initialise();
  std::string DefaultName() const;
  std::string DefaultLogFilename() const;
  void ReportChange(std::string_view property, bool config_change);
  // Starts the outside program when `id`'s trip `trip_number` is chosen and
  // the minimum time has passed.
  void CheckLaunch(int32_t id, int trip_number);
  void WriteLogLine(const HistoryEntry& entry);

  std::unique_ptr<TripsServer> server_;
  VxTripsEnvironment environment_;
  VxTripsNotifications notifications_;
  VxTripsView* view_ = nullptr;
  int lang_offset_ = 0;

  TripChannelList channels_;
  TripHistory history_;
  bool changed_ = false;

  std::string name_;
  UiFont font_;
  bool show_as_history_ = false;
  bool hide_tripless_ = false;
  bool log_active_ = false;
  std::string log_filename_;
  int16_t accuracy_ = kDefaultAccuracy;

  std::string external_app_;
  bool execute_external_ = false;
  float execute_delay_ = 0;
  std::vector<int32_t> execute_ids_;
  std::vector<int16_t> execute_trip_numbers_;
  FileTime last_start_ = 0;
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_VX_TRIPS_H_
