/*
 * Carries outgoing peer messages as remote calls over one client connection. Pump has to be called
 * regularly: it sends keep-alives while connected and otherwise decides when to call Connect
 * again. Failed calls and closed connections end in Disconnect, whose time stamp starts the wait
 * that Pump measures; a failed Connect sets the same stamp itself.
 */
#include "server/network_share_transport.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "interfaces/class_ids.h"
#include "interfaces/network_share_methods.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "server/network_share.h"

namespace mv {
namespace {

// Atomic, so transports built on different threads still get different numbers for their log
// lines.
std::atomic<uint32_t> g_next_identity{0x4E530001};

}  // namespace

NetworkShareTransport::NetworkShareTransport(const Clock& clock,
                                             const RemoteObjectLinkSetup& setup)
    : clock_(clock),
      identity_(g_next_identity++),
      host_(setup.host),
      bind_address_(setup.bind_address),
      port_(setup.port) {
  client_.SetMaxFrameBytes(kNetworkShareMaxFrameBytes);
  SetTiming(setup.timeout_ms, setup.delay_ms);
}

void NetworkShareTransport::SetTiming(uint32_t timeout_ms, uint32_t delay_ms) {
  // With a timeout of 20000 and a delay of 60000, keep-alives go out after 10000 ms of silence and
  // retries wait 5000 ms, later 60000 ms. A timeout of 400 gives a keep-alive after 200 ms, but
  // calls may still take 1000 ms.
  keep_alive_ms_ = timeout_ms / 2;
  slow_retry_ms_ = delay_ms;
  quick_retry_ms_ = delay_ms / 12;
  client_.SetTimeout(std::chrono::milliseconds(std::max(timeout_ms, kMinCallTimeoutMs)));
}

void NetworkShareTransport::Connect() {
  last_contact_ms_ = clock_.MonotonicMillis();
  std::string error;
  HRESULT hr = client_.Connect(host_, port_, bind_address_, &error);
  if (SUCCEEDED(hr)) hr = client_.CreateObject(kNetworkShareProgId, &handle_, &error);
  if (FAILED(hr)) {
    LogLine("%08X CoCreateInstanceEx failed %08X (%s)", identity_, static_cast<uint32_t>(hr),
            error.c_str());
    // The connection may be open with only the object creation failed, so it is closed here too.
    client_.Close();
    connected_ = false;
    last_failure_ms_ = clock_.MonotonicMillis();
    return;
  }
  connected_ = true;
  just_connected_ = true;
  // Success gives the next outage its full set of quick retries.
  attempts_ = 0;
  last_contact_ms_ = clock_.MonotonicMillis();
}

bool NetworkShareTransport::TakeJustConnected() {
  // Reading clears the flag, so a new connection is reported once.
  const bool was = just_connected_;
  just_connected_ = false;
  return was;
}

void NetworkShareTransport::Disconnect() {
  client_.Close();  // the peer's server releases the object with the connection
  connected_ = false;
  just_connected_ = false;
  last_failure_ms_ = clock_.MonotonicMillis();
}

bool NetworkShareTransport::CallMessage(PayloadView message) {
  // byData carries the bytes themselves, padded to whole wide characters.
  std::string bytes(message.begin(), message.end());
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  ArgumentList args(2);
  // The length is that of the unpadded message: 5 bytes travel as 6 with length 5, which tells the
  // receiver to ignore the last one.
  args[0].value = Variant(static_cast<int32_t>(message.size()));
  args[1].value = Variant(Bstr(std::move(bytes)));
  const InvokeResult r = client_.Invoke(handle_, kDispNetworkShareMessage, args);
  if (FAILED(r.hr)) {
    LogLine("%08X C SendMessage fail %08X (%s)", identity_, static_cast<uint32_t>(r.hr),
            r.error_text.c_str());
    Disconnect();
    return false;
  }
  last_contact_ms_ = clock_.MonotonicMillis();
  return true;
}

bool NetworkShareTransport::Send(PayloadView message) {
  // An empty message would read as a keep-alive; there is nothing to send.
  if (!connected_) return false;
  return message.empty() || CallMessage(message);
}

void NetworkShareTransport::Pump() {
  const uint64_t now = clock_.MonotonicMillis();
  if (connected_) {
    if (client_.CheckClosed()) {
      LogLine("%08X C Connection closed by the other side", identity_);
      Disconnect();
    } else if (now - last_contact_ms_ >= keep_alive_ms_) {
      (void)CallMessage({});  // a failure is logged and disconnects; the next round reconnects
    }
    return;
  }
  const uint64_t since = now - last_failure_ms_;
  // The first Connect is not counted, so three quick attempts follow its failure before the long
  // wait applies.
  if (retry_now_ || (attempts_ < kQuickRetries && since >= quick_retry_ms_) ||
      since >= slow_retry_ms_) {
    retry_now_ = false;
    ++attempts_;
    LogLine("%08X C Reconnect attempt %d", identity_, attempts_);
    Connect();
  }
}

void NetworkShareTransport::ApplySettings(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) {
  SetTiming(timeout_ms, delay_ms);
  if (port == port_) return;
  port_ = port;
  // Like a TCP link, a connection on the old port is dropped and made anew
  // on the new one at once.
  if (connected_) Disconnect();
  // Set even when the link was already down, so the next Pump tries the new port without waiting
  // out the delay.
  retry_now_ = true;
}

}  // namespace mv
