#ifndef MV_TESTS_APP_WINDOW_LANGUAGE_EXCEPTIONS_H_
#define MV_TESTS_APP_WINDOW_LANGUAGE_EXCEPTIONS_H_

#include <string_view>

namespace mv {

// Texts a window may show the same in every language: names of products,
// languages, devices and channels, units and symbols. A text without letters
// (numbers, "...") needs no entry; an entry ending in "*" allows every text
// that begins with what stands before it. The language test compares texts
// without their "&", a trailing "..." or ":" and surrounding blanks.
inline constexpr std::string_view kSameInEveryLanguage[] = {
    // Products and programs; the main window's and the About window's
    // titles begin with the product name (then a file name or a version).
    "Tessavo 7400", "Tessavo 7400 *", "QLM-DAQ", "QLM-DAQ *", "Quovex NT", "Hintboard",
    // The language items name each language in itself.
    "Deutsch", "English", "Français", "Nederlands",
    // Units and measured quantities shown by their symbol.
    "V", "mV", "mA", "kN", "bar", "l/min", "µm/m", "°C", "Ohm", "Pt-100", "Pt-1000", "DCV",
    "5 V", "1 mA", "+/-10 V", "+/-1000 mV", "+/-100 mV", "+/-10 mV",
    // Axis buttons of the graph view.
    "X auto", "X+", "X-", "Y+", "Y-",
    // Names of devices the test gives their windows.
    "Net_1", "ISM_1", "Gate_1",
};

// Channel types the Gantner modules and e.gates report themselves (the
// simulated ones report these): the channel table shows them as the device
// gives them, like the channels' names. Allowed in the channel-type cells only.
inline constexpr std::string_view kTypesReportedByDevices[] = {
    "Bridge", "Thermocouple", "Voltage", "Current", "Analog output",
};

}  // namespace mv

#endif  // MV_TESTS_APP_WINDOW_LANGUAGE_EXCEPTIONS_H_
