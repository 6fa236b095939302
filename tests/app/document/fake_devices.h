/*
 * Stands in for the devices, the main window and the server with objects that keep their state in
 * memory and record what they are asked to do. FakeLogger owns real clsSlot objects and creates
 * their card channels, while the four other devices keep a FakeChannelList and build a channel
 * adapter anew at each request. Two macros supply the overrides those devices share, and both
 * expect a member called `list`. Tests set the public fields to choose answers, then read the
 * counters and the `calls` lists. PlugFakeFamilies registers makers so that a document can create
 * these devices while it loads a file.
 */
#ifndef MV_TESTS_APP_DOCUMENT_FAKE_DEVICES_H_
#define MV_TESTS_APP_DOCUMENT_FAKE_DEVICES_H_

// In-memory fakes of every device family, the main window and the server,
// enough for the document to number, look up, store and export them.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/adapter_devices.h"
#include "app/document/device_families.h"
#include "app/document/document_host.h"
#include "app/document/document_server.h"
#include "app/document/forwarding_channel.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "common/confirm.h"

namespace mv::testing {

// A card channel: its identifier follows its slot (slot id + channel number).
class FakeCardChannel final : public ForwardingChannel {
 public:
  explicit FakeCardChannel(int32_t type) : type_(type) {}
  // Worked out at each call, so it follows the channel when its slot changes: a slot id of 1000
  // and channel number 3 give 1003. Without a slot, the identifier stored in the base is used.
  int32_t id() const override {
    const auto s = slot();
    return s ? s->id() + ChanNo() : base().id();
  }
  int32_t ChannelType() const override { return type_; }
  void GetInfoFromDevice() override { ++info_reads; }
  bool CanPasteSettingsFromClipboard() override { return can_paste; }
  void MeasureSensor() override { ++sensor_measurements; }
  bool can_paste = false;
  int sensor_measurements = 0;
  // Counts the call and still passes it on, so the base class does its own clean-up;
  // FakeAdapterChannel only counts.
  void KillMe() override {
    ++kills;
    ForwardingChannel::KillMe();
  }
  // The caller shares one flag among many channels. The first channel to be exported writes the
  // header and clears the flag, so the header appears once, and not at all when there are no
  // channels.
  void ExportAsText(std::string* out, bool* header_pending) override {
    if (*header_pending) {
      *out += "Channel\tName\r\n";
      *header_pending = false;
    }
    *out += std::to_string(ChanNo()) + "\t" + Name() + "\r\n";
  }
  int info_reads = 0;
  int kills = 0;

 private:
  int32_t type_;
};

class FakeLogger : public LoggerDevice {
 public:
  // The defaults give the connect string "C-1_0_1". SetDeviceType fills the thirteen slots; called
  // from the constructor, it resolves to this class's version, and the members it uses are
  // initialized by then.
  explicit FakeLogger(std::string name = "Logger", int32_t comm_type = -1, int32_t comm_number = 0,
                      int16_t address = 1)
      : name_(std::move(name)),
        comm_type_(comm_type),
        comm_number_(comm_number),
        address_(address) {
    SetDeviceType(kLoggerTypeThirteenSlots);
  }

