/*
 * Fills the status-log text: "OK" and "Hall 2" give "Status 'OK' on 'Hall 2'".
 */
#include "app/devices/busnet/busnet_status.h"

#include "app/document/document_context.h"
#include "app/shell/server_events.h"

namespace mv {

std::string StatusLogLine(const std::string& status_text, const std::string& name) {
  return ReplaceFirst(ReplaceFirst(DocumentText(kTextStatusLine), "|1", status_text), "|2", name);
}

}  // namespace mv
