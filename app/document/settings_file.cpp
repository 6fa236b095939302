// The configuration file of the document: store and load.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/document/config_records.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/device_kind.h"
#include "common/confirm.h"
#include "platform/file_util.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

constexpr int32_t kManualLogNameTextID = 1278;
constexpr int32_t kOldTripsTextID = 1242;
constexpr int32_t kUnknownSectionTextID = 1501;
constexpr int32_t kEGateQuestionTextID = 1334;
constexpr int32_t kGantnerQuestionTextID = 1270;
// Written as FileVersion of the Global record. On loading, the value found is only kept in
// sFileVersion; no version is refused.
constexpr char kWrittenFileVersion[] = "2.0";
// Taken when the Global record has no FileVersion property.
constexpr char kUnversionedFileVersion[] = "1.0";

// "Error code:" with the number as Str writes it (a blank before a number
// that is not negative), " = " and the description (the code's own text
// when the failing step gave none).
std::string ErrorText(HRESULT hr, const std::string& description) {
  const std::string number = hr >= 0 ? " " + std::to_string(hr) : std::to_string(hr);
  // E_FAIL without a description gives "Error code:-2147467259 = " and the text of that code; a
  // code of 5 would give "Error code: 5 = ".
  return "Error code:" + number + " = " + (description.empty() ? HResultText(hr) : description);
}

// The search goes on behind the inserted text, so a `to` that itself contains `from` is not
// replaced again. `from` must not be empty: an empty string is found at every position and the
// loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The records built here start with this property, because LoadSection picks the reader of a
// record by its Section alone.
HRESULT PutSection(PropertyBag* bag, const char* section) {
  return bag->WriteProperty("Section", Variant(std::string(section)));
}

// The view kind whose view is made for a new configuration and closed
// again when a loaded file has no record of it.
constexpr char kChannelTableType[] = "frmChannelView";

// The "Section" of a record; "-" when it has none.
std::string SectionOf(const PropertyBag& bag) {
  std::string section;
  if (FAILED(bag.ReadProperty("Section", Variant(std::string("-"))).ToString(&section))) {
    return "-";
  }
  return section;
}

// The view kind a record of `section` belongs to, as `host` knows it;
// nothing without a host.
std::optional<ViewOfRecord> ViewKindOfRecord(const DocumentHost* host,
                                             const std::string& section) {
  if (host == nullptr) return std::nullopt;
  return host->ViewKindOfRecord(section);
}

}  // namespace

// ---------------------------------------------------------------- store

