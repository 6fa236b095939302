/*
 * Helps card channels build keys, names and export texts, and passes their requests on to the
 * document. The text functions work on their arguments, apart from the looked-up decimal
 * separator. The others fetch the document, its host window or its server from Program() at each
 * call, so nothing is cached here, and they do without whichever of these is absent. The interval
 * write runs from the channel's storage to the logger and brings the device's answer back into the
 * storage as an error number.
 */
#include "app/devices/logger/card_channel_support.h"
#include "platform/ascii.h"

#include <charconv>
#include <cmath>

#include "app/document/document_context.h"
#include "app/document/document_host.h"
#include "app/document/document_server.h"
#include "app/document/logger_device.h"
#include "app/document/settings.h"
#include "app/document/text_export.h"
#include "common/key_value.h"
#include "platform/file_util.h"

namespace mv {
namespace {

// The value a refused interval list reports while the datalog runs.
constexpr int16_t kIntervalRefusedWhileLogging = 1000;
constexpr size_t kMaxSettingsFileBytes = 4000;

}  // namespace

// Type 1, number 2 and address 3 give "C1_2_3". WriteCardScanInterval looks its logger up by such
// a key, so a changed format would find none.
std::string CardConnectString(int32_t comm_type, int32_t comm_number, int32_t address) {
  return "C" + std::to_string(comm_type) + "_" + std::to_string(comm_number) + "_" +
         std::to_string(address);
}

std::string NameWithoutCardDefault(const std::string& name, std::string_view prefix,
                                   size_t default_length) {
  // With prefix "Ch" and length 4, "Ch_7" and "Ch_70" both give "", while "Ch7" is too short and
  // is kept.
  if (name.size() >= default_length && name.starts_with(prefix)) return "";
  return name;
}

std::string MultiFrameCaption(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  if (names.size() == 1) return names[0];
  std::string caption = names[0] + ", " + names[1];
  if (names.size() > 2) caption += ", ...";
  return caption;
}

void WriteCardScanInterval(BasicChannelStorage& storage, const std::string& connect_string,
                           double interval_ms) {
  const clsSettings* document = Program().settings;
  // Leaves before the error is cleared, so loading changes neither the interval nor the error.
  if (document != nullptr && document->IsLoadingConfiguration) return;
  // Cleared ahead of the comparison, so that writing the present interval again also removes an
  // earlier refusal.
  storage.SetIntervalSetError(0);
  if (interval_ms == storage.ScanInterval()) return;
  const LoggerPtr logger = document != nullptr ? document->asDevs(connect_string) : nullptr;
  if (logger != nullptr && logger->LogActive()) {
    storage.SetIntervalSetError(kIntervalRefusedWhileLogging);
    return;
  }
  // Stored before the logger is asked, because the list it sends holds the stored intervals. A
  // refused list leaves the new interval in place.
  storage.PutScanInterval(interval_ms);
  if (logger == nullptr) return;
  // Positions count from 0, so a refusal at 0 is reported as 1 and the value 0 stays free for "no
  // error".
  const int16_t refused_at = logger->SetDatalogConfiguration();
  // Any negative answer means the device took the list.
  storage.SetIntervalSetError(refused_at < 0 ? 0 : static_cast<int16_t>(refused_at + 1));
}

// Returns without a sign when no box can be shown, so callers must not take the message as seen.
void ShowCardMessageText(const std::string& text) {
  if (Program().embedded) return;
  const clsSettings* document = Program().settings;
  DocumentHost* host = document != nullptr ? document->host() : nullptr;
  if (host == nullptr) return;
  host->ShowMessage(text, DocumentText(Program().edition.product_name_id),
                    MessageKind::kInformation);
}

void ShowCardMessage(int32_t english_id) { ShowCardMessageText(DocumentText(english_id)); }

void RequestUpdateValues(int32_t channel_id) {
  const clsSettings* document = Program().settings;
  if (document != nullptr && document->host() != nullptr) {
    document->host()->UpdateValues(channel_id);
  }
}

void RequestRefreshContents() {
  const clsSettings* document = Program().settings;
  if (document != nullptr && document->host() != nullptr) document->host()->RefreshContents();
}

void TellServerDescription(int32_t channel_id, const std::string& text) {
  const clsSettings* document = Program().settings;
  DocumentServer* server = document != nullptr ? document->server() : nullptr;
  if (server == nullptr) return;
  // The description is kept by the channel either way; the server shows the
  // new one once it takes it.
  (void)server->SetChannelDescription(channel_id, text);
}

std::string UniqueChannelName(const std::string& name) {
  const clsSettings* document = Program().settings;
  return document != nullptr ? document->MakeUniqueName(name) : name;
}

bool ChooseAndReadSettingsFile(std::string* prepared) {
  const auto& choose = Program().choose_settings_file;
  if (!choose) return false;
  const std::string path = choose(false);
  if (path.empty()) return false;
  std::string text;
  std::string error;
  // A file that is too large is no failure here: it becomes an empty text and the answer is still
  // true, which leaves the refusal to the reader.
  const ReadResult read = ReadWholeFile(path, kMaxSettingsFileBytes, &text, &error);
  if (read == ReadResult::kTooLarge) {
    // Its first character alone can hold no key line.
    text.clear();
  } else if (read != ReadResult::kOk) {
    return false;
  }
  *prepared = PrepareKeyValueText(text);
  return true;
}

// Steps past `index` separators. In "a|b|" index 2 starts at 4, the end of the text, and gives "";
// index 3 finds no further separator and gives false, with *element untouched. An empty list has
// one empty element.
bool ListElement(std::string_view list, size_t index, std::string* element) {
  size_t begin = 0;
  for (size_t i = 0; i < index; ++i) {
    begin = list.find('|', begin);
    if (begin == std::string_view::npos) return false;
    ++begin;
  }
  // `begin` may equal the list's length here; find then reports npos and substr gives an empty
  // text.
  const size_t end = list.find('|', begin);
  *element = std::string(list.substr(begin, end == std::string_view::npos ? list.npos : end - begin));
  return true;
}

// Writes the shortest decimal text that reads back as the same float, then parses it as a double:
// 0.1f becomes "0.1" and then 0.1, where a plain cast gives 0.10000000149011612. Neither
// conversion depends on the locale.
double SingleAsDecimal(float value) {
  if (!std::isfinite(value)) return value;
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double decimal = value;
  std::from_chars(buffer, written.ptr, decimal);
  return decimal;
}

std::string ExportNumber(double value) {
  return ExportNumberText(value, Program().locale.decimal_separator);
}

std::string ExportText(std::string_view text) {
  return Blanked(std::string(text), kLineBreaksAndTabs);
}

}  // namespace mv