  // Places `card` in slot `index` (making the slot when needed).
  std::shared_ptr<clsSlot> PutCard(int16_t index, int32_t card) {
    // `index` should lie between 1 and slotCount(), since Slots finds nothing outside that range.
    // A slot is missing inside it only after KillMe or after a null was stored.
    auto slot = Slots(index);
    if (!slot) {
      slot = std::make_shared<clsSlot>();
      SetSlots(index, slot);
    }
    // The card goes in after SetSlots, so by then the slot already knows its number and its
    // device.
    slot->SetCard(card);
    return slot;
  }

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  // Each slot is told to shut down before it is released. Afterwards Slots returns null for every
  // index and the channel walks find nothing.
  void KillMe() override {
    ++kills;
    for (auto& slot : slots_) {
      if (slot) slot->KillMe();
      slot.reset();
    }
  }
  void ExportAsText(std::string* out) override {
    *out += "Logger\t" + name_ + "\r\n";
    // One flag serves all the channels of the logger, which puts the column header above the first
    // channel only.
    bool header = true;
    ForEachChannel([&](const ChannelPtr& c) { c->ExportAsText(out, &header); });
  }
  void GetAllChannelIDs(std::vector<int32_t>* ids) override {
    ForEachChannel([&](const ChannelPtr& c) { ids->push_back(c->id()); });
  }
  // The walk goes on after a match, but the test on -1 keeps the first one, so with duplicate
  // names the lowest slot wins, then the lowest channel. An unknown name gives -1.
  int32_t GetChannelByName(const std::string& name) override {
    int32_t found = -1;
    ForEachChannel([&](const ChannelPtr& c) {
      if (found == -1 && c->Name() == name) found = c->id();
    });
    return found;
  }
  // Joins type, number and address, and the fixtures register the logger in the document under
  // this text. A later change of address alters the text but not a key that is already registered.
  std::string ConnectString() const override {
    return "C" + std::to_string(comm_type_) + "_" + std::to_string(comm_number_) + "_" +
           std::to_string(address_);
  }
  int16_t Address() const override { return address_; }
  int32_t CommNumber() const override { return comm_number_; }
  int32_t CommType() const override { return comm_type_; }
  void SelectDeviceEx(int32_t type, int32_t number, int16_t address, bool) override {
    comm_type_ = type;
    comm_number_ = number;
    address_ = address;
  }
  void ChangeAddress(int32_t type, int32_t number, int16_t address) override {
    SelectDeviceEx(type, number, address, true);
  }
  int16_t LogicalNumber() const override { return logical_; }
  void SetLogicalNumber(int16_t number) override { logical_ = number; }
  // Discards all slots, and the cards in them, and installs empty ones. The type is stored first
  // because slotCount() depends on it. The clearing loop covers the whole array, so a change from
  // thirteen slots to two leaves no old slot behind.
  void SetDeviceType(int32_t type) override {
    type_ = type;
    for (auto& slot : slots_) {
      if (slot) slot->KillMe();
      slot.reset();
    }
    for (int16_t i = 1; i <= slotCount(); ++i) {
      auto slot = std::make_shared<clsSlot>();
      SetSlots(i, slot);
    }
  }
  // Any type other than the two-slot one counts as thirteen slots, including the initial -1.
  int16_t slotCount() const override { return type_ == kLoggerTypeTwoSlots ? 2 : 13; }
  // Slot numbers start at 1 and the array at 0, so slot 1 is slots_[0]. Numbers outside the
  // current type's range give null.
  std::shared_ptr<clsSlot> Slots(int16_t index) const override {
    return index >= 1 && index <= slotCount() ? slots_[index - 1] : nullptr;
  }
  // Numbers the slot and points it back at this logger. The pointer is raw, so a slot kept
  // elsewhere must not use it once the logger is gone. Passing null empties the place, and an
  // index outside the array is ignored.
  void SetSlots(int16_t index, std::shared_ptr<clsSlot> slot) override {
    if (index < 1 || index > kMaxLoggerSlots) return;
    if (slot) {
      slot->SlotNo = index;
      slot->device = this;
    }
    slots_[index - 1] = std::move(slot);
  }
  // The channel type depends on the card alone: 2 for kCardTX4V and 1 for any other.
  ChannelPtr NewCardChannel(int32_t card) override {
    return std::make_shared<FakeCardChannel>(card == kCardTX4V ? 2 : 1);
  }
  void SetSlotConfiguration() override { ++slot_configurations; }
  void SendProcessorCard() override { ++processor_cards; }
  int16_t SetDatalogConfiguration() override {
    ++datalog_configurations;
    return -1;
  }
  // Only the result of the last write is returned; the earlier ones are dropped on purpose with
  // the void casts.
  HRESULT StoreProperties(PropertyBag* bag) override {
    (void)bag->WriteProperty("DeviceType", Variant(type_));
    (void)bag->WriteProperty("Name", Variant(name_));
    (void)bag->WriteProperty("Address", Variant(address_));
    (void)bag->WriteProperty("CommType", Variant(comm_type_));
    (void)bag->WriteProperty("CommNumber", Variant(comm_number_));
    (void)bag->WriteProperty("LogicalNumber", Variant(logical_));
    return bag->WriteProperty("Type", Variant(std::string("Vantrel")));
  }
  // Each read passes a default: 1 for the device type and the present value for the other fields.
  // A value that cannot be converted gives E_INVALIDARG, and fields read before it keep their new
  // values.
  HRESULT LoadProperties(const PropertyBag& bag) override {
    int32_t type = 0;
    if (FAILED(bag.ReadProperty("DeviceType", Variant(1)).ToInt32(&type))) return E_INVALIDARG;
    // Setting the type throws away all slots, so it is done only when the type really differs.
    if (type != type_) SetDeviceType(type);
    if (FAILED(bag.ReadProperty("Name", Variant(name_)).ToString(&name_)) ||
        FAILED(bag.ReadProperty("Address", Variant(address_)).ToInt16(&address_)) ||
        FAILED(bag.ReadProperty("CommType", Variant(comm_type_)).ToInt32(&comm_type_)) ||
        FAILED(bag.ReadProperty("CommNumber", Variant(comm_number_)).ToInt32(&comm_number_))) {
      return E_INVALIDARG;
    }
    return S_OK;
  }
  void ShowPropertyFrame() override { calls.push_back("ShowPropertyFrame"); }
  // The argument is appended without a separator, so the recorded text for "X" is "BalanceX".
  void BalanceChannels(const std::string& p) override { calls.push_back("Balance" + p); }
  void DynamicBalanceChannels(const std::string& p) override {
    calls.push_back("DynamicBalance" + p);
  }
  void CalibrateChannels(const std::string& p) override { calls.push_back("Calibrate" + p); }
  void ResetPeakValues() override { calls.push_back("ResetPeakValues"); }
  bool LogActive() const override { return log_active; }
  bool HasMeasurementData() const override { return has_data; }
  bool Connected() const override { return connected; }
  void StopDatalog() override { calls.push_back("StopDatalog"); }
  void AllowDatalogRetrieval() override { calls.push_back("AllowDatalogRetrieval"); }
  // Counted instead of added to `calls`, so status updates do not get in between the commands a
  // test compares in order.
  void UpdateLogGroupStatus() override { ++log_status_updates; }

