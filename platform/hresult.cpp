/*
 * Turns result codes into text for people to read. HResultText looks the code up in a fixed switch
 * and, for a value without an entry, builds a sentence around the digits from HResultHex, so the
 * result is never empty. Neither function keeps state between calls.
 */
#include "platform/hresult.h"

#include <cstdio>

namespace mv {

std::string HResultText(HRESULT hr) {
  // There is no default label: an unlisted code, success codes such as 2 included, drops out of
  // the switch to the fallback below. Two constants with the same value would not compile here.
  switch (hr) {
    case S_OK: return "The operation completed successfully.";
    case S_FALSE: return "The operation completed with a false result.";
    case E_NOTIMPL: return "Not implemented.";
    case E_NOINTERFACE: return "No such interface supported.";
    case E_POINTER: return "Invalid pointer.";
    case E_FAIL: return "Unspecified error.";
    case E_UNEXPECTED: return "Catastrophic failure.";
    case E_ACCESSDENIED: return "Access is denied.";
    case E_HANDLE: return "The handle is invalid.";
    case E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG: return "The parameter is incorrect.";
    case DISP_E_UNKNOWNNAME: return "Unknown name.";
    case DISP_E_MEMBERNOTFOUND: return "Member not found.";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found.";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
    case DISP_E_OVERFLOW: return "Out of present range.";
    case DISP_E_BADINDEX: return "Invalid index.";
    case DISP_E_EXCEPTION: return "Exception occurred.";
    case RPC_E_SERVERFAULT: return "The server threw an exception.";
    case RPC_E_DISCONNECTED: return "The object invoked has disconnected from its clients.";
    case CO_E_SERVER_EXEC_FAILURE: return "Server execution failed.";
    case REGDB_E_CLASSNOTREG: return "Class not registered.";
    case CO_E_CLASSSTRING: return "Invalid class string.";
    case CONNECT_E_NOCONNECTION: return "No connection for this connection ID.";
    case CONNECT_E_ADVISELIMIT: return "Advise limit reached.";
  }
  return "Unknown error " + HResultHex(hr) + ".";
}

std::string HResultHex(HRESULT hr) {
  char buffer[16];
  // The cast gives %x the unsigned value it expects, so E_FAIL, a negative number, prints as
  // 0x80004005. Ten characters and the terminator fit the buffer.
  std::snprintf(buffer, sizeof buffer, "0x%08x", static_cast<uint32_t>(hr));
  return buffer;
}

}  // namespace mv
