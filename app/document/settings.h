#ifndef MV_APP_DOCUMENT_SETTINGS_H_
#define MV_APP_DOCUMENT_SETTINGS_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/document/adapter_devices.h"
#include "app/document/basic_channel.h"
#include "app/document/document_host.h"
#include "app/document/document_server.h"
#include "controls/logging/archive_reader.h"
#include "app/document/document_services.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "common/device_kind.h"
#include "controls/vchannel/vchannel.h"

namespace mv {

// Table sizes of the document.
inline constexpr int kMaxLoggers = 256;
inline constexpr int kMaxBusNetworks = 4;
inline constexpr int kMaxMeasuringSystems = 4;
inline constexpr int kMaxGantners = 1;
inline constexpr int kMaxEGates = 8;
// View records a configuration may hold: more windows than anyone works
// with, few enough to open within seconds.
inline constexpr int kMaxViewRecords = 100;

// Device numbers (device-tree keys) of the non-logger tables.
inline constexpr int16_t kVirtualGroupDeviceNumber = 259;
inline constexpr int16_t kFirstBusNetworkDeviceNumber = 260;
inline constexpr int16_t kGantnerDeviceNumber = 265;
inline constexpr int16_t kFirstEGateDeviceNumber = 280;
inline constexpr int16_t kFirstMeasuringSystemDeviceNumber = 300;

// A registry record of a logger (clsCollectionDevice), keyed by its
// connect string.
struct clsCollectionDevice {
  int16_t Number = 0;  // internal number 0..255
  int16_t Address = 0;
  int32_t CommType = 0;
  int32_t CommNumber = 0;
};

// Where an identifier lives (GetDeviceSlotChannelNrByID). kind 0 means no
// device of the document owns it; device is then -1 for an identifier of
// the program's own source whose logger or channel is absent.
struct ChannelAddress {
  int32_t kind = 0;
  int16_t device = 0;
  int16_t port = 0;
  int16_t slot = 0;     // logger slot, bus node or module address
  int16_t channel = 0;  // channel number, index or combined code
};

// The configuration document of the main program: one instance for the
// whole run. It owns every device and the virtual-channel control, keeps
// the logger registry, answers channel lookups (with a cache of the channel
// objects it hands out), names things uniquely, and loads, stores and
// exports the configuration file. User-interface thread only.
//
// Every index and count from outside is checked against the real tables: an
// out-of-range one is "not found" (gets give null, lets are ignored).
class clsSettings {
 public:
  // Creates the document and empties it (Cleanup); the first one made
  // becomes the program's document (DocumentContext::settings) unless one is
  // set already. Check CleanupFailed(): when a component could not be
  // created the program must end.
  explicit clsSettings(DocumentServices services = {});
  ~clsSettings();
  clsSettings(const clsSettings&) = delete;
  clsSettings& operator=(const clsSettings&) = delete;

  // The main window (null while there is none) and the server connection
  // (gDataShare; null while not connected). Neither is owned.
  void SetHost(DocumentHost* host) { host_ = host; }
  // The log-rules component defines its rules through the same server when
  // that also serves log rules (DataShareClient does).
  void SetServer(DocumentServer* server);
  // Where the extractor reads archives (null: extraction fails with "not
  // connected"). Not owned.
  void SetArchiveReader(ArchiveReader* reader);
  DocumentHost* host() const { return host_; }
  // Where the virtual-channel control hands its channels for calculation
  // (a VChannelsServerSink once the server is connected; null: nowhere).
  // Not owned; applies to the control now and to every later one.
  void SetVirtualChannelSink(VirtualChannelSink* sink);
  DocumentServer* server() const { return server_; }

  // --- public fields, in the program's order ---
  int32_t nLogFileCounter = 0;
  std::string szLogFile = "logfile.txt";
  int16_t nFileMode = 0;
  std::string szLogFieldSeparator;
  bool bDocumentChanged = false;
  int16_t nFileType = 0;
  // Highest internal number in use in the logger table; 0 when empty.
  int16_t MaxAddress = 0;
  int32_t LogMaxLines = 0;
  int32_t nBaseID = 0;
  std::string sFileVersion;
  std::string ManualLogName;
  bool ManualLogAskForName = true;
  bool CopyLogNameToGfxTitle = false;
  bool ManualLogHasName = false;
  bool LogStartMarked = false;
  bool IsLoadingConfiguration = false;