  std::vector<std::string> calls;  // commands received, in order
  bool log_active = false;
  bool has_data = false;
  bool connected = false;
  int log_status_updates = 0;

  int kills = 0;
  int slot_configurations = 0;
  int processor_cards = 0;
  int datalog_configurations = 0;

 private:
  // Visits slots and then their channels in rising order, both from 1, and skips empty places, so
  // `f` never receives null. Exports, identifier lists and name searches all take their order from
  // here.
  template <typename F>
  void ForEachChannel(F f) {
    for (int16_t s = 1; s <= slotCount(); ++s) {
      const auto slot = Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        if (const auto channel = slot->channels(c)) f(channel);
      }
    }
  }

  std::string name_;
  int32_t comm_type_;
  int32_t comm_number_;
  int16_t address_;
  int16_t logical_ = -1;
  int32_t type_ = -1;
  std::shared_ptr<clsSlot> slots_[kMaxLoggerSlots];
};

// An adapter channel made anew on every device request.
class FakeAdapterChannel final : public ForwardingChannel {
 public:
  // Identifier and name are copied into the base, so the adapter does not depend on the list entry
  // after it has been made.
  FakeAdapterChannel(int32_t id, int32_t type, std::string name) : type_(type) {
    base().SetId(id);
    base().SetName(std::move(name));
  }
  int32_t ChannelType() const override { return type_; }
  void KillMe() override { ++kills; }
  int kills = 0;

 private:
  int32_t type_;
};

