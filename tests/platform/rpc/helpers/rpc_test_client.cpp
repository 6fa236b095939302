// A client process of the transport tests: rpc_test_client <ProgID> [wait].
// With "wait" it reads one line from standard input first (so that several
// clients can be released at once). It creates the object, prints the
// server's process id, then holds the object until standard input closes.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/rpc/activation.h"
#include "tests/platform/rpc/helpers/toy_object.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string line;
  if (argc > 2 && std::string(argv[2]) == "wait" && !std::getline(std::cin, line)) return 3;
  std::shared_ptr<mv::RemoteObject> object;
  std::string error;
  const mv::HRESULT hr = mv::CreateObject(argv[1], &object, &error);
  if (mv::FAILED(hr)) {
    std::printf("error %s %s\n", mv::HResultHex(hr).c_str(), error.c_str());
    return 1;
  }
  mv::ArgumentList args;
  const mv::InvokeResult r = object->Invoke(mv::kToyPid, args);
  std::printf("pid %d\n", r.value.I4());
  std::fflush(stdout);
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
