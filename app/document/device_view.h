#ifndef MV_APP_DOCUMENT_DEVICE_VIEW_H_
#define MV_APP_DOCUMENT_DEVICE_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/document/basic_channel.h"

namespace mv {

// What the views show of one device, as its family reads it from the
// device and its control (DeviceFamily::ViewOf): plain values, so that a
// tree or a table asks the family and never the device kind.

// Image keys of the device tree's nodes; "" is no image (at a refresh: the
// image stays as it is).
inline constexpr char kImageGood[] = "GOOD";
inline constexpr char kImagePoker[] = "POKER";
inline constexpr char kImageBad[] = "BAD";
inline constexpr char kImageLine[] = "LINE";

// The image rules of the families' connection states.
// Logger: connected GOOD, else BAD.
std::string LoggerImage(bool connected);
// Bus network, measuring system: 1 POKER, 2 GOOD, any other BAD.
std::string StatusImage(int16_t status);
// Gantner network and its modules, e.gates: 0 BAD, 1 POKER, 2 GOOD, other "".
std::string ConnectStateImage(int16_t state);
// Measuring-system module on refresh: bits 2|8 BAD, else bit 4 POKER, else GOOD.
std::string ModuleCommImage(int16_t comm_state);

// The text of a measuring-system module at (port, address): the module's
// own text `own` followed by " (B3, SB1234)", or, without one, `fallback`
// (string 1302, "Addr. |1 (SN|2)") with |1 the port letter and address
// and |2 the serial.
std::string MeasuringModuleText(const std::string& own, int16_t port, int16_t address,
                                int32_t serial, const std::string& fallback);

struct ViewChannel {
  int32_t id = -1;  // -1: the channel gets no node
  std::string name;
};

// A card slot of a logger, or a module of a measuring system, the Gantner
// module network or an e.gate.
struct ViewModule {
  // Logger: the slot number; measuring system: port × 256 + address; else
  // the control's module number.
  int32_t number = 0;
  std::string text;
  std::string image;          // when the tree is built
  std::string refresh_image;  // when the connection states change ("": stays)
  // False: the module gets no node (a logger's second slot under a
  // four-channel card, an e.gate's own channels), its channels none either;
  // a drag of the whole device still carries them.
  bool has_node = true;
  std::vector<ViewChannel> channels;
};

// How the tree's popup opens on a selection of a device of the family.
struct ViewPopup {
  std::string menu;          // "" : no popup
  std::string default_item;
  // The card menu: its items are enabled by what the slot allows.
  bool cards = false;
};

// The menus of the main window a selection of the family's devices works
// with.
struct DeviceMenus {
  // The main window's menu of the selected device ("mnuDevice",
  // "mnuNodrexDevice"; "" for none), captioned with the device's name.
  std::string device_menu;
  // The tree's popups on a device, on one of its slots or modules, and on
  // one of its channels.
  ViewPopup device_popup;
  ViewPopup module_popup;
  ViewPopup channel_popup;
  // A double click on a module opens the device's window for the module.
  bool module_opens_properties = false;
  // The Delete key on a slot or module removes it.
  bool module_deletes = true;
  // The device menu's peak-value items work.
  bool peak_values = false;
};

// One device of a family (the virtual-channel group included).
struct ViewDevice {
  int32_t kind = 0;
  int16_t index = 0;   // within its family
  int16_t number = 0;  // the device number: the tree's key
  std::string name;
  std::string image;   // at the build and at a refresh
  std::vector<ViewChannel> channels;  // directly below the device
  std::vector<ViewModule> modules;
};

// One row of the channel table: a channel as its family shows it.
struct TableRow {
  // How the interval column reads `interval`.
  enum class Interval {
    kMilliseconds,
    kRate,                 // a sample rate in Hz
    kMillisecondsOrAuto,   // "*AUTO*" when not above 0
  };
  // Where the value columns come from.
  enum class Values {
    kUpdate,   // the table's UpdateValues, by the identifier
    kChannel,  // the channel object's own fields (`channel`)
    kGiven,    // `value` with `quality` and `units`; no balance, tare or peaks
  };

  int32_t id = -1;
  std::string name;
  std::string type;
  std::string device;
  std::string slot;
  int32_t slot_data = 0;  // the slot column's item data
  std::string channel_number;
  Interval interval_kind = Interval::kMilliseconds;
  double interval = 0;
  std::string description;
  Values values = Values::kUpdate;
  ChannelPtr channel;         // kChannel
  double value = 0;           // kGiven; NoValue for none
  uint8_t quality = 0;        // kGiven
  std::string units;          // kGiven
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DEVICE_VIEW_H_
