// The local server of the transport tests. Environment: MV_RPC_TEST_IDLE_MS
// (idle time, default 5000), MV_RPC_TEST_START_LOG (a file that gets one
// line "start <pid>" when serving begins and "stop <pid>" at its end),
// MV_RPC_TEST_MAX_FILES (a lower limit on open descriptors).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rpc/rpc_server_main.h"
#include "tests/platform/rpc/helpers/toy_object.h"

namespace {

void Note(const char* what) {
  const char* log = std::getenv("MV_RPC_TEST_START_LOG");
  if (!log) return;
  if (FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s %d\n", what, static_cast<int>(::getpid()));
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* files = std::getenv("MV_RPC_TEST_MAX_FILES")) {
    const rlim_t n = std::strtoull(files, nullptr, 10);
    const rlimit limit{n, n};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  const char* idle = std::getenv("MV_RPC_TEST_IDLE_MS");
  mv::LocalServerConfig config = mv::ToyServerConfig(idle ? std::strtoull(idle, nullptr, 10) : 5000);
  mv::LocalServerHooks hooks;
  hooks.start = [] { Note("start"); };
  hooks.shutdown = [] { Note("stop"); };
  return mv::RunLocalServer(argc, argv, config, hooks);
}
