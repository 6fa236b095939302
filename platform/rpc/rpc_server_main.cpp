/*
 * Turns a server program's command line into a registry change or a serving run. Registering and
 * unregistering describe the program from its config and its own path, update the registry and
 * return without creating a LocalServer. A serving run goes through acquiring the instance, the
 * start hook, binding, serving and the shutdown hook in that order. A failure before serving ends
 * it with the reason both printed and recorded.
 */
#include "platform/rpc/rpc_server_main.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/registry.h"
#include "platform/rpc/rpc_start_refusal.h"

namespace mv {
namespace {

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  // The kernel's link names the running binary even when argv[0] is a bare name found through
  // PATH, which realpath would look for in the current directory.
  if (::realpath("/proc/self/exe", buffer)) return buffer;
  if (argv0 && ::realpath(argv0, buffer)) return buffer;
  return argv0 ? argv0 : "";
}

ServerRegistration RegistrationOf(const LocalServerConfig& config, const std::string& path) {
  ServerRegistration r;
  r.app_id = config.app_id;
  r.app_name = config.app_name;
  r.program_path = path;
  for (const ServedClass& c : config.classes) r.classes.push_back(c.registration);
  return r;
}

}  // namespace

ServerCommand ParseServerCommand(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // The cast matters because isspace is undefined for negative char values, as bytes above 127
    // can be.
    const bool token_start = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
    if (!token_start || (line[i] != '-' && line[i] != '/')) continue;
    // In "-x -RegServer" the rest at index 0 is "x -RegServer", no match; at index 3 it is
    // "RegServer", which registers.
    const std::string rest = line.substr(i + 1);
    if (EqualsNoCase(rest, "UnregServer")) return ServerCommand::kUnregister;
    if (EqualsNoCase(rest, "RegServer")) return ServerCommand::kRegister;
  }
  return ServerCommand::kRun;
}

int RunLocalServer(int argc, char** argv, const LocalServerConfig& config,
                   const LocalServerHooks& hooks) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  const ServerCommand command = ParseServerCommand(line);
  std::string error;
  if (command != ServerCommand::kRun) {
    Registry registry = config.home.empty() ? Registry() : Registry(config.home);
    const ServerRegistration r = RegistrationOf(config, ProgramPath(argc > 0 ? argv[0] : nullptr));
    const HRESULT hr = command == ServerCommand::kRegister ? RegisterServer(registry, r, &error)
                                                           : UnregisterServer(registry, r, &error);
    if (FAILED(hr)) {
      std::fprintf(stderr, "%s: %s\n", config.app_name.c_str(), error.c_str());
      return 1;
    }
    return 0;
  }
  // A client that goes away mid-write must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  LocalServer server(config);
  HRESULT hr = server.AcquireInstance(&error);
  // S_FALSE also passes SUCCEEDED, so it must be tested first, or a second start would run the
  // hook and bind.
  if (hr == S_FALSE) return 0;
  if (SUCCEEDED(hr)) {
    if (hooks.start) hooks.start();
    hr = server.Bind(&error);
  }
  if (FAILED(hr)) {
    const std::string reason = config.app_name + ": " + error;
    std::fprintf(stderr, "%s\n", reason.c_str());
    // Started for a client, this program's messages go nowhere: the client
    // reads the reason instead.
    (void)RecordStartRefusal(config.home.empty() ? SuiteHome() : config.home, config.app_id, hr,
                             reason);
    return 1;
  }
  server.Serve();
  if (hooks.shutdown) hooks.shutdown();
  return 0;
}

}  // namespace mv
