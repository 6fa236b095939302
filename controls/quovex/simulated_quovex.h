#ifndef MV_CONTROLS_QUOVEX_SIMULATED_QUOVEX_H_
#define MV_CONTROLS_QUOVEX_SIMULATED_QUOVEX_H_

#include <memory>
#include <string>
#include <vector>

#include "controls/quovex/quovex_automation.h"

namespace mv {

// The simulated program behind the automation objects: its groups, window
// and whether it runs. Shared by the objects made from one factory, so a
// test or a demo can change the program while a panel watches it.
struct SimulatedQuovexProgram {
  struct Group {
    int32_t number = 0;
    std::string name;
    bool running = false;
  };
  std::vector<Group> measurement_groups;
  std::vector<Group> balance_groups;
  std::string settings_path;
  bool visible = false;
  bool running = false;  // between creation and Quit
  int starts = 0;        // objects created
  struct Balance {
    int32_t group;
    int16_t mode;
  };
  std::vector<Balance> balances;
};

// The automation object of the simulated program, in this process.
//
// A settings file is text, one group a line: "M <number> <name>" for a
// measurement group, "B <number> <name>" for a balance group; empty lines
// and lines starting with "#" are skipped. Numbers are 1 .. 32767, names
// up to 64 characters; a file over 1 MB, an unreadable file or a bad line
// is refused with E_INVALIDARG and the line named in LastError, and the
// groups stay as they were.
class SimulatedQuovex final : public QuovexAutomation {
 public:
  explicit SimulatedQuovex(std::shared_ptr<SimulatedQuovexProgram> program);

  HRESULT LoadSettings(const std::string& path) override;
  HRESULT StartGroup(int16_t group) override;
  HRESULT StopGroup(int16_t group) override;
  HRESULT Quit() override;
  HRESULT SetAppVisible(bool visible) override;
  int32_t GetMeasurementGroups(std::vector<int32_t>* numbers, std::vector<std::string>* names,
                               std::vector<bool>* running) override;
  int32_t GetBalanceGroups(std::vector<int32_t>* numbers,
                           std::vector<std::string>* names) override;
  HRESULT BalanceGroup(int16_t group, int16_t mode) override;
  std::string LastError() const override { return last_error_; }

 private:
  // RPC_E_DISCONNECTED once the program has quit.
  HRESULT Alive();
  HRESULT SetRunning(int16_t group, bool running);

  std::shared_ptr<SimulatedQuovexProgram> program_;
  std::string last_error_;
};

// A factory whose objects all drive `program` (started anew after a Quit).
QuovexFactory SimulatedQuovexFactory(std::shared_ptr<SimulatedQuovexProgram> program);

}  // namespace mv

#endif  // MV_CONTROLS_QUOVEX_SIMULATED_QUOVEX_H_
