#ifndef MV_TRIPS_CONTROL_EXTERNAL_APP_H_
#define MV_TRIPS_CONTROL_EXTERNAL_APP_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// A command line cut into the program and the text of its parameters: a
// line that starts with a double quote names the program up to the next
// quote (all of it when there is none) and the parameters are what follows
// that quote; otherwise the program ends at the first blank and the
// parameters are the text after it.
struct CommandLineParts {
  std::string program;
  std::string parameters;
};
CommandLineParts SplitExternalCommand(std::string_view command_line);

// The parameters text as an argument list: words separated by blanks or
// tabs; a double-quoted stretch belongs to its word with its blanks (the
// quotes removed), and "" inside quotes or \" stands for a quote. Nothing is
// expanded: no variables, wildcards or redirections.
std::vector<std::string> SplitParameters(std::string_view parameters);

// The seam that starts outside programs, so tests can watch launches.
class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts `program` (looked up in PATH when it has no folder part) with
  // `args` (not including the program itself) and returns without waiting.
  // False with a one-line reason when it could not be started.
  virtual bool Launch(const std::string& program, const std::vector<std::string>& args,
                      std::string* error) = 0;
};

// Starts programs directly, without a shell, in a session of their own; a
// helper thread reaps each one when it ends, so no zombie stays behind.
class SpawnLauncher final : public ProgramLauncher {
 public:
  bool Launch(const std::string& program, const std::vector<std::string>& args,
              std::string* error) override;
  // A process-wide instance.
  static SpawnLauncher& Instance();
};

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_EXTERNAL_APP_H_
