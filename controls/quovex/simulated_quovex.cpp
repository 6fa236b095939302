/*
 * Plays a measurement program in memory. The automation objects hold only a shared pointer to its
 * state and their own last error text, so a change made through one is seen by the others. Calls
 * first pass through Alive(); after Quit() they fail or list no groups until the factory makes
 * another object, which revives the older ones too.
 */
#include "controls/quovex/simulated_quovex.h"

#include <charconv>
#include <sstream>

#include "platform/file_util.h"

namespace mv {
namespace {

constexpr size_t kMaxSettingsBytes = 1 << 20;
constexpr size_t kMaxGroupName = 64;

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// One group line "<kind> <number> <name>"; false for anything else.
bool ParseGroup(const std::string& line, char* kind, SimulatedQuovexProgram::Group* group) {
  // The length test comes first so that the first two characters can be read.
  if (line.size() < 4 || (line[0] != 'M' && line[0] != 'B') || line[1] != ' ') return false;
  *kind = line[0];
  // Trimming first allows extra blanks before the number, and only the first space after it
  // splits: "M  12 Front axle" gives number 12 and name "Front axle".
  const std::string rest = Trim(std::string_view(line).substr(2));
  const size_t space = rest.find(' ');
  if (space == std::string::npos) return false;
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + space, number);
  // from_chars stops without an error at the first character that is no digit, so the end must
  // also be checked: "12a" is refused because parsing ends before the space. The upper limit is
  // the largest group number an int16_t argument can carry.
  if (ec != std::errc() || end != rest.data() + space || number < 1 || number > 32767) {
    return false;
  }
  group->number = number;
  group->name = Trim(std::string_view(rest).substr(space + 1));
  return !group->name.empty() && group->name.size() <= kMaxGroupName;
}

}  // namespace

SimulatedQuovex::SimulatedQuovex(std::shared_ptr<SimulatedQuovexProgram> program)
    : program_(std::move(program)) {}

// Sets the error text along with the code, so callers can pass the result straight on.
HRESULT SimulatedQuovex::Alive() {
  if (program_->running) return S_OK;
  last_error_ = "the program has ended";
  return RPC_E_DISCONNECTED;
}

HRESULT SimulatedQuovex::LoadSettings(const std::string& path) {
  if (const HRESULT hr = Alive(); FAILED(hr)) return hr;
  std::string contents;
  std::string error;
  if (ReadWholeFile(path, kMaxSettingsBytes, &contents, &error) != ReadResult::kOk) {
    last_error_ = "cannot read the settings file " + path + ": " + error;
    return E_INVALIDARG;
  }
  std::vector<SimulatedQuovexProgram::Group> measurement;
  std::vector<SimulatedQuovexProgram::Group> balance;
  std::istringstream lines(contents);
  std::string line;
  // The count advances in the loop header, so skipped blank and comment lines are included and the
  // error names the line as an editor would show it.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    char kind = 0;
    SimulatedQuovexProgram::Group group;
    if (!ParseGroup(line, &kind, &group)) {
      last_error_ = path + ", line " + std::to_string(number) + ": not a group";
      return E_INVALIDARG;
    }
    (kind == 'M' ? measurement : balance).push_back(group);
  }
  // Reached only when every line was accepted; the early returns above leave the program's lists
  // untouched. The new groups start stopped, even where a group of the same number was running.
  program_->measurement_groups = std::move(measurement);
  program_->balance_groups = std::move(balance);
  program_->settings_path = path;
  return S_OK;
}

// Setting a group to the state it already has succeeds too; only an unknown number is refused.
HRESULT SimulatedQuovex::SetRunning(int16_t group, bool running) {
  if (const HRESULT hr = Alive(); FAILED(hr)) return hr;
  for (auto& g : program_->measurement_groups) {
    if (g.number == group) {
      g.running = running;
      return S_OK;
    }
  }
  last_error_ = "no measurement group " + std::to_string(group);
  return E_INVALIDARG;
}

HRESULT SimulatedQuovex::StartGroup(int16_t group) { return SetRunning(group, true); }
HRESULT SimulatedQuovex::StopGroup(int16_t group) { return SetRunning(group, false); }

HRESULT SimulatedQuovex::Quit() {
  if (const HRESULT hr = Alive(); FAILED(hr)) return hr;
  program_->running = false;
  program_->visible = false;
  // Stops the groups so that a program started again by the factory does not list them as running.
  // The groups themselves and the settings path stay.
  for (auto& g : program_->measurement_groups) g.running = false;
  return S_OK;
}

HRESULT SimulatedQuovex::SetAppVisible(bool visible) {
  if (const HRESULT hr = Alive(); FAILED(hr)) return hr;
  program_->visible = visible;
  return S_OK;
}

int32_t SimulatedQuovex::GetMeasurementGroups(std::vector<int32_t>* numbers,
                                              std::vector<std::string>* names,
                                              std::vector<bool>* running) {
  // Cleared before the check, so a caller gets empty lists rather than old entries when the
  // program has ended.
  numbers->clear();
  names->clear();
  running->clear();
  if (FAILED(Alive())) return 0;
  for (const auto& g : program_->measurement_groups) {
    numbers->push_back(g.number);
    names->push_back(g.name);
    running->push_back(g.running);
  }
  return static_cast<int32_t>(numbers->size());
}

int32_t SimulatedQuovex::GetBalanceGroups(std::vector<int32_t>* numbers,
                                          std::vector<std::string>* names) {
  numbers->clear();
  names->clear();
  if (FAILED(Alive())) return 0;
  for (const auto& g : program_->balance_groups) {
    numbers->push_back(g.number);
    names->push_back(g.name);
  }
  return static_cast<int32_t>(numbers->size());
}

HRESULT SimulatedQuovex::BalanceGroup(int16_t group, int16_t mode) {
  if (const HRESULT hr = Alive(); FAILED(hr)) return hr;
  if (mode != 0 && mode != 1) {
    last_error_ = "unknown balance mode " + std::to_string(mode);
    return E_INVALIDARG;
  }
  // Nothing is computed: an accepted request is only appended, which keeps the requests in call
  // order.
  program_->balances.push_back({group, mode});
  return S_OK;
}

QuovexFactory SimulatedQuovexFactory(std::shared_ptr<SimulatedQuovexProgram> program) {
  // The lambda keeps its own reference to the program, so the state lives as long as the factory
  // does. Creation here cannot report a failure, hence the unnamed error argument.
  return [program](std::string*) -> std::shared_ptr<QuovexAutomation> {
    program->running = true;
    ++program->starts;
    return std::make_shared<SimulatedQuovex>(program);
  };
}

}  // namespace mv
