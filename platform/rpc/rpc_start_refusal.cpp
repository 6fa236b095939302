/*
 * Turns a refusal into one line of fixed layout and back. The writer makes sure of the run
 * directory, flattens the reason and hands the line to WriteFileAtomically; the reader checks the
 * length and the code's columns before it sets either output.
 */
#include "platform/rpc/rpc_start_refusal.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/file_util.h"
#include "platform/rpc/rpc_socket.h"

namespace mv {

// The file holds one line: the HRESULT in eight hexadecimal digits, a
// blank, and the reason.

std::string StartRefusalPath(const std::string& run_dir, const std::string& app_id) {
  return run_dir + "/" + app_id + ".refused";
}

bool RecordStartRefusal(const std::string& home, const std::string& app_id, HRESULT hr,
                        const std::string& reason) {
  std::string run_dir, error;
  if (FAILED(EnsureRunDirectory(home, &run_dir, &error))) return false;
  char code[16];
  std::snprintf(code, sizeof code, "%08" PRIX32 " ", static_cast<uint32_t>(hr));
  std::string line = code;
  for (char c : reason.substr(0, kMaxRefusalText)) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  return WriteFileAtomically(StartRefusalPath(run_dir, app_id), line, &error);
}

bool ReadStartRefusal(const std::string& path, HRESULT* hr, std::string* reason) {
  std::string text, error;
  // The longest line written has 8 + 1 + 4096 + 1 = 4106 bytes, which fits this limit of 4160.
  if (ReadWholeFile(path, kMaxRefusalText + 64, &text, &error) != ReadResult::kOk) return false;
  // An empty reason still gives ten bytes, "80004005 " and the newline, so a shorter text is no
  // whole record.
  if (text.size() < 10 || text[8] != ' ') return false;
  for (size_t i = 0; i < 8; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *hr = static_cast<HRESULT>(static_cast<uint32_t>(std::strtoul(text.substr(0, 8).c_str(), nullptr, 16)));
  // Anything that is no failure still means the server did not serve.
  if (!FAILED(*hr)) *hr = CO_E_SERVER_EXEC_FAILURE;
  *reason = text.substr(9);
  while (!reason->empty() && reason->back() == '\n') reason->pop_back();
  return true;
}

}  // namespace mv