HRESULT clsSettings::BuildConfiguration(std::vector<uint8_t>* file, std::string* error) {
  // The records are appended in an order the loader depends on. The first failure ends the build
  // with `file` partly filled, so callers may use it only on success. `fail` names the record in
  // *error and turns a success code into E_FAIL.
  auto fail = [error](HRESULT hr, const std::string& what) {
    *error = what;
    return FAILED(hr) ? hr : E_FAIL;
  };
  HRESULT hr = S_OK;
  {
    // The defaults passed below are the values LoadGlobal falls back to, such as "logfile.txt" and
    // ",". Keep both lists in step, or a property left out of the file comes back with another
    // value than was stored.
    PropertyBag global;
    hr = PutSection(&global, "Global");
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("FileVersion", Variant(std::string(kWrittenFileVersion)));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("LogFilename", Variant(szLogFile),
                                Variant(std::string("logfile.txt")));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("LogMaxLines", Variant(LogMaxLines), Variant(int32_t{0}));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("LogFileMode", Variant(nFileMode), Variant(int16_t{0}));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("LogFieldSeparator", Variant(szLogFieldSeparator),
                                Variant(std::string(",")));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("LogFileType", Variant(nFileType), Variant(int16_t{0}));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("BaseID", Variant(Program().source_id), Variant(int32_t{0}));
    if (SUCCEEDED(hr)) hr = global.WriteProperty("MLogName", Variant(ManualLogName));
    if (SUCCEEDED(hr))
      hr = global.WriteProperty("MLogAsk", Variant(ManualLogAskForName), Variant(true));
    if (FAILED(hr)) return fail(hr, "the Global record");
    AppendConfigurationRecord(global, file);
  }
  // The loader finds the place of a Slot or Channel record by counting, so these must follow their
  // Device record in slot and channel order. A logger with a TX2B in slot 1 and an empty slot 2
  // gives Device, Slot, Channel, Channel, Slot.
  for (int i = 0; i < kMaxLoggers; ++i) {
    const LoggerPtr& logger = loggers_[i];
    if (!logger) continue;
    PropertyBag device;
    hr = PutSection(&device, "Device");
    if (SUCCEEDED(hr)) hr = logger->StoreProperties(&device);
    if (FAILED(hr)) return fail(hr, "the Device record of logger " + std::to_string(i));
    AppendConfigurationRecord(device, file);
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      PropertyBag slot_bag;
      hr = PutSection(&slot_bag, "Slot");
      // A place without a slot object is stored as an empty slot, so the
      // records after it keep their positions.
      if (SUCCEEDED(hr)) {
        hr = slot ? slot->StoreProperties(&slot_bag)
                  : slot_bag.WriteProperty("Type", Variant(std::string("-")));
      }
      if (FAILED(hr)) return fail(hr, "a Slot record of logger " + std::to_string(i));
      AppendConfigurationRecord(slot_bag, file);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        const ChannelPtr channel = slot->channels(c);
        PropertyBag channel_bag;
        hr = PutSection(&channel_bag, "Channel");
        // For a missing channel the record holds only its Section. It is written all the same, so
        // that the channels behind it are still counted right on loading.
        if (SUCCEEDED(hr) && channel) hr = channel->StoreProperties(&channel_bag);
        if (FAILED(hr)) return fail(hr, "a Channel record of logger " + std::to_string(i));
        AppendConfigurationRecord(channel_bag, file);
      }
    }
  }
  // Each family's table, in the families' order, under its record section.
  for (const auto& [family, table] : tables_) {
    const std::string section(family->record_section());
    for (int16_t i = 0; i < table.count; ++i) {
      const auto& device = table.places[static_cast<size_t>(i)];
      if (!device) continue;
      PropertyBag bag;
      HRESULT r = PutSection(&bag, section.c_str());
      // These devices are placed by number and not by counting, so an empty place needs no record:
      // devices at places 0 and 2 give two records with DeviceNumber 0 and 2, and LoadSection puts
      // them back there.
      if (SUCCEEDED(r)) r = bag.WriteProperty("DeviceNumber", Variant(i));
      if (SUCCEEDED(r)) r = device->WriteProperties(&bag);
      if (FAILED(r)) return fail(r, "the " + section + " record " + std::to_string(i));
      AppendConfigurationRecord(bag, file);
    }
  }
  {
    PropertyBag bag;
    hr = PutSection(&bag, "VirtualChannels");
    if (SUCCEEDED(hr)) {
      // The saved bytes go in as a one-dimensional array of VT_UI1, the one form LoadSection
      // accepts for Data.
      hr = bag.WriteProperty("Data", Variant(SafeArray::FromVector(VT_UI1, VChn().SaveSettings())));
    }
    if (FAILED(hr)) return fail(hr, "the VirtualChannels record");
    AppendConfigurationRecord(bag, file);
  }
  {
    PropertyBag bag;
    // A missing object sets a failing code, which ends the store with an error and also keeps the
    // next step from using the null pointer.
    hr = log_rules_ ? PutSection(&bag, "LogRules") : REGDB_E_CLASSNOTREG;
    if (SUCCEEDED(hr)) hr = log_rules_->StoreSettings(&bag);
    if (FAILED(hr)) return fail(hr, "the LogRules record");
    AppendConfigurationRecord(bag, file);
  }
  {
    PropertyBag bag;
    hr = extractor_ ? PutSection(&bag, "Extractor") : REGDB_E_CLASSNOTREG;
    if (SUCCEEDED(hr)) hr = extractor_->StoreSettings(&bag);
    if (FAILED(hr)) return fail(hr, "the Extractor record");
    AppendConfigurationRecord(bag, file);
  }
  // Without a host the file gets no view records. Loading such a file with a host then closes the
  // channel table, as no record of it is met.
  if (host_ != nullptr) {
    std::vector<PropertyBag> views;
    if (!host_->StoreViewRecords(&views)) return fail(E_FAIL, "the view records");
    for (const PropertyBag& view : views) AppendConfigurationRecord(view, file);
  }
  return S_OK;
}

