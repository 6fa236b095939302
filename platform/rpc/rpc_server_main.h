#ifndef MV_PLATFORM_RPC_RPC_SERVER_MAIN_H_
#define MV_PLATFORM_RPC_RPC_SERVER_MAIN_H_

#include <functional>
#include <string>

#include "platform/rpc/rpc_server.h"

namespace mv {

// What a server program's command line asks for.
enum class ServerCommand { kRun, kRegister, kUnregister };

// Reads a server command line (the arguments after the program name, joined
// by blanks): when the rest of the line from a '-' or '/' that starts a token
// equals "RegServer" or "UnregServer" (any case), that is the command;
// anything after the word makes it unrecognised, and the server runs.
ServerCommand ParseServerCommand(const std::string& command_line);

// Hooks of a server program around serving.
struct LocalServerHooks {
  // Runs once the instance is this process's and before the endpoint is
  // announced, so no client call arrives before it has finished.
  std::function<void()> start;
  // Runs after idle shutdown, once no client is connected any more.
  std::function<void()> shutdown;
};

// The whole life of a local server program; a server's main returns its
// result. "-RegServer" / "/RegServer" writes the class entries with this
// program's path, "UnregServer" removes them (exit code 0 on success, 1 with
// a message on standard error otherwise); any other start serves: takes the
// instance, runs `hooks.start`, announces the endpoint, serves until idle
// shutdown, runs `hooks.shutdown` and returns 0. Returns 1 when it cannot
// serve, and 0 at once when the same server runs already.
int RunLocalServer(int argc, char** argv, const LocalServerConfig& config,
                   const LocalServerHooks& hooks = {});

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SERVER_MAIN_H_
