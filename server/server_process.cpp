#include "server/server_process.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "interfaces/class_ids.h"
#include "platform/ascii.h"
#include "platform/heap.h"
#include "platform/mutex.h"
#include "platform/own_path.h"
#include "platform/rpc/rpc_server_main.h"
#include "platform/rpc/rpc_start_refusal.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "server/core/diagnostics/server_diagnostics.h"
#include "server/network_share.h"
#include "server/network_share_transport.h"
#include "server/vchannel_connection.h"

namespace mv {
namespace {

constexpr char kTypeLibKey[] = "TypeLib\\";

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer) != nullptr) return buffer;
  if (argv0 != nullptr && ::realpath(argv0, buffer) != nullptr) return buffer;
  return argv0 != nullptr ? argv0 : "";
}

std::vector<ClassRegistration> ValdockClasses() {
  return {
      {kDataShareProgId, kDataShareVersionIndependentProgId, kDataShareClsid,
       kDataShareDescription},
      {kNetworkShareProgId, kNetworkShareVersionIndependentProgId, kNetworkShareClsid,
       kNetworkShareDescription},
      {kVChannelsProgId, kVChannelsVersionIndependentProgId, kVChannelsClsid,
       kVChannelsDescription},
  };
}

ServerRegistration ValdockRegistration(const std::string& program_path) {
  ServerRegistration r;
  r.app_id = kValdockAppId;
  r.app_name = kValdockAppName;
  r.program_path = program_path;
  r.classes = ValdockClasses();
  return r;
}

// Turns SIGINT and SIGTERM into a clean end of serving: the signals are
// blocked in every thread (threads inherit the mask, so create this before
// any other) and one thread waits for them.
class SignalStopper {
 public:
  explicit SignalStopper(LocalServer& server) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    thread_ = std::thread([this, &server] {
      int sig = 0;
      while (sigwait(&set_, &sig) == 0 && sig != SIGUSR2) server.RequestStop();
    });
  }
  ~SignalStopper() {
    pthread_kill(thread_.native_handle(), SIGUSR2);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalStopper(const SignalStopper&) = delete;
  SignalStopper& operator=(const SignalStopper&) = delete;

 private:
  sigset_t set_;
  sigset_t previous_;
  std::thread thread_;
};

}  // namespace

ServerProcess::ServerProcess(Registry& registry, const Clock& clock, std::string archive_default)
    : clock_(clock),
      archive_default_(std::move(archive_default)),
      store_(registry) {}

ServerProcess::~ServerProcess() { Shutdown(); }

bool ServerProcess::StartServer() {
  if (started_) return false;
  started_ = true;
  LogLine("Valdock startup");
  history_ = std::make_unique<CDiskHistory>(PosixArchiveFs::Instance(), archive_default_);
  archive_ = std::make_unique<DiskHistoryWriter>(*history_);
  settings_ = ServerSettings::Load(store_);
  PeerNetworkOptions options = PeerNetworkOptions::Load(store_);
  options.remote_transport = [this](const RemoteObjectLinkSetup& setup) {
    return std::make_unique<NetworkShareTransport>(clock_, setup);
  };
  network_ = std::make_unique<PeerNetwork>(clock_, &store_, settings_, options,
                                           ArchivePeerServices(&archive_context_));
  vchannel_server_ = std::make_unique<CVChannelServer>(vchannel_core_, clock_);
  vchannels_ = vchannel_server_.get();
  module_ = std::make_unique<CExeModule>(clock_, store_, archive_.get(), vchannels_,
                                         network_.get());
  vchannel_core_.Attach(module_.get());
  archive_context_ = PeerArchiveContext{module_.get(), history_.get(), network_.get(), &directory_};
  module_->SetSettings(settings_);
  {
    MutexLock lock(module_->global_lock());
    module_->source_slots().Load(settings_.reserved_apps);
  }
  // With ShareProtocol 0 no link and no receive thread is created.
  network_->Start(*module_);
  if (settings_.share_protocol == 2) {
    listener_ = MakeNetworkShareListener(*network_, options);
    listener_->Start();
  }
  module_->StartLogActivator();
  vchannels_->Start();
  return true;
}