bool clsSettings::StoreConfigurationToFile(const std::string& path) {
  std::vector<uint8_t> file;
  std::string error;
  HRESULT hr = BuildConfiguration(&file, &error);
  // The file is touched only after the whole configuration has been built in memory, so a record
  // that fails to store leaves the file at `path` as it was.
  if (SUCCEEDED(hr) &&
      !WriteFileAtomically(
          path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
          &error)) {
    hr = E_FAIL;
  }
  if (FAILED(hr)) {
    // Shown also to an automation client: a store that failed must be known.
    if (host_ != nullptr) {
      host_->ShowMessage(ErrorText(hr, error), "Unable to store configuration " + path,
                         MessageKind::kInformation);
    }
    return false;
  }
  SetDocumentPath(path);
  if (host_ != nullptr) host_->SetDocumentTitle(path);
  bDocumentChanged = false;
  return true;
}

// ---------------------------------------------------------------- load

HRESULT clsSettings::LoadGlobal(const PropertyBag& bag) {
  // The values are read into locals and copied to the members only when all of them could be
  // converted. A value of the wrong type gives DISP_E_TYPEMISMATCH and leaves the settings as they
  // were.
  std::string log_file;
  std::string separator;
  std::string version;
  std::string manual_name;
  int32_t max_lines = 0;
  int32_t base_id = 0;
  int16_t mode = 0;
  int16_t type = 0;
  bool ask = true;
  bool copy = true;
  const bool ok =
      SUCCEEDED(bag.ReadProperty("FileVersion", Variant(std::string(kUnversionedFileVersion)))
                    .ToString(&version)) &&
      SUCCEEDED(bag.ReadProperty("LogFilename", Variant(std::string("logfile.txt")))
                    .ToString(&log_file)) &&
      SUCCEEDED(bag.ReadProperty("LogMaxLines", Variant(int32_t{0})).ToInt32(&max_lines)) &&
      SUCCEEDED(bag.ReadProperty("LogFileMode", Variant(int16_t{0})).ToInt16(&mode)) &&
      SUCCEEDED(
          bag.ReadProperty("LogFieldSeparator", Variant(std::string(","))).ToString(&separator)) &&
      SUCCEEDED(bag.ReadProperty("LogFileType", Variant(int16_t{0})).ToInt16(&type)) &&
      SUCCEEDED(bag.ReadProperty("BaseID", Variant(int32_t{0})).ToInt32(&base_id)) &&
      SUCCEEDED(bag.ReadProperty("MLogName", Variant(DocumentText(kManualLogNameTextID)))
                    .ToString(&manual_name)) &&
      SUCCEEDED(bag.ReadProperty("MLogAsk", Variant(true)).ToBool(&ask)) &&
      SUCCEEDED(bag.ReadProperty("MLogCopyGfx", Variant(true)).ToBool(&copy));
  if (!ok) return DISP_E_TYPEMISMATCH;
  const LocaleInfo& locale = Program().locale;
  // A field separator that is also the decimal sign would split numbers: where the decimal sign is
  // a comma, "3,5" would read as two fields. The list separator of the locale is used instead,
  // also when "," was only the default.
  if (separator == locale.decimal_separator) separator = locale.list_separator;
  szLogFile = log_file;
  LogMaxLines = max_lines;
  nFileMode = mode;
  szLogFieldSeparator = separator;
  nFileType = type;
  nBaseID = base_id;
  sFileVersion = version;
  ManualLogName = ManualLogNameInLanguage(manual_name);
  ManualLogAskForName = ask;
  CopyLogNameToGfxTitle = copy;
  return S_OK;
}

