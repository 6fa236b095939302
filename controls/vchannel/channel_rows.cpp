/*
 * Copies a control's virtual channels into editable rows and writes edited rows back. Rows are
 * matched to channels by id, so they may cover only some channels and come in any order.
 * ApplyChannelRows() checks everything before it changes anything: the resulting names must
 * differ, and each row must have a channel and pass CheckRow(). Then it sets the formulas, and
 * after them the names, units, intervals and descriptions.
 */
#include "controls/vchannel/channel_rows.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "controls/vchannel/vchannel.h"

namespace mv {
namespace {

bool HasControlCharacter(const std::string& text) {
  // Without the cast, bytes above 0x7F would be negative where char is signed and would count as
  // control characters, refusing UTF-8 text. Tabs are refused as well as line breaks.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The result points into the control's own list, so it is looked up again after a setter has run;
// null means no channel has that id.
const VirtualChannelSpec* FindChannel(const VChannel& control, int32_t id) {
  for (const VirtualChannelSpec& channel : control.Channels()) {
    if (channel.id == id) return &channel;
  }
  return nullptr;
}

// Whether `row` can be applied over `channel`; *error names the fault.
bool CheckRow(const VChannel& control, const VirtualChannelSpec& channel,
              const VirtualChannelRow& row, std::string* error) {
  const std::string who = "Virtual channel \"" + channel.name + "\": ";
  if (row.name.empty()) {
    *error = who + "the name is empty";
    return false;
  }
  if (HasControlCharacter(row.name) || HasControlCharacter(row.units) ||
      HasControlCharacter(row.description)) {
    *error = who + "names, units and descriptions cannot hold line breaks";
    return false;
  }
  // The finite test is needed beside the range test because NaN < 0 is false.
  if (!std::isfinite(row.interval_ms) || row.interval_ms < 0) {
    *error = who + "the interval must be a number of at least 0";
    return false;
  }
  // An unchanged formula is not checked again, so the other fields stay editable whatever the
  // control thinks of it now. For other kinds of channel the row's formula is ignored.
  if (channel.kind == VirtualChannelKind::kFormula && row.formula != channel.formula) {
    std::string fault;
    if (!control.CheckFormulaText(channel.name, row.formula, &fault)) {
      *error = who + fault;
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<VirtualChannelRow> ChannelRows(const VChannel& control) {
  std::vector<VirtualChannelRow> rows;
  for (int32_t position = 1; position <= control.ChannelCount(); ++position) {
    // Positions count from 1 and the list from 0. TypeText() takes the position, while Formula()
    // takes the id.
    const VirtualChannelSpec& channel = control.Channels()[static_cast<size_t>(position - 1)];
    VirtualChannelRow row;
    row.id = channel.id;
    row.name = channel.name;
    row.type = control.TypeText(position);
    row.formula = control.Formula(channel.id);
    row.units = channel.units;
    row.interval_ms = channel.interval_ms;
    row.description = channel.description;
    row.formula_editable = channel.kind == VirtualChannelKind::kFormula;
    rows.push_back(std::move(row));
  }
  return rows;
}

bool ApplyChannelRows(VChannel* control, const std::vector<VirtualChannelRow>& rows,
                      std::string* error) {
  std::string fault;
  // The names the channels have afterwards must stay apart.
  std::vector<std::string> names;
  for (const VirtualChannelSpec& channel : control->Channels()) {
    const auto edited = std::find_if(rows.begin(), rows.end(),
                                     [&channel](const VirtualChannelRow& r) { return r.id == channel.id; });
    // Comparing the final names lets two channels swap theirs: A and B edited to B and A pass,
    // while A renamed to B with B left alone is refused.
    names.push_back(edited != rows.end() ? edited->name : channel.name);
  }
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (!seen.insert(name).second) {
      fault = "Two virtual channels are named \"" + name + "\"";
      break;
    }
  }
  // The first fault ends the loop, so only one is reported, and a name clash keeps it from
  // starting.
  for (size_t i = 0; fault.empty() && i < rows.size(); ++i) {
    const VirtualChannelSpec* channel = FindChannel(*control, rows[i].id);
    if (channel == nullptr) {
      fault = "No virtual channel " + std::to_string(rows[i].id);
    } else {
      (void)CheckRow(*control, *channel, rows[i], &fault);
    }
  }
  if (!fault.empty()) {
    if (error != nullptr) *error = fault;
    return false;
  }
  // Formulas first, under the names they were checked with; should the
  // control still refuse one, the ones set are put back.
  std::vector<std::pair<int32_t, std::string>> set_formulas;
  for (const VirtualChannelRow& row : rows) {
    const VirtualChannelSpec* channel = FindChannel(*control, row.id);
    // The pointer needs no null test, since the checks above found a channel for every row.
    if (channel->kind != VirtualChannelKind::kFormula || row.formula == channel->formula) continue;
    // Copied before the call, because setting the formula may overwrite the text the pointer leads
    // to.
    std::string previous = channel->formula;
    if (!control->SetFormula(row.id, row.formula, &fault)) {
      // No error text is requested while putting formulas back, so the refusal in fault is kept
      // for the message.
      for (const auto& [id, formula] : set_formulas) (void)control->SetFormula(id, formula, nullptr);
      if (error != nullptr) *error = "Virtual channel \"" + channel->name + "\": " + fault;
      return false;
    }
    set_formulas.emplace_back(row.id, std::move(previous));
  }
  for (const VirtualChannelRow& row : rows) {
    const VirtualChannelSpec* channel = FindChannel(*control, row.id);
    // Names and descriptions are set by index, units and intervals by id, hence the conversion.
    if (row.name != channel->name) control->SetName(control->ChannelIndex(row.id), row.name);
    channel = FindChannel(*control, row.id);
    if (row.units != channel->units) control->SetUnits(row.id, row.units);
    channel = FindChannel(*control, row.id);
    // An interval edited on another kind of channel is not written, though it had to pass the
    // check.
    if (channel->kind == VirtualChannelKind::kFormula && row.interval_ms != channel->interval_ms) {
      control->SetInterval(row.id, row.interval_ms);
    }
    channel = FindChannel(*control, row.id);
    if (row.description != channel->description) {
      control->SetDescription(control->ChannelIndex(row.id), row.description);
    }
  }
  return true;
}

}  // namespace mv