// What the adapter fakes share: a list of channels with their locations,
// a record of a few keys and a count of adapters made.
struct FakeChannelList {
  struct Entry {
    int32_t id;
    ChannelLocation where;
    std::string name;
  };
  std::vector<Entry> channels;
  std::string name;
  // Starts with a text that differs from the empty default used by Read, so a test can tell a
  // setting that was read from one that was left alone.
  std::string setting = "default";
  std::vector<std::string> calls;  // commands received, in order
  bool answer = false;              // what balance and output questions answer
  std::vector<int32_t> measuring;   // Gantner and e.gate channels that measure
  int adapters_made = 0;
  // Raised by the devices' FindChannel and ChannelIndex, also when they find nothing, but not by
  // Find or Make. It therefore shows how many devices a lookup had to ask.
  int probes = 0;
  int kills = 0;
  int busscans = 0;
  bool property_window_open = false;  // what HasPropertyWindowOpen answers

  // The pointer leads into the vector and becomes invalid once channels are added or removed. Null
  // means the identifier is not in the list.
  const Entry* Find(int32_t id) const {
    for (const Entry& e : channels) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }
  // The position counts from 0, and -1 means that the identifier is absent.
  int16_t Index(int32_t id) const {
    for (size_t i = 0; i < channels.size(); ++i) {
      if (channels[i].id == id) return static_cast<int16_t>(i);
    }
    return -1;
  }
  // Each call builds a new adapter, so two requests for one identifier give two separate objects
  // and raise adapters_made by 2. An unknown identifier gives null and is not counted.
  ChannelPtr Make(int32_t id, int32_t type) {
    const Entry* e = Find(id);
    if (e == nullptr) return nullptr;
    ++adapters_made;
    return std::make_shared<FakeAdapterChannel>(id, type, e->name);
  }
  void Ids(std::vector<int32_t>* ids) const {
    for (const Entry& e : channels) ids->push_back(e.id);
  }
  // With duplicate names the first entry wins; -1 means no match.
  int32_t ByName(const std::string& n) const {
    for (const Entry& e : channels) {
      if (e.name == n) return e.id;
    }
    return -1;
  }
  HRESULT Write(PropertyBag* bag) const {
    (void)bag->WriteProperty("Name", Variant(name));
    return bag->WriteProperty("Setting", Variant(setting));
  }
  // Both keys default to empty text, unlike in FakeLogger, where the present values are the
  // defaults. If the setting cannot be converted, the name has already been replaced.
  HRESULT Read(const PropertyBag& bag) {
    if (FAILED(bag.ReadProperty("Name", Variant(std::string())).ToString(&name)) ||
        FAILED(bag.ReadProperty("Setting", Variant(std::string())).ToString(&setting))) {
      return E_INVALIDARG;
    }
    return S_OK;
  }
  void Export(const char* kind, std::string* out) const {
    *out += std::string(kind) + "\t" + name + "\r\n";
    for (const Entry& e : channels) *out += "\t" + e.name + "\r\n";
  }
};

// Expands inside a class that has a `list` member and passes the shared overrides on to it. TYPE
// is the channel type given to new adapters and KIND the heading of the text export.
// GetChannelByID goes straight to Make and so leaves `probes` unchanged.
#define MV_FAKE_DEVICE_COMMON(TYPE, KIND)                                                     \
  std::string Name() const override { return list.name; }                                     \
  void SetName(const std::string& name) override { list.name = name; }                        \
  void KillMe() override { ++list.kills; }                                                    \
  void ExportAsText(std::string* out) override { list.Export(KIND, out); }                    \
  void GetAllChannelIDs(std::vector<int32_t>* ids) override { list.Ids(ids); }                \
  int32_t GetChannelByName(const std::string& n) override { return list.ByName(n); }          \
  ChannelPtr GetChannelByID(int32_t id) override { return list.Make(id, TYPE); }              \
  int32_t TotalChannelCount() override { return static_cast<int32_t>(list.channels.size()); } \
  HRESULT WriteProperties(PropertyBag* bag) override { return list.Write(bag); }              \
  HRESULT ReadProperties(const PropertyBag& bag) override { return list.Read(bag); }