HRESULT clsSettings::LoadLogger(const PropertyBag& bag, LoadCursor* cursor, std::string* error) {
  // Reset before the type is looked at, so that the records after a logger of an unknown type
  // cannot land in the logger loaded before it.
  cursor->device = -1;
  cursor->slot = 0;
  cursor->channel = 0;
  std::string type;
  if (FAILED(bag.ReadProperty("Type", Variant(std::string("-"))).ToString(&type))) type = "-";
  int32_t device_type = -1;
  if (type == "Korvin") device_type = kLoggerTypeTwoSlots;
  if (type == "Vantrel") device_type = kLoggerTypeThirteenSlots;
  if (device_type < 0) return S_OK;  // its Slot and Channel records are skipped
  LoggerPtr logger = families().MakeAs<LoggerDevice>(kDeviceKindLogger);
  if (!logger) {
    *error = "loggers are not available";
    return REGDB_E_CLASSNOTREG;
  }
  logger->SetDeviceType(device_type);
  const HRESULT hr = logger->LoadProperties(bag);
  if (FAILED(hr)) {
    *error = "a Device record";
    return hr;
  }
  // A refusal is sorted by intDevs: if the connection already leads to a logger, the load fails;
  // if not, the load goes on with this logger left out of the table.
  if (!SetAsDevs(logger->ConnectString(), logger) &&
      intDevs(InternalDeviceNumber(logger->ConnectString())) != nullptr) {
    // Its Slot and Channel records would land in the other logger.
    *error = "a Device record with the connection " + logger->ConnectString() +
             " of another logger";
    return E_INVALIDARG;
  }
  // A logger beyond a full table stays outside; its records are skipped.
  cursor->device = InternalDeviceNumber(logger->ConnectString());
  return S_OK;
}

// Applies one record. The cursor carries the current logger, slot and channel from call to call,
// so the records must come in file order. An unknown section gives S_OK and does not end the load;
// a known one that cannot be loaded gives a failure code and a text in *error.
HRESULT clsSettings::LoadSection(const PropertyBag& bag, LoadCursor* cursor, std::string* error) {
  const std::string section = SectionOf(bag);
  if (section == "Global") {
    const HRESULT hr = LoadGlobal(bag);
    if (FAILED(hr)) *error = "the Global record";
    return hr;
  }
  if (section == "Device") return LoadLogger(bag, cursor, error);
  if (section == "Slot" || section == "Channel") {
    // After a Device record of an unknown type they are skipped; before
    // any Device record they belong to no logger and the file is damaged.
    if (cursor->device < 0) return S_OK;
    const LoggerPtr logger = intDevs(cursor->device);
    if (!logger) {
      *error = "a " + section + " record before the Device record of its logger";
      return E_INVALIDARG;
    }
    if (section == "Slot") {
      cursor->slot = static_cast<int16_t>(cursor->slot + 1);
      cursor->channel = 0;
      if (cursor->slot > logger->slotCount()) {
        *error = "more Slot records than the logger has slots";
        return E_INVALIDARG;
      }
      SlotPtr slot = logger->Slots(cursor->slot);
      if (!slot) {
        // The slot is handed to the logger before its properties are loaded, because SetCard gets
        // its channels from the slot's device and makes none without one. It has to be owned by a
        // shared_ptr, as SetCard also calls shared_from_this.
        slot = std::make_shared<clsSlot>();
        logger->SetSlots(cursor->slot, slot);
      }
      const HRESULT hr = slot->LoadProperties(bag);
      if (FAILED(hr)) *error = "a Slot record";
      return hr;
    }
    // The channels were made when the Slot record set the card, so they are only looked up here. A
    // TX2B card has channels 1 and 2; a third Channel record finds nullptr and the load fails.
    cursor->channel = static_cast<int16_t>(cursor->channel + 1);
    const SlotPtr slot = logger->Slots(cursor->slot);
    const ChannelPtr channel = slot ? slot->channels(cursor->channel) : nullptr;
    if (!channel) {
      *error = "a Channel record without its channel";
      return E_INVALIDARG;
    }
    const HRESULT hr = channel->LoadProperties(bag);
    if (FAILED(hr)) *error = "a Channel record";
    return hr;
  }
  if (const DeviceFamily* family = families().FindByRecord(section)) {
    // DeviceNumber counts from 0, and a record without it goes to place 0. The range is checked
    // before Store gets the index: with a table size of 8, 7 is the last number accepted.
    int16_t index = 0;
    if (FAILED(bag.ReadProperty("DeviceNumber", Variant(int16_t{0})).ToInt16(&index)) ||
        index < 0 || index >= family->table_size()) {
      *error = "the DeviceNumber of a " + section + " record";
      return DISP_E_BADINDEX;
    }
    const std::shared_ptr<DocumentDevice> made = families().Make(family->kind());
    auto* device = dynamic_cast<AdapterDevice*>(made.get());
    // The cast is tested first, so an object that is not an AdapterDevice is not stored. The
    // device enters the table before its properties are read; if reading fails, LoadConfiguration
    // ends the load and calls Cleanup.
    if (device == nullptr || !family->Store(*this, index, made)) {
      *error = section + " devices are not available";
      return REGDB_E_CLASSNOTREG;
    }
    const HRESULT hr = device->ReadProperties(bag);
    if (FAILED(hr)) *error = "a " + section + " record";
    return hr;
  }
  if (section == "VirtualChannels") {
    const Variant data = bag.ReadProperty("Data");
    // The type is tested before the dimensions, since Array() has a meaning only once Data is
    // known to hold a byte array.
    if (data.vt() != (VT_ARRAY | VT_UI1) || data.Array().Dims() != 1) {
      *error = "the VirtualChannels record";
      return DISP_E_TYPEMISMATCH;
    }
    const HRESULT hr = VChn().RestoreSettings(data.Array().Elements<uint8_t>());
    if (FAILED(hr)) *error = "the virtual channels";
    return hr;
  }
  if (section == "LogRules") {
    const HRESULT hr = log_rules_ ? log_rules_->LoadSettings(bag) : REGDB_E_CLASSNOTREG;
    if (FAILED(hr)) *error = "the log rules";
    return hr;
  }
  if (section == "Extractor") {
    const HRESULT hr = extractor_ ? extractor_->LoadSettings(bag) : REGDB_E_CLASSNOTREG;
    if (FAILED(hr)) *error = "the extraction settings";
    return hr;
  }
  if (const std::optional<ViewOfRecord> view = ViewKindOfRecord(host_, section)) {
    if (view->type_name == kChannelTableType) cursor->channel_view = true;
    const HRESULT hr = host_->LoadViewRecord(view->type_name, view->how, bag);
    if (FAILED(hr)) *error = "the view record " + section;
    return hr;
  }
  // Reached only when the host does not claim this section. The record is dropped and the load
  // goes on; an embedded program shows no message.
  if (section == "WindowTripsView") {
    if (!Program().embedded) ShowMessage(DocumentText(kOldTripsTextID), MessageKind::kExclamation);
    return S_OK;
  }
  if (!Program().embedded)
    ShowMessage(DocumentTextWith(kUnknownSectionTextID, "Unknown File Section: |1", section),
                MessageKind::kInformation);
  return S_OK;
}