  // --- life cycle and path ---
  // Empties the document: new log-rules and extractor components, the
  // virtual channels cleared, the server's log groups and rules removed,
  // every device killed and dropped, the registry and the channel cache
  // emptied, the fields back to their start values, name "Untitled", the
  // current directory, and no archive directory (so nothing is logged
  // until a path is set). False when a component could not be created: the
  // error was shown, the document is empty and the program must end; until
  // then storing fails and a record of that component fails a load.
  [[nodiscard]] bool Cleanup();
  bool CleanupFailed() const { return cleanup_failed_; }
  // Splits `path` (Linux "/" or Windows "\" and "C:" form) into document
  // name and directory, derives the archive directory (directory + name up
  // to its first dot + "_Archive"), creates it when it is a local path and
  // passes it to the server.
  void SetDocumentPath(const std::string& path);
  const std::string& DocumentName() const { return document_name_; }
  const std::string& DocumentDir() const { return document_dir_; }
  // "" until a document path was set.
  const std::string& ArchiveDir() const { return archive_dir_; }
  // Path of a log file of the document in its archive folder: 0 the day's
  // status log, 1 "manual.log", 2 the server's activity logs as a pattern,
  // else "unknown_log.txt". "" while no document path is set, so nothing is
  // logged before the document has a folder of its own.
  std::string LogFileName(int16_t log_type) const;
  bool ManualLogActive() const { return manual_log_active_; }
  void SetManualLogActive(bool active);
  // Sets the flag without updating the menus and buttons.
  void SetManualLogActiveQuietly(bool active) { manual_log_active_ = active; }

  // --- device tables ---
  // The devices of a family kept in a table of places (bus networks,
  // measuring systems, the Gantner module network, e.gates), one list per
  // family, sized by its DeviceFamily; null for an empty place, a place
  // outside the table or a kind without one.
  std::shared_ptr<AdapterDevice> TableDevice(int32_t kind, int16_t index) const;
  // Stores a device (or null) at a place and adjusts the count; ignored
  // outside the table or for a kind the document does not know.
  void SetTableDevice(int32_t kind, int16_t index, std::shared_ptr<AdapterDevice> device);
  // The places in use: one past the last one holding a device.
  int16_t TableCount(int32_t kind) const;
  // The tables by kind, as their devices' own interfaces.
  bool HasTR5120s() const { return nTR5120Count() >= 1; }
  bool HasNodrexs() const { return nNodrexCount() >= 1; }
  bool HasISMs() const { return nGantnerCount() >= 1; }
  bool HasEGates() const { return nEGateCount() >= 1; }
  bool HasVantrels() const;
  int16_t nNodrexCount() const { return TableCount(kDeviceKindBusNetwork); }
  int16_t nTR5120Count() const { return TableCount(kDeviceKindMeasuringSystem); }
  int16_t nGantnerCount() const { return TableCount(kDeviceKindGantnerNetwork); }
  int16_t nEGateCount() const { return TableCount(kDeviceKindEGate); }
  std::shared_ptr<BusNetworkDevice> Nodrexs(int16_t index) const {
    return std::dynamic_pointer_cast<BusNetworkDevice>(TableDevice(kDeviceKindBusNetwork, index));
  }
  std::shared_ptr<MeasuringSystemDevice> TR5120s(int16_t index) const {
    return std::dynamic_pointer_cast<MeasuringSystemDevice>(
        TableDevice(kDeviceKindMeasuringSystem, index));
  }
  std::shared_ptr<GantnerDevice> Gantners(int16_t index) const {
    return std::dynamic_pointer_cast<GantnerDevice>(
        TableDevice(kDeviceKindGantnerNetwork, index));
  }
  std::shared_ptr<EGateDevice> EGates(int16_t index) const {
    return std::dynamic_pointer_cast<EGateDevice>(TableDevice(kDeviceKindEGate, index));
  }
  void SetNodrexs(int16_t index, std::shared_ptr<BusNetworkDevice> device) {
    SetTableDevice(kDeviceKindBusNetwork, index, std::move(device));
  }
  void SetTR5120s(int16_t index, std::shared_ptr<MeasuringSystemDevice> device) {
    SetTableDevice(kDeviceKindMeasuringSystem, index, std::move(device));
  }
  void SetGantners(int16_t index, std::shared_ptr<GantnerDevice> device) {
    SetTableDevice(kDeviceKindGantnerNetwork, index, std::move(device));
  }
  void SetEGates(int16_t index, std::shared_ptr<EGateDevice> device) {
    SetTableDevice(kDeviceKindEGate, index, std::move(device));
  }
  // The virtual-channel control, created on first use.
  VChannelControl& VChn();
  // Whether the control exists (the hidden holder frmVChn).
  bool HasVChn() const { return vchannels_ != nullptr; }
  // The control while it exists (null before first use), without making it.
  VChannelControl* ExistingVChn() const { return vchannels_.get(); }
  std::shared_ptr<VChannelControl> SharedVChn() const { return vchannels_; }
  // Drops the control (its holder closes); the next use makes a new one.
  void ReleaseVChn() { vchannels_.reset(); }
  // The device families: what the document does with each device kind, and
  // the makers and hooks the families' libraries plugged in.
  const DeviceFamilies& families() const { return services_.families; }
  LogRulesComponent* LogRules() const { return log_rules_.get(); }
  ExtractorComponent* Extractor() const { return extractor_.get(); }

