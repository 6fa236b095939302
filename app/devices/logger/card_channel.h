#ifndef MV_APP_DEVICES_LOGGER_CARD_CHANNEL_H_
#define MV_APP_DEVICES_LOGGER_CARD_CHANNEL_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/devices/logger/card_parameter_model.h"
#include "app/document/forwarding_channel.h"
#include "controls/core/control_client.h"
#include "controls/core/control_registry.h"

namespace mv {

// What tells the card controls of the two card classes apart where their
// channels do the same: the members of the control, the events, the names
// and the parameter table of one class.
struct CardControlMembers {
  const char* prog_id;
  // The place of the channel and its logger's connection.
  DispId address, slot, channel, comm_type, comm_number;
  DispId language, name, channel_id, unit_of_value;
  // The value the display exponent is computed from, with the unit.
  DispId exponent_value;
  // Methods.
  DispId store_flash, load_flash, load_defaults, read_info, begin_batch, end_batch;
  // Events: a new name refreshes the tree, a new peak value is kept and
  // updates the row, as do the events listed in `row_events` (kNoEvent:
  // unused place).
  DispId event_new_channel_name, event_new_peak_value;
  std::array<DispId, 2> row_events;
  // The card's tag in settings texts ("Type") and its default channel name
  // (a prefix and the length of the shortest such name).
  const char* family_tag;
  const char* default_name_prefix;
  size_t default_name_length;
  // Shown with the failure when the control cannot be created ("Error on
  // Tx2b"); null: nothing is shown.
  const char* creation_error;
  // Whether binding lets the control read the channel's information.
  bool read_info_on_bind;
  const CardParameterModel& (*parameter_model)();

  static constexpr DispId kNoEvent = -1;
};

// One channel of a plug-in card in a logger's slot: the channel interface
// over one card control. The control keeps the name, the identifier, the
// logger's address and connection and every card setting, and publishes
// the values; the channel reads them from it on every request and keeps
// only the common fields in its storage object. Members that need the
// control answer a neutral value (id -1, "", 0) before the channel is
// bound; members returning an HRESULT pass the control's failure on.
// User-interface thread only; the control raises its events there.
//
// Bound when its slot writes `slot` and then ChanNo: the control is created
// once (language gLanguageID) and told the channel, slot, logger address and
// connection on every write of ChanNo. The card classes derive from it and
// add what only their card has.
class CardChannel : public ForwardingChannel {
 public:
  ~CardChannel() override;

  // "C" type "_" number "_" address read from the control: the key of the
  // logger the card sits in; "" before binding.
  std::string ConnectString() const;
  // The card control, or null before binding and after KillMe.
  std::shared_ptr<ControlObject> control() const { return control_.object(); }
  // The text of the control's last failure (for messages).
  const std::string& ControlErrorText() const { return control_.error_text(); }

  std::string Name() const override;
  void SetName(const std::string& name) override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  void SetUnits(const std::string&) override {}
  int32_t id() const override;
  void SetId(int32_t) override {}
  int32_t Address() const override;
  void SetAddress(int32_t address) override;
  int16_t DefaultExponent() const override;
  void SetDefaultExponent(int16_t) override {}
  void SetChanNo(int16_t number) override;
  void SetBalanceUnits(const std::string&) override {}
  std::string TareUnits() const override { return BalanceUnits(); }
  void SetTareUnits(const std::string&) override {}

  // The scan-interval write of a card channel (WriteCardScanInterval).
  void PutScanInterval(double interval_ms) override;
  void LoadDefaultSettings() override;
  void UpdateLogicalNumber() override {}
  void LoadSettingsFromFlash() override;
  void LoadSettingsFromFile() override;
  void StoreSettingsInFlash() override;
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) override;
  void KillMe() override;
  void ExportAsText(std::string* out, bool* header_pending) override;
  int32_t GetGroupDescriptions(std::vector<int32_t>* groups) override;
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override;
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override;
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override;
  void SendParameters() override {}
  void LogNoDataValue(int32_t, int32_t) override {}
  void GetInfoFromDevice() override;

  // The same members with the control's failure passed on.
  [[nodiscard]] HRESULT ReadParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                       std::vector<std::string>* texts, int32_t* count);
  [[nodiscard]] HRESULT WriteParameters(int32_t count, std::span<const int32_t> ids,
                                        std::span<const float> values);
  // The channel's line of the text export, after the column header when it
  // is still pending.
  [[nodiscard]] virtual HRESULT WriteExportLine(std::string* out, bool* header_pending) = 0;

 protected:
  CardChannel(ControlRegistry& registry, const CardControlMembers& members);

  // The card's tag in settings texts ("TX2B", "TX4V").
  const char* FamilyTag() const { return members_.family_tag; }
  // The control's name ("" before binding) without the card's default.
  std::string StoredName() const;
  // Whether a settings text names this card's family; otherwise the user
  // is told there is no suitable data and *missing is 1.
  bool IsSettingsTextOfThisCard(std::string_view prepared, int32_t* missing) const;
  // Tells the user when settings were missing from a text.
  static void ReportMissingSettings(int32_t missing);
  // The start of the settings text: the family tag, the common fields and
  // the name. False when there is no control to read the rest from.
  bool WriteSettingsTextHead(std::string* out);

  ControlRegistry& registry_;
  mutable ControlClient control_;

 private:
  void OnControlEvent(DispId dispid, const ArgumentList& args);
  // Creates the control when there is none, then tells it channel, slot,
  // logger address and connection (and lets it read the channel's
  // information where the card wants that).
  [[nodiscard]] HRESULT Bind();

  const CardControlMembers& members_;
  // The value and unit the display exponent was computed from.
  mutable double last_exponent_value_;
  mutable std::string last_unit_;
  mutable int16_t exponent_;
};

// Appends one line of the text export, preceded by the header of the
// channel columns (their `header` texts joined by tabs) while it is pending.
template <typename Column, size_t N>
void AppendExportLine(const Column (&columns)[N], const std::string& line, std::string* out,
                      bool* header_pending) {
  if (*header_pending) {
    std::string header;
    for (const Column& column : columns) {
      if (!header.empty()) header += '\t';
      header += column.header;
    }
    *out += header + "\r\n";
    *header_pending = false;
  }
  *out += line + "\r\n";
}

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CARD_CHANNEL_H_
