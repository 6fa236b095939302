/*
 * Empties and sets up the configuration document, keeps its logger registry and adapter tables,
 * derives its paths and makes names unique. The constructor sizes one table per family that keeps
 * one and then runs Cleanup, which makes fresh log components and kills the devices. Server,
 * archive reader and archive folder are remembered in fields, and ConnectLogRules hands them to
 * the current components. Changes through SetTableDevice, SetAsDevs and KillDevice end in
 * EvictStaleChannels, so the channel cache follows the devices.
 */
#include "app/document/settings.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>

#include "app/document/document_context.h"
#include "common/string_table.h"
#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"
#include "controls/vchannel/vchannel.h"
#include "platform/file_util.h"
#include "platform/time_zone.h"

namespace mv {
namespace {

constexpr int32_t kManualLogNameTextID = 1278;
// A connect string with this start marks a logger without a connection; SetAsDevs then gives it a
// communication number of its own.
constexpr char kNotConnectedPrefix[] = "C-1_0_";

bool IsNameCharacter(unsigned char c) {
  // ASCII only, so each byte of a multi-byte UTF-8 sequence fails the test and MakeUniqueName
  // replaces the sequence.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '.';
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  // A failure, such as a path longer than the buffer, gives "./", so NormalizeDirectory has a last
  // character to read.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "./";
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace

clsSettings::clsSettings(DocumentServices services) : services_(std::move(services)) {
  for (const DeviceFamily* family : services_.families.All()) {
    if (!family->has_table()) continue;
    DeviceTable table;
    // The places are made once here; later code checks indexes against this size and changes only
    // the contents and the count.
    table.places.resize(static_cast<size_t>(family->table_size()));
    tables_.emplace_back(family, std::move(table));
  }
  // The program's one document is gSettings, which channels ask whether a
  // configuration is loading.
  if (Program().settings == nullptr) Program().settings = this;
  // Runs after the tables exist, because it walks them. A failure is kept in a flag instead of
  // thrown.
  cleanup_failed_ = !Cleanup();
}

clsSettings::~clsSettings() {
  // The Gantner network goes first and without KillMe: its host window
  // must not call back into a document being destroyed.
  if (DeviceTable* gantners = TableOf(kDeviceKindGantnerNetwork)) {
    // Reset directly, because SetTableDevice would run EvictStaleChannels in the middle of
    // destruction.
    for (auto& place : gantners->places) place.reset();
    gantners->count = 0;
  }
  // A second document that never became the program's one leaves the pointer alone.
  if (Program().settings == this) Program().settings = nullptr;
}

// ---------------------------------------------------------------- life cycle

bool clsSettings::Cleanup() {
  // A component that cannot be made is reported; the document is emptied
  // all the same and the caller ends the program in order.
  bool made = true;
  log_rules_ = services_.new_log_rules ? services_.new_log_rules() : std::make_unique<VXLogRules>();
  if (!log_rules_) {
    ShowMessage("Error on accessing 'VXLogRules.dll': 429 = the component cannot be created",
                MessageKind::kCritical);
    made = false;
  }
  extractor_ =
      services_.new_extractor ? services_.new_extractor() : std::make_unique<VXExtractor>();
  if (!extractor_) {
    ShowMessage("Error on accessing 'VXExtractor.dll': 429 = the component cannot be created",
                MessageKind::kCritical);
    made = false;
  }
  ConnectLogRules();
  // Cleared before the pointer is dropped, since SharedVChn may have given others a share that
  // keeps the control alive.
  if (vchannels_) {
    vchannels_->Clear();
    vchannels_.reset();
  }
  if (server_ != nullptr) (void)server_->RemoveAllLogGroupsAndRules();
  for (LoggerPtr& logger : loggers_) {
    if (!logger) continue;
    // The key is read from the logger while it still exists; entries filed under a different key
    // go with devices_.clear() below.
    devices_.erase(logger->ConnectString());
    logger->KillMe();
    logger.reset();
  }
  MaxAddress = 0;
  // Every device of a table is killed, then its places are emptied from
  // the last; table by table in the families' order.
  for (auto& [family, table] : tables_) {
    // All devices of the table are killed while its places are still filled. Emptying from the
    // last place then lets SetTableDevice lower the count step by step to 0.
    for (int16_t i = 0; i < table.count; ++i) {
      if (const auto device = table.places[static_cast<size_t>(i)]) device->KillMe();
    }
    for (int16_t i = static_cast<int16_t>(table.count - 1); i >= 0; --i) {
      SetTableDevice(family->kind(), i, nullptr);
    }
  }
  devices_.clear();
  ClearChannelCache();

  szLogFile = "logfile.txt";
  LogMaxLines = 0;
  manual_log_active_ = false;
  ManualLogAskForName = true;
  ManualLogHasName = false;
  ManualLogName = DocumentText(kManualLogNameTextID);
  bDocumentChanged = false;
  nFileMode = 0;
  nFileType = 0;
  szLogFieldSeparator = Program().locale.list_separator;
  document_name_ = "Untitled";
  document_dir_.clear();
  NormalizeDirectory();
  archive_dir_.clear();
  if (host_ != nullptr) host_->UpdateLoggingButtons();
  return made;
}

void clsSettings::SetServer(DocumentServer* server) {
  server_ = server;
  ConnectLogRules();
}

void clsSettings::SetArchiveReader(ArchiveReader* reader) {
  archive_reader_ = reader;
  ConnectLogRules();
}

void clsSettings::SetVirtualChannelSink(VirtualChannelSink* sink) {
  vchannel_sink_ = sink;
  // Before the control exists this cast gives null; VChn passes the remembered sink on when it
  // makes the control.
  if (auto* stand_in = dynamic_cast<VChannel*>(vchannels_.get())) stand_in->SetSink(sink);
}

void clsSettings::ConnectLogRules() {
  // A component supplied by the services may be of another type; it is then left as it is.
  if (auto* rules = dynamic_cast<VXLogRules*>(log_rules_.get())) {
    // The cast gives null when there is no server or it does not serve log rules, and that null
    // replaces any earlier link.
    rules->SetServer(dynamic_cast<LogRuleServer*>(server_));
  }
  if (auto* extractor = dynamic_cast<VXExtractor*>(extractor_.get())) {
    extractor->SetArchiveCleaner(dynamic_cast<ArchiveCleaner*>(server_));
    extractor->SetArchiveReader(archive_reader_);
    extractor->SetDefaultOutputFolder(archive_dir_);
  }
}

std::string clsSettings::LogFileName(int16_t log_type) const {
  if (archive_dir_.empty()) return "";
  std::string name;
  switch (log_type) {
    case 0: {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      (void)LocalCalendarTime(now, &local);  // zeros when unrepresentable
      char date[16];
      std::strftime(date, sizeof date, "%Y%m%d", &local);
      name = std::string("status_log_") + date + ".txt";
      break;
    }
    case 1:
      name = "manual.log";
      break;
    case 2:
      name = "archive_????????.log";
      break;
    default:
      name = "unknown_log.txt";
      break;
  }
  // The Windows form needs a "\" and no "/": "D:\Data\x_Archive" gets "\", while
  // "/data/a\b_Archive" is a Linux folder and gets "/".
  const bool windows_form =
      archive_dir_.find('\\') != std::string::npos && archive_dir_.find('/') == std::string::npos;
  return archive_dir_ + (windows_form ? "\\" : "/") + name;
}

void clsSettings::SetManualLogActive(bool active) {
  manual_log_active_ = active;
  if (host_ != nullptr) host_->UpdateLoggingButtons();
}

void clsSettings::NormalizeDirectory() {
  if (document_dir_.empty()) document_dir_ = CurrentDirectory();
  const char last = document_dir_.back();
  // A bare "C:" stays as it is, because a separator after it would name the drive's root instead
  // of its current folder.
  if (last == '\\' || last == '/' || last == ':') return;
  // A folder of the Windows form keeps its separator; every other one is a
  // Linux folder.
  const bool windows_form =
      document_dir_.find('\\') != std::string::npos && document_dir_.find('/') == std::string::npos;
  document_dir_ += windows_form ? '\\' : '/';
}

void clsSettings::SetDocumentPath(const std::string& path) {
  // The folder ends at the last "/" or "\"; a drive letter ("C:name") ends
  // it too. A ":" anywhere else is part of a Linux file name.
  size_t split = std::string::npos;
  const size_t last_separator = path.find_last_of("/\\");
  if (last_separator != std::string::npos) split = last_separator;
  // "C:plan.cfg" has no separator, so the split is at 1: folder "C:", name "plan.cfg". In
  // "C:\a\plan.cfg" the last "\" at 4 wins.
  if (path.size() >= 2 && path[1] == ':' && (split == std::string::npos || split < 1)) {
    split = 1;
  }
  if (split == std::string::npos) {
    document_name_ = path;
    document_dir_.clear();
  } else {
    document_name_ = path.substr(split + 1);
    document_dir_ = path.substr(0, split + 1);
  }
  NormalizeDirectory();
  // "/data/plan.v2.cfg" has its first dot after "plan", which gives the archive folder
  // "/data/plan_Archive".
  const size_t dot = document_name_.find('.');
  const std::string stem =
      dot == std::string::npos ? document_name_ : document_name_.substr(0, dot);
  archive_dir_ = document_dir_ + stem + "_Archive";
  // Unlike in LogFileName, one "\" or a drive letter is enough here, and no folder is created
  // locally for such a path.
  const bool windows_form = archive_dir_.find('\\') != std::string::npos ||
                            (archive_dir_.size() >= 2 && archive_dir_[1] == ':');
  if (!windows_form) {
    std::string ignored;
    (void)MakeDirectories(archive_dir_, 0755, &ignored);
  }
  if (server_ != nullptr) (void)server_->SetArchiveDirectory(archive_dir_, 0, 0);
  ConnectLogRules();
}

void clsSettings::ShowMessage(const std::string& text, MessageKind kind) const {
  // Without a host the message is dropped, so callers must learn of a failure from a return value
  // or flag.
  if (host_ == nullptr) return;
  host_->ShowMessage(text, DocumentText(Program().edition.product_name_id), kind);
}

// ---------------------------------------------------------------- tables

bool clsSettings::HasVantrels() const {
  // MaxAddress is 0 both for an empty table and for one logger at place 0, so the place itself
  // must be tested.
  for (int i = 0; i <= MaxAddress && i < kMaxLoggers; ++i) {
    if (loggers_[i]) return true;
  }
  return false;
}

clsSettings::DeviceTable* clsSettings::TableOf(int32_t kind) {
  for (auto& [family, table] : tables_) {
    if (family->kind() == kind) return &table;
  }
  return nullptr;
}

const clsSettings::DeviceTable* clsSettings::TableOf(int32_t kind) const {
  for (const auto& [family, table] : tables_) {
    if (family->kind() == kind) return &table;
  }
  return nullptr;
}

std::shared_ptr<AdapterDevice> clsSettings::TableDevice(int32_t kind, int16_t index) const {
  const DeviceTable* table = TableOf(kind);
  if (table == nullptr || index < 0 || static_cast<size_t>(index) >= table->places.size()) {
    return nullptr;
  }
  return table->places[static_cast<size_t>(index)];
}

int16_t clsSettings::TableCount(int32_t kind) const {
  const DeviceTable* table = TableOf(kind);
  return table != nullptr ? table->count : int16_t{0};
}

void clsSettings::SetTableDevice(int32_t kind, int16_t index,
                                 std::shared_ptr<AdapterDevice> device) {
  DeviceTable* table = TableOf(kind);
  if (table == nullptr || index < 0 || static_cast<size_t>(index) >= table->places.size()) return;
  const bool storing = device != nullptr;
  table->places[static_cast<size_t>(index)] = std::move(device);
  // The count is one past the last filled place: storing at 2 in an empty table gives 3. With 0
  // and 2 filled, clearing 2 drops it to 1, as place 1 is empty too.
  if (storing) {
    if (table->count < index + 1) table->count = static_cast<int16_t>(index + 1);
  } else {
    while (table->count >= 1 && !table->places[static_cast<size_t>(table->count - 1)]) {
      --table->count;
    }
  }
  EvictStaleChannels();
}

VChannelControl& clsSettings::VChn() {
  if (!vchannels_) {
    if (services_.new_vchannel_control) vchannels_ = services_.new_vchannel_control();
    // A factory that is missing or gives null falls back to VChannel, so the reference returned
    // below has an object behind it.
    if (!vchannels_) vchannels_ = std::make_shared<VChannel>();
    if (auto* stand_in = dynamic_cast<VChannel*>(vchannels_.get())) {
      stand_in->SetLanguage(Program().language_id);
      // Formulas name the channels of the whole document.
      stand_in->SetChannelNames(
          [this](std::string_view name) { return GetChannelByName(std::string(name)); },
          [this](int32_t id) -> std::optional<std::string> {
            const ChannelPtr channel = GetChannelByID(id);
            if (!channel) return std::nullopt;
            return channel->Name();
          });
    }
    vchannels_->SetChangeHandler([this] {
      // Stale channels go first so that the refresh does not meet them in the cache.
      EvictStaleChannels();
      if (host_ != nullptr) host_->RefreshContents();
    });
    if (auto* stand_in = dynamic_cast<VChannel*>(vchannels_.get())) {
      stand_in->SetSink(vchannel_sink_);
    }
  }
  return *vchannels_;
}

// ---------------------------------------------------------------- registry

LoggerPtr clsSettings::asDevs(const std::string& conn) const {
  const auto found = devices_.find(conn);
  if (found == devices_.end()) return nullptr;
  return intDevs(found->second.Number);
}

bool clsSettings::SetAsDevs(const std::string& conn, const LoggerPtr& logger) {
  const auto found = devices_.find(conn);
  if (!logger) {
    if (found == devices_.end()) return true;
    // Copied before the erase, which invalidates the iterator. The loop after it lowers MaxAddress
    // past empty places but stops at 0.
    const int16_t n = found->second.Number;
    if (n >= 0 && n < kMaxLoggers) loggers_[n].reset();
    devices_.erase(found);
    while (MaxAddress >= 1 && !loggers_[MaxAddress]) --MaxAddress;
    EvictStaleChannels();
    return true;
  }
  if (found != devices_.end()) {
    clsCollectionDevice& entry = found->second;
    const int16_t n = entry.Number;
    if (n < 0 || n >= kMaxLoggers) return false;
    if (loggers_[n] && loggers_[n] != logger) return false;  // the key is another logger's
    loggers_[n] = logger;
    logger->SetLogicalNumber(n);
    entry.Address = logger->Address();
    entry.CommNumber = logger->CommNumber();
    entry.CommType = logger->CommType();
    if (n > MaxAddress) MaxAddress = n;
    EvictStaleChannels();
    return true;
  }
  int16_t free = -1;
  // The lowest free place wins: with 0, 1 and 3 taken, the logger gets 2.
  for (int16_t i = 0; i < kMaxLoggers; ++i) {
    if (!loggers_[i]) {
      free = i;
      break;
    }
  }
  if (free < 0) return false;  // a full table leaves the logger outside, silently
  if (logger->ConnectString().rfind(kNotConnectedPrefix, 0) == 0) {
    // Done before the duplicate test because it can change the connect string, which is the key.
    // Place 2 gives communication number 3.
    logger->SelectDeviceEx(logger->CommType(), free + 1, logger->Address(), true);
  }
  // Filed under its connect string: another logger's entry there stays.
  if (devices_.count(logger->ConnectString()) != 0) return false;
  clsCollectionDevice entry;
  entry.Number = free;
  entry.Address = logger->Address();
  entry.CommNumber = logger->CommNumber();
  entry.CommType = logger->CommType();
  logger->SetLogicalNumber(free);
  // The key is the logger's own connect string, not conn, so asDevs(conn) finds the logger only
  // when the two are equal.
  devices_[logger->ConnectString()] = entry;
  if (free > MaxAddress) MaxAddress = free;
  loggers_[free] = logger;
  EvictStaleChannels();
  return true;
}

LoggerPtr clsSettings::intDevs(int32_t index) const {
  return index >= 0 && index < kMaxLoggers ? loggers_[index] : nullptr;
}

int16_t clsSettings::InternalDeviceNumber(const std::string& conn) const {
  const auto found = devices_.find(conn);
  return found == devices_.end() ? -1 : found->second.Number;
}

int16_t clsSettings::GetVantrelDeviceCount() const {
  return static_cast<int16_t>(std::count_if(loggers_.begin(), loggers_.end(),
                                            [](const LoggerPtr& l) { return l != nullptr; }));
}

int32_t clsSettings::KorvinSourceMask() const {
  for (int i = 0; i <= MaxAddress && i < kMaxLoggers; ++i) {
    const LoggerPtr& logger = loggers_[i];
    if (!logger) continue;
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        const ChannelPtr channel = slot->channels(c);
        // The first channel with an id other than -1 decides for the whole document, and only its
        // top byte is kept: 0x05000123 gives 0x05000000.
        if (channel && channel->id() != -1) {
          return static_cast<int32_t>(static_cast<uint32_t>(channel->id()) & 0xFF000000u);
        }
      }
    }
  }
  return 0;
}

void clsSettings::KillDevice(int32_t kind, int16_t index, int16_t location) {
  const DeviceFamily* family = families().Find(kind);
  if (family == nullptr) return;
  family->Kill(*this, index, location);
  // Removing a card need not touch the table, so its cached channels are evicted here.
  EvictStaleChannels();
}

void clsSettings::ChangeDeviceAddress(int16_t old_address, int16_t new_address,
                                      const std::string& old_conn, const std::string& new_conn,
                                      int32_t new_comm_type, int32_t new_comm_number) {
  if (old_address >= 0 && old_address <= 255 && new_address >= 0 && new_address <= 255) {
    const LoggerPtr logger = asDevs(old_conn);
    if (logger && !asDevs(new_conn)) {
      // Unregistered before the address changes, while the local pointer keeps the logger alive.
      // Filing it again under a new key takes the lowest free place, so its internal number can
      // change.
      SetAsDevs(old_conn, nullptr);
      logger->ChangeAddress(new_comm_type, new_comm_number, new_address);
      SetAsDevs(new_conn, logger);
    }
  }
  if (host_ != nullptr) host_->RefreshContents();
}

// ---------------------------------------------------------------- names

std::string clsSettings::MakeNextName(const std::string& name) {
  size_t p = name.size();
  while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9') --p;
  const size_t d = name.size() - p;
  if (d == 0) return name + "2";
  // A run of more than five digits is beyond 16 bits whatever it reads.
  int64_t value = 0;
  for (size_t i = p; i < name.size() && value <= 32767; ++i) value = value * 10 + (name[i] - '0');
  // "Log32767" becomes "Log32767 2", and the next call makes "Log32767 3".
  if (value >= 32767) return name + " 2";
  std::string digits = std::to_string(value + 1);
  // "Log007" reads 7 with three digits, so "8" is padded and gives "Log008"; "Log99" grows to
  // "Log100".
  if (digits.size() < d) digits.insert(0, d - digits.size(), '0');
  return name.substr(0, p) + digits;
}

std::string clsSettings::ManualLogNameInLanguage(const std::string& name) {
  const auto stem = [](std::string_view text) {
    while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.remove_suffix(1);
    return text;
  };
  const std::string own = DocumentText(kManualLogNameTextID);
  if (own.empty()) return name;
  for (int offset : kLanguageOffsets) {
    const std::optional<std::string_view> text = LoadResString(kManualLogNameTextID + offset);
    if (!text) continue;
    const std::string_view other = stem(*text);
    // In "Manual Log #12" the stem "Manual Log #" leaves "12", which is put behind the stem of the
    // program's language. The name must be longer than the stem, so one without a number stays as
    // it is.
    if (other.empty() || name.size() <= other.size() || !name.starts_with(other)) continue;
    if (!stem(std::string_view(name).substr(other.size())).empty()) continue;  // not only digits
    return std::string(stem(own)) + name.substr(other.size());
  }
  return name;
}

std::string clsSettings::MakeUniqueName(const std::string& name) const {
  // One "_" per character: a UTF-8 sequence is one character.
  std::string result;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsNameCharacter(c)) {
      result += static_cast<char>(c);
      continue;
    }
    result += '_';
    // A byte from 0xC0 up starts a sequence, and the 10xxxxxx bytes after it are skipped: 0xC3
    // 0xBC gives one "_".
    if (c >= 0xC0) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  if (result.empty()) result = "_";
  // A new name can equal one already passed, so passes repeat until one changes nothing. With "T2"
  // before "T1" in the document, "T1" becomes "T2" in the first pass and "T3" in the second; the
  // third confirms it.
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i <= MaxAddress && i < kMaxLoggers; ++i) {
      const LoggerPtr& logger = loggers_[i];
      if (!logger) continue;
      if (result == logger->Name()) {
        result = MakeNextName(result);
        changed = true;
      }
      for (int16_t s = 1; s <= logger->slotCount(); ++s) {
        const SlotPtr slot = logger->Slots(s);
        if (!slot) continue;
        for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
          const ChannelPtr channel = slot->channels(c);
          if (channel && result == channel->Name()) {
            result = MakeNextName(result);
            changed = true;
          }
        }
      }
    }
  }
  return result;
}

}  // namespace mv