void ServerProcess::Shutdown() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  vchannels_->RequestStop();
  // No peer can hand over messages once the links are being taken down.
  if (listener_) listener_->Stop();
  network_->Stop();
  // Every channel writes its unwritten values to the archive as it goes.
  module_->RemoveAllChannels();
  module_->StopLogActivator();
  vchannels_->Stop();
  LogLine("Valdock shutdown");
  vchannel_core_.Attach(nullptr);
  module_.reset();
  listener_.reset();
  network_.reset();
  archive_.reset();
  history_.reset();
}

std::shared_ptr<DispatchObject> ServerProcess::CreateDataShare() {
  if (!started_ || stopped_) return nullptr;
  DataShareServices services;
  services.module = module_.get();
  services.history = history_.get();
  services.clock = &clock_;
  services.network = network_.get();
  services.directory = &directory_;
  return std::make_shared<CDataShare>(services);
}

std::shared_ptr<DispatchObject> ServerProcess::CreateVChannels() {
  if (!started_ || stopped_) return nullptr;
  return std::make_shared<CConnection>(*vchannel_server_);
}

std::shared_ptr<DispatchObject> ServerProcess::CreateNetworkShare() {
  if (!started_ || stopped_) return nullptr;
  return CNetworkShare::Create(network_->network_share_inbox(), "");
}

LocalServerConfig ValdockServerConfig(ServerProcess* process, const std::string& home,
                                      uint64_t idle_ms) {
  LocalServerConfig config;
  config.app_id = kValdockAppId;
  config.app_name = kValdockAppName;
  config.idle_ms = idle_ms;
  config.home = home;
  std::vector<ClassRegistration> classes = ValdockClasses();
  config.classes.push_back({classes[0], [process] { return process->CreateDataShare(); }});
  config.classes.push_back({classes[1], [process] { return process->CreateNetworkShare(); }});
  config.classes.push_back({classes[2], [process] { return process->CreateVChannels(); }});
  return config;
}

