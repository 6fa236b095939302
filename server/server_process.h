#ifndef MV_SERVER_SERVER_PROCESS_H_
#define MV_SERVER_SERVER_PROCESS_H_

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_tcp_server.h"
#include "server/core/archive/disk_history_writer.h"
#include "server/core/archive/disk_history.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_network.h"
#include "server/core/base/server_settings.h"
#include "server/data_share.h"
#include "server/peer_archive_context.h"
#include "server/exe_module_vchannel_core.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

// The state of one server process between start-up and shutdown: the
// settings read from the registry, the archive manager, the server module
// and what hangs off it. StartServer builds them in the order the server
// needs (archive before the module, settings and reserved source names
// before the first client); Shutdown stops the calculations and writes
// every channel's unwritten values to the archive before anything is
// destroyed. Create DataShare objects only between the two.
//
// Not thread-safe itself: StartServer and Shutdown run on the main thread,
// before serving and after the last client is gone; the objects it hands
// out are thread-safe.
class ServerProcess {
 public:
  // `registry` and `clock` must outlive the object. `archive_default` is
  // the archive directory used while none is configured (empty:
  // SuiteHome()/archive).
  ServerProcess(Registry& registry, const Clock& clock, std::string archive_default = "");
  // Shuts down when that has not happened yet.
  ~ServerProcess();

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Start-up: "Valdock startup" in the diagnostic log, the archive manager,
  // the settings (ComputerID written back corrected), the reserved source
  // names, the module with its peer links (only with sharing on; with
  // ShareProtocol 2 also the listener through which the other PCs create
  // NetworkShare objects here), its log activator, then the virtual-channel
  // port. True when serving may begin; false only when called twice.
  [[nodiscard]] bool StartServer();
  // Idle shutdown: stops the virtual-channel calculation, the NetworkShare
  // listener and the peer links, writes every
  // channel to the archive and removes it, ends the log activator and the
  // virtual-channel server and closes the archive. Idempotent.
  void Shutdown();

  // A new DataShare object; null before StartServer or after Shutdown.
  std::shared_ptr<DispatchObject> CreateDataShare();
  // A new VChannels object; null before StartServer or after Shutdown.
  std::shared_ptr<DispatchObject> CreateVChannels();
  // A NetworkShare object for a client of this host. It has no peer's
  // address, so the messages it hands over are never taken as a PC's; null
  // before StartServer, after Shutdown, or when the inbox is full.
  std::shared_ptr<DispatchObject> CreateNetworkShare();

  // Valid between StartServer and Shutdown.
  CExeModule& module() { return *module_; }
  CDiskHistory& history() { return *history_; }
  const ServerSettings& settings() const { return settings_; }
  PeerNetwork& network() { return *network_; }
  // The NetworkShare listener; null unless ShareProtocol is 2.
  RemoteObjectServer* network_share_listener() { return listener_.get(); }

 private:
  const Clock& clock_;
  const std::string archive_default_;
  SettingsRegistry store_;
  ServerSettings settings_;
  bool started_ = false;
  bool stopped_ = false;
  std::unique_ptr<CDiskHistory> history_;
  std::unique_ptr<DiskHistoryWriter> archive_;
  RequesterDirectory directory_;           // guarded by the global lock
  PeerArchiveContext archive_context_;
  std::unique_ptr<PeerNetwork> network_;
  std::unique_ptr<RemoteObjectServer> listener_;
  // The virtual-channel server lives from start-up to the process object's
  // end, so client objects that outlive the shutdown find it (detached from
  // the core, which is gone).
  ExeModuleVChannelCore vchannel_core_;
  std::unique_ptr<CVChannelServer> vchannel_server_;
  NullVChannelPort null_vchannels_;
  VChannelPort* vchannels_ = &null_vchannels_;
  std::unique_ptr<CExeModule> module_;
};

// The served classes of the server, all under one application identity so
// that one process serves them: DataShare, NetworkShare and VChannels, all
// created by `process`. `process` must outlive the configuration's use.
LocalServerConfig ValdockServerConfig(ServerProcess* process, const std::string& home,
                                      uint64_t idle_ms);

// Registers the server's classes and its type library under
// HKEY_CLASSES_ROOT for the program at `program_path`, or removes them.
[[nodiscard]] HRESULT RegisterValdock(Registry& registry, const std::string& program_path,
                                      std::string* error);
HRESULT UnregisterValdock(Registry& registry, std::string* error);

// Where a server program runs.
struct ValdockOptions {
  std::string home;        // empty: SuiteHome()
  uint64_t idle_ms = 5000;
  bool install_diagnostics = true;  // the process-wide log, reports, signal handlers
  bool handle_signals = true;       // SIGINT/SIGTERM end serving cleanly
};

// What "valdock --help" prints.
extern const char kValdockUsage[];

// The whole life of the server program: "--help" as the first argument
// prints the usage and returns 0; "-RegServer" / "/UnregServer" (any case,
// the last word of the command line) register or unregister and return 0,
// or 1 with a message on standard error; any other command line serves in
// the foreground until idle shutdown (or SIGINT/SIGTERM) and returns 0, 1
// when it cannot serve, 0 at once when a server runs already. Started by
// hand (not with the activation's "-Embedding"), it tells on standard error
// that it serves and which arguments it skipped.
int RunValdock(int argc, char** argv, const ValdockOptions& options);

}  // namespace mv

#endif  // MV_SERVER_SERVER_PROCESS_H_