  // --- logger registry ---
  LoggerPtr asDevs(const std::string& conn) const;
  // Registers `logger` under `conn` (null unregisters). A key already in the
  // registry keeps its internal number; otherwise the logger takes the lowest
  // free one (an unconnected logger also that number + 1 as communication
  // number) and is filed under its connect string as it then reads. A full
  // table leaves the logger outside, silently. The logger's LogicalNumber is
  // set to its internal number; doc/document_model.md has the details.
  // A key never moves to another logger: registering a logger under a key
  // (or, when filed anew, with a connect string) that another logger holds
  // leaves that one registered and this one outside, and returns false; so
  // does a full table. True when the logger is registered (or unregistering).
  bool SetAsDevs(const std::string& conn, const LoggerPtr& logger);
  LoggerPtr intDevs(int32_t index) const;
  int16_t InternalDeviceNumber(const std::string& conn) const;
  int16_t GetVantrelDeviceCount() const;
  int32_t KorvinSourceMask() const;
  // Removes a device (location -1) or one of its modules.
  void KillDevice(int32_t kind, int16_t index, int16_t location);
  void ChangeDeviceAddress(int16_t old_address, int16_t new_address, const std::string& old_conn,
                           const std::string& new_conn, int32_t new_comm_type,
                           int32_t new_comm_number);

  // --- names ---
  // The name with its trailing number increased (width kept), "2" appended
  // when it has none, " 2" when the number would pass 32767.
  static std::string MakeNextName(const std::string& name);
  // A manual-log name stored as the default name (text 1278, "Manual Log
  // #0", and its successors) of any language, in the program's language
  // with its number kept: a configuration saved in English proposes
  // "Manuelle Aufzeichnung #1" in a German run. Any other name is the
  // user's and stays as it is.
  static std::string ManualLogNameInLanguage(const std::string& name);
  // Valid characters only, then distinct from every logger and logger card
  // channel name.
  std::string MakeUniqueName(const std::string& name) const;

  // --- channel lookup ---
  // The channel object of `id`, cached so the same object comes back while
  // it exists; null when no device of the document owns it.
  ChannelPtr GetChannelByID(int32_t id);
  ChannelAddress GetDeviceSlotChannelNrByID(int32_t id) const;
  int32_t GetChannelByName(const std::string& name);
  int32_t TotalChannelCount();
  // Fills *ids with every identifier of the document (loggers, bus
  // networks, measuring systems, the Gantner network, e.gates, virtual
  // channels) followed by one 0; returns how many were written.
  int32_t GetAllChannelIDs(std::vector<int32_t>* ids);
  // Drops `id` from the channel cache (a missing one is ignored).
  void ForgetChannel(int32_t id);