class FakeBusNetwork : public BusNetworkDevice {
 public:
  FakeChannelList list;
  MV_FAKE_DEVICE_COMMON(kChannelTypeBusNetwork, "BusNetwork")
  void SelectDefaultInterface() override {}
  bool ShowPropertyFrame() override { return true; }
  // `where` is written only when the channel is found, so callers must look at the result before
  // using it.
  bool FindChannel(int32_t id, ChannelLocation* where) override {
    ++list.probes;
    const auto* e = list.Find(id);
    if (e != nullptr) *where = e->where;
    return e != nullptr;
  }
  void SetChannelInUse(int16_t p, int16_t n, int16_t c, bool) override {
    list.calls.push_back("InUseOff " + Where(p, n, c));
  }
  // Gives the form in which channel positions appear in `calls`: port 1, node 2 and channel 3
  // become "1,2,3".
  static std::string Where(int p, int n, int c) {
    return std::to_string(p) + "," + std::to_string(n) + "," + std::to_string(c);
  }
  std::string ChannelName(int16_t, int16_t, int16_t) override { return ""; }
  void SetChannelName(int16_t, int16_t, int16_t, const std::string&) override {}
  void BeginLocalChanges() override {}
  void SendAllParameters() override {}
  void CopyChannelSettingsToClipboard(int16_t, int16_t, int16_t) override {}
  bool PasteChannelSettingsFromClipboard(int16_t, int16_t, int16_t) override { return false; }
  void LoadChannelSettingsFromFile(int16_t, int16_t, int16_t) override {}
  void SaveChannelSettingsToFile(int16_t, int16_t, int16_t) override {}
  void ShowChannelProperties(const std::string& c) override { list.calls.push_back("Props " + c); }
  void BalanceChannel(int16_t p, int16_t n, int16_t c) override {
    list.calls.push_back("Balance " + Where(p, n, c));
  }
  double MeasIntervalEx(int16_t, int16_t, int16_t) override { return interval; }
  double interval = 0;
};

class FakeMeasuringSystem : public MeasuringSystemDevice {
 public:
  FakeChannelList list;
  MV_FAKE_DEVICE_COMMON(kChannelTypeMeasuring, "MeasuringSystem")
  void SelectDefaultInterface() override {}
  bool ShowPropertyFrame() override { return true; }
  bool FindChannel(int32_t id, ChannelLocation* where) override {
    ++list.probes;
    const auto* e = list.Find(id);
    if (e != nullptr) *where = e->where;
    return e != nullptr;
  }
  std::string ChannelName(int16_t, int16_t, int16_t, int16_t) override { return ""; }
  void SetChannelName(int16_t, int16_t, int16_t, int16_t, const std::string&) override {}
  void BeginLocalChanges() override {}
  void SendAllParameters() override {}
  void RetrieveBufferedData(bool retrieve) override {
    list.calls.push_back(retrieve ? "Retrieve" : "Discard");
  }
  // Removes the channels of one module (port × 256 + address).
  void RemoveCard(int16_t location) override {
    // Port and address are packed into one number, so location 258 means port 1 and address 2, and
    // all channels of that module go at once.
    std::erase_if(list.channels, [location](const FakeChannelList::Entry& e) {
      return e.where.port * 256 + e.where.address == location;
    });
  }
  void ChannelInUseEx(int16_t, int16_t, int16_t, bool) override {}
  void CopyChannelSettingsToClipboard(int16_t, int16_t, int16_t) override {}
  bool PasteChannelSettingsFromClipboard(int16_t, int16_t, int16_t) override { return false; }
  void LoadChannelSettingsFromFile(int16_t, int16_t, int16_t) override {}
  void SaveChannelSettingsToFile(int16_t, int16_t, int16_t) override {}
  void ShowChannelProperties(const std::string& c) override { list.calls.push_back("Props " + c); }
  int16_t BalanceChannels(const std::vector<int16_t>& ports, const std::vector<int16_t>&,
                          const std::vector<int16_t>&, int16_t) override {
    list.calls.push_back("Balance");
    // Answers with the number of ports it was given, as if each of them had been balanced.
    return static_cast<int16_t>(ports.size());
  }
  bool IsChannelWritable(int32_t) override { return false; }
  void SetChannelOutput(int32_t, double) override { list.calls.push_back("Output"); }
  bool MeasBufferRequestWaiting() const override { return buffer_waiting; }
  void SetMeasBufferRequestWaiting(bool waiting) override { buffer_waiting = waiting; }
  bool buffer_waiting = false;
  int16_t DriverNumber() override { return driver; }
  int16_t driver = 0;
  double MeasIntervalEx(int16_t, int16_t, int16_t) override { return 0; }
  int16_t MeasurementTypeEx(int16_t, int16_t, int16_t) override { return 0; }
};