HRESULT RegisterValdock(Registry& registry, const std::string& program_path,
                        std::string* error) {
  const HRESULT hr = RegisterServer(registry, ValdockRegistration(program_path), error);
  if (FAILED(hr)) return hr;
  const std::string lib = std::string(kTypeLibKey) + kValdockLibId + "\\1.0";
  bool ok = registry.SetString(Hive::kClassesRoot, lib, "", kValdockLibHelp) &&
            registry.SetString(Hive::kClassesRoot, lib + "\\0\\linux", "", program_path);
  for (const ClassRegistration& c : ValdockClasses()) {
    ok = ok && registry.SetString(Hive::kClassesRoot, "CLSID\\" + c.clsid + "\\TypeLib", "",
                                  kValdockLibId);
  }
  if (!ok) {
    if (error != nullptr) *error = "cannot write the type library entries: " + RegistryLastError();
    UnregisterValdock(registry, nullptr);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT UnregisterValdock(Registry& registry, std::string* error) {
  const HRESULT hr = UnregisterServer(registry, ValdockRegistration(""), error);
  // The type library key may be absent already.
  (void)registry.DeleteKey(Hive::kClassesRoot, std::string(kTypeLibKey) + kValdockLibId);
  return hr;
}

const char kValdockUsage[] =
    "usage: valdock [-RegServer | -UnregServer]\n"
    "The data-sharing server of the suite. Once registered, the first client that\n"
    "creates one of its objects starts it; it ends by itself about 5 s after its\n"
    "last client has gone. Started by hand it serves the same way (Ctrl-C ends it).\n"
    "\n"
    "  -RegServer    register the server (its classes and this program's path) in\n"
    "                the suite's registry, then end; \"/RegServer\" works as well\n"
    "  -UnregServer  remove that registration, then end\n"
    "  --help        show this text, then end\n"
    "\n"
    "Other arguments are skipped. The registry, the socket and the logs are under\n"
    "$MARVELT_HOME when it is set, else under $XDG_CONFIG_HOME/marvelt or\n"
    "~/.config/marvelt; archives go to the ArchiveDirectory setting, by default to\n"
    "archive/ there.\n";

namespace {

// Whether `arg` is the switch with which the class activation starts the
// server, which is expected and never worth a note.
bool IsEmbeddingSwitch(const std::string& arg) {
  return arg.size() > 1 && (arg[0] == '-' || arg[0] == '/') &&
         EqualsNoCase(std::string_view(arg).substr(1), "Embedding");
}

// Ends a start that cannot serve: says why on standard error and, for the
// client that started this server and sees none of its output, in the run
// directory. Returns the exit code.
int Refuse(const std::string& home, HRESULT hr, const std::string& error) {
  const std::string reason = std::string(kValdockAppName) + ": " + error;
  std::fprintf(stderr, "%s\n", reason.c_str());
  (void)RecordStartRefusal(home, kValdockAppId, hr, reason);
  return 1;
}

}  // namespace

int RunValdock(int argc, char** argv, const ValdockOptions& options) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kValdockUsage, stdout);
    return 0;
  }
  std::string line;
  bool activated = false;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
    activated = activated || IsEmbeddingSwitch(argv[i]);
  }
  Registry registry = options.home.empty() ? Registry() : Registry(options.home);
  const ServerCommand command = ParseServerCommand(line);
  std::string error;
  if (command != ServerCommand::kRun) {
    const HRESULT hr =
        command == ServerCommand::kRegister
            ? RegisterValdock(registry, ProgramPath(argc > 0 ? argv[0] : nullptr), &error)
            : UnregisterValdock(registry, &error);
    if (FAILED(hr)) {
      std::fprintf(stderr, "%s: %s\n", kValdockAppName, error.c_str());
      return 1;
    }
    return 0;
  }

  // A client that goes away mid-write must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  // Many clients come and go over a server's life: what their calls took
  // goes back to the system.
  KeepLargeBlocksApart();
  const std::string home = options.home.empty() ? SuiteHome() : options.home;
  // The server writes its logs and archives into the home and runs what its
  // registry names: a home another user could change is refused. So are
  // settings another user could have written: every read of them would fail
  // and the server would serve on defaults (computer number, port, peers)
  // without a word.
  for (const char* folder : {"logs", "archive"}) {
    if (!EnsureOwnFolder(home, folder, nullptr, &error)) {
      return Refuse(home, E_ACCESSDENIED, error);
    }
  }
  if (!registry.IsTrusted(&error)) {
    std::fprintf(stderr, "%s: %s\n", kValdockAppName, error.c_str());
    return 1;
  }
  SettingsRegistry store(registry);
  std::unique_ptr<ServerDiagnostics> diagnostics;
  if (options.install_diagnostics) {
    diagnostics = std::make_unique<ServerDiagnostics>(store.DiagnosticSwitches(),
                                                      SystemClock::Instance(), home + "/logs");
  }
  ServerProcess process(registry, SystemClock::Instance(), home + "/archive");
  {
    LocalServer server(ValdockServerConfig(&process, home, options.idle_ms));
    std::unique_ptr<SignalStopper> stopper;
    if (options.handle_signals) stopper = std::make_unique<SignalStopper>(server);
    HRESULT hr = server.AcquireInstance(&error);
    if (hr == S_FALSE) {
      if (!activated) std::fprintf(stderr, "valdock: a server for %s runs already\n", home.c_str());
      return 0;
    }
    if (SUCCEEDED(hr)) {
      (void)process.StartServer();  // fails only when called twice
      hr = server.Bind(&error);
    }
    if (FAILED(hr)) return Refuse(home, hr, error);
    if (!activated) {
      // Started by hand: say what is happening, since a server that nobody
      // uses ends quietly a few seconds later.
      for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "valdock: skipping argument \"%s\" (see valdock --help)\n",
                     argv[i]);
      }
      const double idle_s = static_cast<double>(options.idle_ms) / 1000;
      std::fprintf(stderr,
                   "valdock: serving the clients of %s; ends %g s after the last one has gone "
                   "(%g s from now when none comes), or on Ctrl-C\n",
                   home.c_str(), idle_s, idle_s);
    }
    server.Serve();
  }
  // Every connection, and with it every DataShare object, is gone now.
  process.Shutdown();
  return 0;
}

}  // namespace mv