  // --- configuration file ---
  // Writes every record of the document, then the views' records (from the
  // host), to a temporary beside `path` and renames it over `path`. On any
  // failure the previous file, name and changed flag stay as they were,
  // "Unable to store configuration " + path is shown, and false returned.
  [[nodiscard]] bool StoreConfigurationToFile(const std::string& path);
  // Reads a configuration into the emptied document. The whole file is
  // checked before anything of it is applied; any failure (a missing,
  // truncated or damaged file, a record a device refuses) empties the
  // document again and shows "Unable to load configuration " + path unless
  // started for automation. True when every record was applied.
  [[nodiscard]] bool LoadConfigurationFromFile(const std::string& path, bool allow_questions);
  // The same for the bytes of a file read elsewhere; `path` names it.
  [[nodiscard]] bool LoadConfigurationFromBytes(std::span<const uint8_t> file,
                                                const std::string& path, bool allow_questions);
  // Writes the readable description of the whole configuration. False with
  // *error when it could not be written.
  [[nodiscard]] bool ExportAsText(const std::string& path, std::string* error);

 private:
  // Where Slot and Channel records go (nLoadDevice, nLoadSlot, nLoadChannel).
  struct LoadCursor {
    int16_t device = 0;
    int16_t slot = 0;
    int16_t channel = 0;
    bool channel_view = false;
  };

  [[nodiscard]] bool LoadConfiguration(std::span<const uint8_t> file, const std::string& path,
                                       bool allow_questions, HRESULT read_result,
                                       std::string error);
  // Applies one record. A failure (with *error) fails the whole load.
  [[nodiscard]] HRESULT LoadSection(const PropertyBag& bag, LoadCursor* cursor, std::string* error);
  [[nodiscard]] HRESULT LoadGlobal(const PropertyBag& bag);
  [[nodiscard]] HRESULT LoadLogger(const PropertyBag& bag, LoadCursor* cursor, std::string* error);
  // Every record of the document and the views, framed, in file order.
  [[nodiscard]] HRESULT BuildConfiguration(std::vector<uint8_t>* file, std::string* error);
  void AskBusscanQuestions();

  struct CacheEntry {
    ChannelPtr channel;
    int32_t kind = 0;
    int16_t device = 0;
    const void* owner = nullptr;
  };

  const void* OwnerOf(int32_t kind, int16_t device) const;
  bool CacheEntryCurrent(int32_t id, const CacheEntry& entry) const;
  // Whether the cache drops the channel objects of a kind without KillMe
  // (their device tells them).
  bool DeviceOwnsChannels(int32_t kind) const;
  // Drops and kills every cached channel that no longer belongs to the
  // device it came from.
  void EvictStaleChannels();
  void ClearChannelCache();
  ChannelPtr FetchChannel(int32_t id, const ChannelAddress& where) const;
  void NormalizeDirectory();
  void ShowMessage(const std::string& text, MessageKind kind) const;
  void ConnectLogRules();
  // One family's table of places and the places in use.
  struct DeviceTable {
    std::vector<std::shared_ptr<AdapterDevice>> places;
    int16_t count = 0;
  };
  DeviceTable* TableOf(int32_t kind);
  const DeviceTable* TableOf(int32_t kind) const;

  DocumentServices services_;
  DocumentHost* host_ = nullptr;
  DocumentServer* server_ = nullptr;
  ArchiveReader* archive_reader_ = nullptr;
  VirtualChannelSink* vchannel_sink_ = nullptr;
  bool cleanup_failed_ = false;
  bool manual_log_active_ = false;

  std::array<LoggerPtr, kMaxLoggers> loggers_{};
  std::map<std::string, clsCollectionDevice> devices_;  // colDevices
  // One table per family that keeps one, in the families' order.
  std::vector<std::pair<const DeviceFamily*, DeviceTable>> tables_;
  std::shared_ptr<VChannelControl> vchannels_;
  std::unique_ptr<LogRulesComponent> log_rules_;
  std::unique_ptr<ExtractorComponent> extractor_;
  std::unordered_map<int32_t, CacheEntry> cache_;  // colChannelCache

  std::string document_name_;
  std::string document_dir_;
  std::string archive_dir_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_SETTINGS_H_