// Adds what the Gantner and e.gate fakes share beyond the common part. ChannelID and ChannelIndex
// are inverses over positions in the list, and both use -1 for no match. Writing and the question
// whether a channel can be written both give `answer`, while measuring depends on the identifiers
// in `measuring`.
#define MV_FAKE_GANTNER_FAMILY                                \
  int32_t ChannelID(int16_t i) override {                     \
    return i >= 0 && static_cast<size_t>(i) < list.channels.size() \
               ? list.channels[static_cast<size_t>(i)].id          \
               : -1;                                                 \
  }                                                           \
  int16_t ChannelIndex(int32_t id) override {                 \
    ++list.probes;                                            \
    return list.Index(id);                                    \
  }                                                           \
  bool ShowProperties() override { return true; }             \
  bool ShowChannelProps(int32_t) override { return true; }    \
  bool HasPropertyWindowOpen() override { return list.property_window_open; } \
  void RequestBusscan() override { ++list.busscans; }         \
  bool IsGettingConfiguration() override { return false; }    \
  bool IsChannelWritable(int32_t) override { return list.answer; } \
  bool IsChannelMeasuring(int32_t id) override {                \
    return std::find(list.measuring.begin(), list.measuring.end(), id) != list.measuring.end(); \
  }                                                           \
  bool SetChannelOutput(int32_t, double) override { return list.answer; }

class FakeGantner : public GantnerDevice {
 public:
  FakeChannelList list;
  MV_FAKE_DEVICE_COMMON(kChannelTypeGantner, "Gantner")
  MV_FAKE_GANTNER_FAMILY
  bool ShowDeviceProps(int32_t) override { return true; }
  void RemoveDevice(int16_t) override {}
  bool ChannelBalance(int32_t i, int16_t) override {
    list.calls.push_back("Balance " + std::to_string(i));
    return list.answer;
  }
  bool ChannelStopBalance(int32_t i, int16_t) override {
    list.calls.push_back("Stop " + std::to_string(i));
    return list.answer;
  }
  // Mode 0 answers `answer`; mode 1 answers `can_tare`.
  bool CanBalanceChannel(int32_t, int16_t mode) override { return mode == 0 ? list.answer : can_tare; }
  // Kept apart from `answer` so that a test can allow one mode and refuse the other.
  bool can_tare = false;
};

class FakeEGate : public EGateDevice {
 public:
  FakeChannelList list;
  MV_FAKE_DEVICE_COMMON(kChannelTypeGantner, "EGate")
  MV_FAKE_GANTNER_FAMILY
  std::string ScanProgress() override { return ""; }
  // Reports all the given channels as balanced, whatever `answer` says.
  int32_t BalanceChannels(const std::vector<int32_t>& ids, int16_t) override {
    list.calls.push_back("Balance");
    return static_cast<int32_t>(ids.size());
  }
  // Mode 0 gives `answer` and any other mode `can_tare`; the channels themselves are not looked
  // at.
  bool CanBalanceChannels(const std::vector<int32_t>&, int16_t mode) override {
    return mode == 0 ? list.answer : can_tare;
  }
  bool can_tare = false;
};

