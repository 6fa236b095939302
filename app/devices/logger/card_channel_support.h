#ifndef MV_APP_DEVICES_LOGGER_CARD_CHANNEL_SUPPORT_H_
#define MV_APP_DEVICES_LOGGER_CARD_CHANNEL_SUPPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/basic_channel_storage.h"
#include "common/server_types.h"

namespace mv {

// What both card channel classes (bridge amplifier and analog input) share:
// their logger's key, the scan-interval rule, their messages and the texts
// of their records. User-interface thread only.

// "C" type "_" number "_" address, each in decimal (negative with its sign):
// the connect string of the logger the card sits in.
std::string CardConnectString(int32_t comm_type, int32_t comm_number, int32_t address);

// The channel name as records keep it: "" while it is the card's own default
// name (at least `default_length` characters and beginning with `prefix`,
// case included), else the name unchanged.
std::string NameWithoutCardDefault(const std::string& name, std::string_view prefix,
                                   size_t default_length);

// Caption of a property frame over several channels: the first name; two
// names joined by ", "; with more, the first two and ", ...".
std::string MultiFrameCaption(const std::vector<std::string>& names);

// The scan-interval write of a card channel. While the document loads a
// configuration nothing happens. Otherwise IntervalSetError is cleared; an
// unchanged interval stops there. A logger found under `connect_string`
// whose datalog runs refuses the change (IntervalSetError 1000); else the
// interval is stored (values <= 0 as 0) and the logger, when there is one,
// sends every channel's interval to the device: a refusal at position p
// gives IntervalSetError p + 1, an accepted list 0.
void WriteCardScanInterval(BasicChannelStorage& storage, const std::string& connect_string,
                           double interval_ms);

// Shows string `english_id` in a message box with an OK button, titled
// with the product name; nothing when the program runs for an automation
// client or has no main window.
void ShowCardMessage(int32_t english_id);
// Shows `text` like ShowCardMessage (for texts built by the caller).
void ShowCardMessageText(const std::string& text);

// Asks the main window to refresh the row of `channel_id` / its contents.
void RequestUpdateValues(int32_t channel_id);
void RequestRefreshContents();

// Tells the data-sharing server the new description of `channel_id`. A
// server that is not connected or refuses changes nothing here.
void TellServerDescription(int32_t channel_id, const std::string& text);

// Makes `name` unique among the document's loggers and card channels (as
// typed when there is no document).
std::string UniqueChannelName(const std::string& name);

// Asks for a channel-settings file to open (the program's file dialog) and
// reads it into *prepared (PrepareKeyValueText form). A file above 4000
// bytes is taken as its first character only, so it names no family and is
// refused by the reader. False when cancelled or unreadable.
bool ChooseAndReadSettingsFile(std::string* prepared);

// Element `index` (from 0) of a "|"-separated list into *element, as
// splitting the list at every "|" gives it ("a|b|" has the three elements
// "a", "b" and ""); false when the list has no such element.
bool ListElement(std::string_view list, size_t index, std::string* element);

// A single-precision value as the decimal number it was typed as (0.001f
// gives 0.001, not 0.0010000000474974513), for texts and files.
double SingleAsDecimal(float value);

// A number of the text export in the user's number format.
std::string ExportNumber(double value);
// A text of the text export: tabs and line breaks become blanks, so a line
// keeps its columns.
std::string ExportText(std::string_view text);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CARD_CHANNEL_SUPPORT_H_
