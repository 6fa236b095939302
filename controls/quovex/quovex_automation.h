#ifndef MV_CONTROLS_QUOVEX_QUOVEX_AUTOMATION_H_
#define MV_CONTROLS_QUOVEX_QUOVEX_AUTOMATION_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"

namespace mv {

// The automation object of the other measurement program, as the control
// panel calls it (dispatch identifiers in brackets). Calls are synchronous,
// on the caller's thread.
class QuovexAutomation {
 public:
  virtual ~QuovexAutomation() = default;
  // [1] Loads a settings file; its groups replace the current ones.
  [[nodiscard]] virtual HRESULT LoadSettings(const std::string& path) = 0;
  // [3], [4] Starts or stops a measurement group.
  [[nodiscard]] virtual HRESULT StartGroup(int16_t group) = 0;
  [[nodiscard]] virtual HRESULT StopGroup(int16_t group) = 0;
  // [7] Ends the program.
  [[nodiscard]] virtual HRESULT Quit() = 0;
  // [8] Shows or hides the program's window.
  [[nodiscard]] virtual HRESULT SetAppVisible(bool visible) = 0;
  // [17] The measurement groups: numbers, names and running flags; returns
  // how many.
  virtual int32_t GetMeasurementGroups(std::vector<int32_t>* numbers,
                                       std::vector<std::string>* names,
                                       std::vector<bool>* running) = 0;
  // [19] The balance groups: numbers and names; returns how many.
  virtual int32_t GetBalanceGroups(std::vector<int32_t>* numbers,
                                   std::vector<std::string>* names) = 0;
  // [20] Balances (mode 1) or zeroes (mode 0) a balance group.
  [[nodiscard]] virtual HRESULT BalanceGroup(int16_t group, int16_t mode) = 0;
  // The last error's text (for the caller's message).
  virtual std::string LastError() const { return ""; }
};

// Creates the automation object; null, with the reason in *error, when it
// cannot be created.
using QuovexFactory = std::function<std::shared_ptr<QuovexAutomation>(std::string* error)>;

}  // namespace mv

#endif  // MV_CONTROLS_QUOVEX_QUOVEX_AUTOMATION_H_
