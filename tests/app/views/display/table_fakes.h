/*
 * Gives channel table tests devices, a window and a server whose answers are set in public fields
 * and whose calls can be read back. The bus network, measuring system and Gantner fakes find a
 * channel in their inherited list and take its further data from a map keyed by identifier. Asking
 * them for a channel builds a new adapter from both, or gives null when the list lacks the
 * identifier. The logger instead creates card channels that report a chosen interval code. The
 * host and server fakes keep what the table asked of them.
 */
#ifndef MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FAKES_H_
#define MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FAKES_H_

// Simulated devices of every family as the channel table lists them, and
// fakes of the table's window, main window and server.

#include <map>
#include <set>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/document/forwarding_channel.h"
#include "app/views/display/channel_table_host.h"
#include "app/views/display/channel_table_server.h"
#include "tests/app/document/fake_devices.h"

namespace mv::testing {

// What the simulated controls tell of one channel beyond the fake lists.
struct ChannelDetails {
  std::string type = "Bridge";
  std::string description;
  // Used as milliseconds for a Gantner module channel. An e.gate channel ignores it and derives
  // its interval from rate.
  int32_t interval = 1000;
  bool active = true;   // bus network: measuring; measuring system: MeasType != 0
  int16_t module = 1;   // Gantner and e.gate module number
  float rate = 10;      // e.gate sample rate
};

// A logger card channel with its type text and the interval code its
// logger reports (1000 while logging).
class TableCardChannel final : public ForwardingChannel {
 public:
  int32_t id() const override {
    // The identifier follows from the place: the slot's own plus the channel number. A channel
    // that is in no slot yet answers with its stored one.
    const auto s = slot();
    return s ? s->id() + ChanNo() : base().id();
  }
  int32_t ChannelType() const override { return kChannelTypeCard; }
  std::string InputTypeName() override { return type; }
  void PutScanInterval(double interval_ms) override {
    base().PutScanInterval(interval_ms);
    // Set after the interval is stored, so this code is what a caller reads afterwards. The new
    // interval stays in place even when the code reports a refusal.
    base().SetIntervalSetError(interval_code);
  }
  std::string type = "Full bridge";
  int16_t interval_code = 0;
};

class TableLogger final : public FakeLogger {
 public:
  using FakeLogger::FakeLogger;
  // Makes every card channel of this logger a TableCardChannel, which tests rely on when they
  // cast.
  ChannelPtr NewCardChannel(int32_t) override { return std::make_shared<TableCardChannel>(); }
};

// A channel adapter of a simulated bus network or measuring system: what
// its control tells of the channel.
class TableAdapterChannel final : public ForwardingChannel {
 public:
  // Copies the texts out of details, so later changes to the map do not reach an adapter already
  // built. Without an interval argument the channel starts at 0.
  TableAdapterChannel(int32_t id, int32_t type, const std::string& name,
                      const ChannelDetails& details, double interval_ms = 0)
      : type_(type), input_type_(details.type) {
    base().SetId(id);
    base().SetName(name);
    base().SetDescription(details.description);
    base().PutScanInterval(interval_ms);
  }
  int32_t ChannelType() const override { return type_; }
  std::string InputTypeName() override { return input_type_; }