// Asks at most two questions, one for the EGates and one for the ISMs, and gathers the devices of
// both for a single progress display. If neither is answered with yes, the list stays empty and no
// display is shown.
void clsSettings::AskBusscanQuestions() {
  if (host_ == nullptr) return;
  const Edition& edition = Program().edition;
  const std::string product = DocumentText(edition.product_name_id);
  std::vector<GantnerFamilyDevice*> scanning;
  if (HasEGates()) {
    std::string text = ReplaceFirst(DocumentText(kEGateQuestionTextID), "|1", product);
    text = ReplaceAll(text, "|2", DocumentText(edition.controller_name_id));
    if (host_->ShowMessage(text, product, MessageKind::kYesNo) == kAnswerYes) {
      for (int16_t i = 0; i < nEGateCount(); ++i) {
        const auto egate = EGates(i);
        if (!egate) continue;
        egate->RequestBusscan();
        // The list does not own the devices; the document's tables keep them alive, so none may be
        // removed before ShowBusscanProgress has used the list.
        scanning.push_back(egate.get());
      }
    }
  }
  if (HasISMs()) {
    std::string text = ReplaceFirst(DocumentText(kGantnerQuestionTextID), "|1", product);
    text = ReplaceAll(text, "|2", edition.ism_label);
    if (host_->ShowMessage(text, product, MessageKind::kYesNo) == kAnswerYes) {
      for (int16_t i = 0; i < nGantnerCount(); ++i) {
        const auto gantner = Gantners(i);
        if (!gantner) continue;
        gantner->RequestBusscan();
        scanning.push_back(gantner.get());
      }
    }
  }
  if (!scanning.empty()) host_->ShowBusscanProgress(scanning);
}

