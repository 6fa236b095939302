#ifndef MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_
#define MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_

namespace mv {

// Registers the pages of TR5120Ctrl with the property frame: the system page
// ("tr5120.system": which simulated system the measuring system is, and its
// modules) and the channel page ("tr5120.channel": name, input type, range,
// interval, method, excitation, factors, balance, tare and units of the
// channels a property window names). Call once at start-up.
void RegisterTr5120PropertyPages();

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_