 private:
  int32_t type_;
  std::string input_type_;
};

class TableBusNetwork final : public FakeBusNetwork {
 public:
  std::map<int32_t, ChannelDetails> details;
  // Finds a channel by its place instead of its identifier and gives null if none is there.
  const FakeChannelList::Entry* At(int16_t p, int16_t n, int16_t c) const {
    for (const auto& e : list.channels) {
      if (e.where.port == p && e.where.address == n && e.where.channel == c) return &e;
    }
    return nullptr;
  }
  // A channel without a name of its own is called after its address.
  ChannelPtr GetChannelByID(int32_t id) override {
    const FakeChannelList::Entry* e = list.Find(id);
    if (e == nullptr) return nullptr;
    // Port 0, address 0 and channel 1 give "Channel_A0.1"; port 2, address 5 and channel 3 give
    // "Channel_C5.3".
    const std::string name =
        !e->name.empty() ? e->name
                         : "Channel_" + std::string(1, static_cast<char>('A' + e->where.port)) +
                               std::to_string(e->where.address) + "." +
                               std::to_string(e->where.channel);
    // Indexing the map creates an entry with default values for a channel that has none, so a test
    // needs to fill in only what differs.
    return std::make_shared<TableAdapterChannel>(id, kChannelTypeBusNetwork, name, details[id]);
  }
  // The network knows a channel's input type, as the real one does.
  std::string InputTypeName(int16_t p, int16_t n, int16_t c) const override {
    const FakeChannelList::Entry* e = At(p, n, c);
    // Uses find because the method is const and must not add an entry. A channel without details
    // therefore answers "?" until another call has created them.
    const auto found = e != nullptr ? details.find(e->id) : details.end();
    return found != details.end() ? found->second.type : "?";
  }
  double MeasIntervalEx(int16_t p, int16_t n, int16_t c) override {
    // The place must belong to a listed channel, since the result of At is used without a check.
    const ChannelDetails& d = details[At(p, n, c)->id];
    return d.active ? d.interval : 0;
  }
  void BeginLocalChanges() override { batch.push_back("hold"); }
  void SendAllParameters() override { batch.push_back("send"); }
  // One "hold" and one "send" after a change to several rows show that the parameters went out
  // together.
  std::vector<std::string> batch;  // parameter batches opened and sent
};

class TableMeasuringSystem final : public FakeMeasuringSystem {
 public:
  std::map<int32_t, ChannelDetails> details;
  const FakeChannelList::Entry* At(int16_t port, int16_t address, int16_t code) const {
    int16_t channel = 0;
    int16_t mux = 0;
    // The code holds channel and multiplexer position in one number, so it is split before
    // comparing with the list, which keeps them apart.
    SplitChannel(code, &channel, &mux);
    for (const auto& e : list.channels) {
      if (e.where.port == port && e.where.address == address && e.where.channel == channel &&
          e.where.mux == mux) {
        return &e;
      }
    }
    return nullptr;
  }
  ChannelPtr GetChannelByID(int32_t id) override {
    const FakeChannelList::Entry* e = list.Find(id);
    if (e == nullptr) return nullptr;
    return std::make_shared<TableAdapterChannel>(id, kChannelTypeMeasuring, e->name, details[id]);
  }
  double MeasIntervalEx(int16_t port, int16_t address, int16_t code) override {
    return details[At(port, address, code)->id].interval;
  }
  int16_t MeasurementTypeEx(int16_t port, int16_t address, int16_t code) override {
    // Only zero or not zero matters for being active; 3 serves as the nonzero type.
    return details[At(port, address, code)->id].active ? 3 : 0;
  }
  std::string InputTypeName(int16_t port, int16_t address, int16_t channel,
                            int16_t mux) override {
    // Packs channel and mux into one code because At expects it that way and splits it again.
    const FakeChannelList::Entry* e = At(port, address, MakeChannel(channel, mux));
    const auto found = e != nullptr ? details.find(e->id) : details.end();
    return found != details.end() ? found->second.type : "?";
  }
  std::string DeviceCardName(int16_t, int16_t address, int16_t, int16_t) override {
    return "Cor_1 TR-8 " + std::to_string(address);
  }
  std::string ChannelConnection(int16_t, int16_t, int16_t channel, int16_t mux) override {
    return std::to_string(channel) + "." + std::to_string(mux);
  }
  int16_t CardSlotNumber(int16_t, int16_t address) override {
    // Address 2 gives slot 12, so a table that shows the address in place of the slot is noticed.
    return static_cast<int16_t>(address + 10);
  }
};

// Channels 1..n of the Gantner module network or an e.gate, read through
// their channel objects; an e.gate's channels keep a sample rate.
template <typename Base>
class TableGantnerFamily final : public Base {
 public:
  std::map<int32_t, ChannelDetails> details;
  int16_t ChannelIndex(int32_t id) override {
    // The list counts from 0 and this family from 1: position 0 becomes 1. A negative answer for
    // an unknown identifier is passed on unchanged. The this-> is required because the base is a
    // template parameter.
    const int16_t index = this->list.Index(id);
    return index < 0 ? index : static_cast<int16_t>(index + 1);
  }
  int32_t ChannelID(int16_t index) override {
    // The reverse of ChannelIndex: 1 gives the first channel, while 0 and anything past the end
    // give -1.
    return index >= 1 && index <= static_cast<int16_t>(this->list.channels.size())
               ? this->list.channels[static_cast<size_t>(index - 1)].id
               : -1;
  }
  ChannelPtr GetChannelByID(int32_t id) override {
    const FakeChannelList::Entry* e = this->list.Find(id);
    if (e == nullptr) return nullptr;
    const ChannelDetails& d = details[id];
    const bool rates = std::is_base_of_v<EGateDevice, Base>;
    // A rate of 10 per second becomes 100 ms. A rate of zero or less becomes 0, which also avoids
    // the division.
    const double interval = rates ? (d.rate > 0 ? 1000.0 / d.rate : 0) : d.interval;
    return std::make_shared<TableAdapterChannel>(id, kChannelTypeGantner, e->name, d, interval);
  }
  int16_t ChannelModule(int32_t id) override { return details[id].module; }
  bool SetChannelOutput(int32_t id, double value) override {
    // Kept in call order with the identifier, and accepted whatever the value is.
    outputs.push_back({id, value});
    return true;
  }
  std::vector<std::pair<int32_t, double>> outputs;
};
using TableGantner = TableGantnerFamily<FakeGantner>;
using TableEGate = TableGantnerFamily<FakeEGate>;

// The table's window and the main window: records what the table asked.
class FakeTableHost final : public ChannelTableHost {
 public:
  std::string Caption() const override { return "Channel View"; }
  void Show() override { shown = true; }
  bool Visible() const override { return shown; }
  void ShowAndActivate() override { shown = true; }
  void Close() override { closed = true; }
  void StoreWindow(PropertyBag& bag, const std::string& section) const override {
    (void)bag.WriteProperty("Section", Variant(section.c_str()));
    (void)bag.WriteProperty("WindowState", Variant(int16_t{0}));
  }
  void LoadWindow(const PropertyBag&) override { ++window_loads; }
  void RequestRefresh() override { ++refreshes; }
  void SetMenuItemEnabled(const std::string& item, bool enabled) override {
    enabled_items[item] = enabled;
  }
  void SetMenuItemChecked(const std::string& item, bool checked) override {
    checked_items[item] = checked;
  }
  void SetMenuItemCaption(const std::string& item, const std::string& caption) override {
    captions[item] = caption;
  }
  void PopupMenu(const std::string& menu, const std::string& default_item) override {
    popups.push_back(menu + ">" + default_item);
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool Confirm() override {
    // Counted before answering, so declined questions are included.
    ++questions;
    return confirm;
  }

  bool shown = false;
  bool closed = false;
  int window_loads = 0;
  int refreshes = 0;
  std::map<std::string, bool> enabled_items;
  std::map<std::string, bool> checked_items;
  std::map<std::string, std::string> captions;
  std::vector<std::string> popups;
  std::vector<std::string> messages;
  int questions = 0;
  bool confirm = true;
};

// The table's sink at the server: archiving states by identifier.
class FakeTableServer final : public ChannelTableServer {
 public:
  HRESULT RegisterSinkType(int32_t mask, int64_t interval, ChannelTableEvents* sink) override {
    registered_mask = mask;
    registered_interval = interval;
    // Kept without ownership so that a test can raise events at the table; UnregisterSink clears
    // it.
    events = sink;
    return S_OK;
  }
  HRESULT UnregisterSink() override {
    events = nullptr;
    ++unregistrations;
    return S_OK;
  }
  HRESULT GetChannelLogActivation(std::span<const int32_t> ids,
                                  std::vector<bool>* active) override {
    // Emptied first, then filled with one answer per identifier in the order asked, so the caller
    // can match them by position.
    active->clear();
    for (int32_t id : ids) active->push_back(logged.contains(id));
    return S_OK;
  }
  bool IsArchivingDisabled() override { return archiving_disabled; }

  int32_t registered_mask = 0;
  int64_t registered_interval = 0;
  ChannelTableEvents* events = nullptr;
  int unregistrations = 0;
  std::set<int32_t> logged;
  bool archiving_disabled = false;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FAKES_H_
