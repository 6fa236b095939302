#ifndef MV_PLATFORM_RPC_ACTIVATION_H_
#define MV_PLATFORM_RPC_ACTIVATION_H_

#include <memory>
#include <string>

#include "platform/hresult.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

struct ActivationOptions {
  // The suite home whose registry and run directory are used; empty means
  // SuiteHome().
  std::string home;
  // How long a started server may take until it accepts connections.
  int start_timeout_ms = 20000;
};

// Creates an object of class `prog_id` in its local server, the way COM
// activates a local server: finds the class's server program and identity in
// the registry, connects to the running server (sharing one connection per
// server within this process), or starts the program when none runs. A
// start lock makes concurrent first creations of several processes start one
// server; a server that is shutting down is waited out and replaced.
// Failures: CO_E_CLASSSTRING / REGDB_E_CLASSNOTREG (not registered),
// CO_E_SERVER_EXEC_FAILURE (the program could not be started or did not
// come up in time), E_ACCESSDENIED (the endpoint is not this user's), or the
// server's own failure; `error` then tells why.
[[nodiscard]] HRESULT CreateObject(const std::string& prog_id,
                                   std::shared_ptr<RemoteObject>* object,
                                   std::string* error = nullptr,
                                   const ActivationOptions& options = {});

}  // namespace mv

#endif  // MV_PLATFORM_RPC_ACTIVATION_H_
