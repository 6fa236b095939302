#ifndef MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_
#define MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_

namespace mv {

// Registers the channel page of TR5120Ctrl ("tr5120.channel": name, input
// type, range, interval, method, excitation, factors, balance, tare and
// units of the channels a property window names) with the property frame.
// Call once at start-up.
void RegisterTr5120PropertyPages();

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_QT_TR5120_PAGES_H_