// The main window: records what the document asked of it and answers
// questions with `answer`.
class FakeHost final : public DocumentHost {
 public:
  void RefreshContents() override { ++refreshes; }
  void UpdateLoggingButtons() override {}
  void UpdateLogGroupStatus() override {}
  void SetDocumentTitle(const std::string& path) override { title = path; }
  void CloseForm(const std::string& type) override { closed.push_back(type); }
  // The view kinds of the records these tests write, as the main window
  // knows them.
  std::optional<ViewOfRecord> ViewKindOfRecord(const std::string& section) const override {
    if (section == "WindowDeviceView") return ViewOfRecord{"frmOverview"};
    if (section == "WindowChannelView") return ViewOfRecord{"frmChannelView"};
    if (section == "WindowLEDs") return ViewOfRecord{"frmLeds"};
    // The only record here that names its way of opening; the others leave that to the default of
    // ViewOfRecord. Unknown sections give no view kind.
    if (section == "WindowGfxView") return ViewOfRecord{"frmGraphics", ViewOpening::kCreateNew};
    return std::nullopt;
  }
  HRESULT LoadViewRecord(const std::string& type, ViewOpening how,
                         const PropertyBag& bag) override {
    // Keeps its own copy of the record, so a test can inspect it after the load has finished.
    views.push_back({type, how, bag});
    return S_OK;
  }
  bool StoreViewRecords(std::vector<PropertyBag>* records) override {
    // The simulated failure comes before anything is appended, so `records` stays as it was.
    if (fail_store) return false;
    for (const auto& v : views_to_store) records->push_back(v);
    return true;
  }
  int16_t ShowMessage(const std::string& text, const std::string& title_text,
                      MessageKind kind) override {
    messages.push_back(text);
    message_title = title_text;
    (void)kind;
    // Queued answers are used up from the front, one per message, before the fixed one applies.
    // With `answers` holding 6 and `answer` set to 7, the first message gets 6 and each later one
    // 7.
    if (!answers.empty()) {
      const int16_t next = answers.front();
      answers.erase(answers.begin());
      return next;
    }
    return answer;
  }
  void ShowBusscanProgress(const std::vector<GantnerFamilyDevice*>& devices) override {
    // Only the number of devices is kept, so no pointer to them lingers in the host.
    progress_devices = devices.size();
  }

  struct View {
    std::string type;
    ViewOpening how;
    PropertyBag bag;
  };
  int refreshes = 0;
  std::string title;
  std::vector<std::string> closed;
  std::vector<View> views;
  std::vector<PropertyBag> views_to_store;
  std::vector<std::string> messages;
  std::string message_title;
  int16_t answer = kAnswerNo;
  std::vector<int16_t> answers;  // answered first, in order
  bool fail_store = false;
  size_t progress_devices = 0;
};

class FakeServer final : public DocumentServer {
 public:
  HRESULT SetArchiveDirectory(const std::string& directory, int32_t id, int32_t mask) override {
    archive_directory = directory;
    archive_id = id;
    archive_mask = mask;
    return S_OK;
  }
  HRESULT RemoveAllLogGroupsAndRules() override {
    ++removals;
    return S_OK;
  }
  std::string archive_directory;
  // Starts at -1, as does the mask, so a test can see whether SetArchiveDirectory was called with
  // other values.
  int32_t archive_id = -1;
  int32_t archive_mask = -1;
  int removals = 0;
};

// Plugs a maker of the fake of every family into `families`, so that files
// can be read back.
inline void PlugFakeFamilies(DeviceFamilies* families) {
  // Sets only the `make` part of the plug and leaves the rest at its defaults. Each call of a
  // maker returns a new device, so two records of one kind do not share state.
  const auto plug = [families](int32_t kind, std::function<std::shared_ptr<DocumentDevice>()> make) {
    FamilyPlug maker;
    maker.make = std::move(make);
    families->Plug(kind, std::move(maker));
  };
  // The logger is made with its default name and address; LoadProperties then puts in the values
  // from the record.
  plug(kDeviceKindLogger, [] { return std::make_shared<FakeLogger>(); });
  plug(kDeviceKindBusNetwork, [] { return std::make_shared<FakeBusNetwork>(); });
  plug(kDeviceKindMeasuringSystem, [] { return std::make_shared<FakeMeasuringSystem>(); });
  plug(kDeviceKindGantnerNetwork, [] { return std::make_shared<FakeGantner>(); });
  plug(kDeviceKindEGate, [] { return std::make_shared<FakeEGate>(); });
}

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DOCUMENT_FAKE_DEVICES_H_
