#ifndef MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_
#define MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_

#include <chrono>
#include <string>

#include "tests/server/e2e/client_process.h"

namespace mv {

// PerformFunction(code, parameter) on the connector the client created as
// "c": its result, or the answer's text when the call failed ("null" when
// no answer came within `deadline`).
inline std::string PerformOnConnector(ClientProcess& client, int code,
                                      const std::string& parameter,
                                      std::chrono::milliseconds deadline = kE2eDeadline) {
  JsonValue args = JsonValue::MakeArray();
  args.Append(JsonValue::Integer(code));
  args.Append(JsonValue::String(parameter));
  const JsonValue answer =
      client.Command(R"({"call": "PerformFunction", "on": "c", "args": )" + args.Write() + "}",
                     deadline);
  const JsonValue* ret = answer.Find("ret");
  const JsonValue* hr = answer.Find("hr");
  if (hr == nullptr || hr->AsString() != "0x00000000" || ret == nullptr) return answer.Write();
  return std::to_string(ret->AsInteger());
}

}  // namespace mv

#endif  // MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_