// A read failure is not reported here. Its code and text go into LoadConfiguration, so that
// reading and parsing failures share one path for cleaning up and for the message.
bool clsSettings::LoadConfigurationFromFile(const std::string& path, bool allow_questions) {
  std::string error;
  std::string text;
  HRESULT hr = S_OK;
  switch (ReadWholeFile(path, kMaxConfigurationFileBytes, &text, &error)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kTooLarge:
      hr = E_OUTOFMEMORY;
      break;
    case ReadResult::kMissing:
      hr = E_FAIL;
      error = "the file " + path + " does not exist";
      break;
    case ReadResult::kError:
      hr = E_FAIL;
      break;
  }
  return LoadConfiguration(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), path,
      allow_questions, hr, error);
}

bool clsSettings::LoadConfigurationFromBytes(std::span<const uint8_t> file, const std::string& path,
                                             bool allow_questions) {
  return LoadConfiguration(file, path, allow_questions, S_OK, "");
}

// Splits the file into records, checks the number of view records, applies the records in order
// and then configures the loggers. A failure up to the last record, even an unreadable file, runs
// Cleanup, so the document that was open before is given up too.
bool clsSettings::LoadConfiguration(std::span<const uint8_t> file, const std::string& path,
                                    bool allow_questions, HRESULT read_result, std::string error) {
  // Stays set during the questions and RefreshContents as well; both ways out of the method have
  // to clear it.
  IsLoadingConfiguration = true;
  HRESULT hr = read_result;
  std::vector<PropertyBag> records;
  if (SUCCEEDED(hr)) hr = ReadConfigurationRecords(file, &records, &error);
  // Records are counted, not kinds of view, and exactly kMaxViewRecords of them still pass.
  if (SUCCEEDED(hr) &&
      std::count_if(records.begin(), records.end(), [this](const PropertyBag& record) {
        return ViewKindOfRecord(host_, SectionOf(record)).has_value();
      }) > kMaxViewRecords) {
    hr = E_INVALIDARG;
    error = "more than " + std::to_string(kMaxViewRecords) + " view records";
  }
  // The whole file is framed correctly before anything of it is applied.
  if (SUCCEEDED(hr)) {
    if (host_ != nullptr) host_->SetDocumentTitle(path);
    SetDocumentPath(path);
    bDocumentChanged = false;
    LoadCursor cursor;
    for (const PropertyBag& record : records) {
      hr = LoadSection(record, &cursor, &error);
      if (FAILED(hr)) break;
    }
    if (SUCCEEDED(hr) && !cursor.channel_view && host_ != nullptr) {
      host_->CloseForm(kChannelTableType);
    }
  }
  if (FAILED(hr)) {
    // No half-built document stays behind, nor its name in the title.
    (void)Cleanup();
    if (host_ != nullptr) host_->SetDocumentTitle("");
    // Unlike a failed store, a failed load shows nothing in an embedded program; there the return
    // value alone tells of it.
    if (!Program().embedded && host_ != nullptr) {
      host_->ShowMessage(ErrorText(hr, error), "Unable to load configuration " + path,
                         MessageKind::kInformation);
    }
    if (host_ != nullptr) host_->RefreshContents();
    IsLoadingConfiguration = false;
    return false;
  }
  if (host_ != nullptr) {
    host_->UpdateLoggingButtons();
    host_->UpdateLogGroupStatus();
  }
  // Done after the last record, when the slots and channels of the loggers are complete.
  for (const LoggerPtr& logger : loggers_) {
    if (!logger) continue;
    logger->SendProcessorCard();
    logger->SetSlotConfiguration();
  }
  // Cleared a second time, so that a change flagged while the records were applied does not make
  // the fresh document count as changed. The bus scan questions come later, so a change they cause
  // stays flagged.
  bDocumentChanged = false;
  if (allow_questions && !Program().embedded) AskBusscanQuestions();
  for (const LoggerPtr& logger : loggers_) {
    // A refused interval shows in the channel's state; loading goes on.
    if (logger) (void)logger->SetDatalogConfiguration();
  }
  if (host_ != nullptr) host_->RefreshContents();
  IsLoadingConfiguration = false;
  return true;
}

}  // namespace mv
