// valdock-client: talks to the data-sharing server from a shell or a script.
// Reads one JSON command per line on standard input, writes one JSON line
// per answer and per event on standard output; the end of input releases
// every object. See the README section "valdock-client".
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "tools/valdock_client/client_session.h"
#include "tools/valdock_client/json_reader.h"
#include "tools/valdock_client/remote_client_object.h"

namespace {

constexpr int kUsageError = 2;

constexpr char kUsageLine[] = "usage: valdock-client [--help]\n";
constexpr char kUsage[] =
    "usage: valdock-client [--help]\n"
    "Talks to the data-sharing server valdock: reads one JSON command per line on\n"
    "standard input, writes one JSON line per answer and per event on standard\n"
    "output; the end of input releases every object and ends the client.\n"
    "\n"
    "  {\"create\": \"Valdock.DataShare.1\", \"as\": \"a\"}    create an object named a\n"
    "  {\"call\": \"ChannelCount\", \"on\": \"a\", \"args\": []}  call a method or property\n"
    "  {\"release\": \"a\"}                                release it\n"
    "  {\"wait\": 500}                                    let 500 ms of events arrive\n"
    "\n"
    "The first object created starts the server; register it once with\n"
    "'valdock -RegServer'. The suite home is $MARVELT_HOME (default\n"
    "~/.config/marvelt). Value forms and a whole session: README.md, section\n"
    "\"valdock-client\".\n";

std::mutex g_output_mutex;

// Writes whole lines; events arrive on other threads.
void WriteLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_output_mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Reads one line of at most the reader's size limit into `line`. Returns
// false at the end of input; `too_long` tells that the line was cut off and
// its rest skipped.
bool ReadLine(std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') return true;
    if (line->size() < mv::kMaxJsonTextBytes) {
      line->push_back(static_cast<char>(c));
    } else {
      *too_long = true;
    }
  }
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr,
                 "valdock-client: unknown argument \"%s\"\n%s"
                 "Try 'valdock-client --help' for the commands it reads.\n",
                 argv[1], kUsageLine);
    return kUsageError;
  }
  // Someone typing at a terminal is told what the client waits for.
  if (::isatty(STDIN_FILENO)) {
    std::fputs("valdock-client: reading JSON commands, one per line; Ctrl-D ends "
               "(valdock-client --help)\n",
               stderr);
  }
  // A reader that went away must not end the client before it releases
  // its objects.
  ::signal(SIGPIPE, SIG_IGN);
  mv::ClientSession session(
      mv::CreateRemoteClientObject, WriteLine,
      [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  std::string line;
  bool too_long = false;
  while (ReadLine(&line, &too_long)) {
    if (too_long) {
      WriteLine(mv::ClientError("the line is longer than " + std::to_string(mv::kMaxJsonTextBytes) +
                                " bytes")
                    .Write());
      continue;
    }
    session.HandleLine(line);
  }
  session.ReleaseAll();
  return 0;
}
