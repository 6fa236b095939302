/*
 * Translates log rules and groups between their definitions and the text rows a user edits.
 * RuleRows and GroupRows produce the rows; ReadRows parses them back, checks them and reports the
 * first problem. Rules are numbered from 1 in text and from 0 in the definitions, and durations
 * are seconds in text but 100 ns units in the definitions. The parsers fill local lists and hand
 * them over only on success, so a refused text leaves the caller's data as it was.
 */
#include "controls/logging/log_rule_text.h"

#include <array>
#include <charconv>

#include "platform/ascii.h"

namespace mv {
namespace {

constexpr int64_t kUnitsPerSecond = 10'000'000;
// A hundred years of 366 days, about 3.2e9 seconds. Times kUnitsPerSecond that is about 3.2e16,
// well inside int64_t, so ParseDuration can multiply without overflow.
constexpr int64_t kMaxSeconds = 100LL * 366 * 24 * 3600;
// Seven digits match kUnitsPerSecond: the last decimal place is exactly one unit. The two
// constants must change together.
constexpr int kFractionDigits = 7;
constexpr size_t kMaxListItems = 100000;

// Keep the numbers ascending and without gaps: ReadRows accepts any type between the first and the
// last entry.
constexpr std::array<LogRuleTypeName, 6> kTypes{{{1, "Never active"},
                                                 {2, "Always active"},
                                                 {3, "Any trip"},
                                                 {4, "All trips"},
                                                 {5, "Periodic"},
                                                 {6, "Manual"}}};
constexpr int32_t kPeriodic = 5;

// The items of a list separated by commas or blanks.
std::vector<std::string_view> Items(std::string_view text) {
  // The items are views into `text`, which must outlive them. Runs of separators count as one, so
  // "1,, 2" gives two items and a blank text gives none.
  std::vector<std::string_view> items;
  size_t at = 0;
  while (at < text.size()) {
    const size_t begin = text.find_first_not_of(", \t\r\n", at);
    if (begin == std::string_view::npos) break;
    size_t end = text.find_first_of(", \t\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    items.push_back(text.substr(begin, end - begin));
    at = end;
  }
  return items;
}

// A channel identifier: decimal (also as the unsigned form of a negative
// identifier) or 0x-hexadecimal.
bool ParseId(std::string_view text, int32_t* id) {
  int base = 10;
  // A bare "0x" stays decimal and is then refused at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // Accepts the signed and the unsigned 32-bit range together, so 4294967295, 0xFFFFFFFF and -1
  // all name identifier -1.
  if (value < INT32_MIN || value > static_cast<int64_t>(UINT32_MAX)) return false;
  *id = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}

// Splits items such as "12/0, 13/3" into the parallel lists {12, 13} and {0, 3}. A blank around
// the slash breaks the pair into separate items and is refused; an empty text gives two empty
// lists.
bool ParseTrips(std::string_view text, std::vector<int32_t>* channels,
                std::vector<int16_t>* numbers) {
  std::vector<int32_t> ids;
  std::vector<int16_t> trips;
  const std::vector<std::string_view> items = Items(text);
  if (items.size() > kMaxListItems) return false;
  for (const std::string_view item : items) {
    const size_t slash = item.find('/');
    if (slash == std::string_view::npos) return false;
    int32_t id = 0;
    int trip = -1;
    const std::string_view number = item.substr(slash + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), trip);
    // Comparing `end` with the end of the item refuses trailing characters, which from_chars alone
    // would accept, as in "12/3x".
    if (!ParseId(item.substr(0, slash), &id) || ec != std::errc() ||
        end != number.data() + number.size() || trip < 0 || trip > 3) {
      return false;
    }
    ids.push_back(id);
    trips.push_back(static_cast<int16_t>(trip));
  }
  *channels = std::move(ids);
  *numbers = std::move(trips);
  return true;
}

// With three rules, "1, 3" gives the indexes {0, 2}, while "0" and "4" are refused. An empty text
// is valid and leaves the group without rules.
bool ParseRuleNumbers(std::string_view text, size_t rule_count, std::vector<int16_t>* rules) {
  std::vector<int16_t> out;
  for (const std::string_view item : Items(text)) {
    size_t number = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), number);
    if (ec != std::errc() || end != item.data() + item.size() || number < 1 ||
        number > rule_count) {
      return false;
    }
    out.push_back(static_cast<int16_t>(number - 1));
  }
  *rules = std::move(out);
  return true;
}

// Starts an error message with the row number as the user counts it: index 0 gives "Rule 1: ".
std::string Row(const char* what, size_t n) { return what + std::to_string(n + 1) + ": "; }

}  // namespace

std::span<const LogRuleTypeName> LogRuleTypeNames() { return kTypes; }

std::string DurationText(int64_t units) {
  // ParseDuration refuses negative seconds, so a negative value is shown as 0.
  if (units < 0) units = 0;
  std::string text = std::to_string(units / kUnitsPerSecond);
  int64_t fraction = units % kUnitsPerSecond;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  // Restores the leading zeros that to_string drops: 500,000 units become "0500000" and, once the
  // trailing zeros are gone, "0.05". The stripping loop must end, because the fraction is not zero
  // here.
  digits.insert(0, static_cast<size_t>(kFractionDigits) - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

// Inverse of DurationText: "1.5" gives 1 × 10,000,000 + 5,000,000 = 15,000,000 units. Blank text
// counts as 0. Either side of the point may be missing, as in ".5" or "5.", but not both.
bool ParseDuration(std::string_view text, int64_t* units) {
  text = Trim(text, kLineBlanks);
  if (text.empty()) {
    *units = 0;
    return true;
  }
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return false;
  int64_t seconds = 0;
  if (!whole.empty()) {
    const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    if (ec != std::errc() || end != whole.data() + whole.size() || seconds < 0 ||
        seconds > kMaxSeconds) {
      return false;
    }
  }
  // Digits finer than one unit are refused rather than rounded, so no typed precision is lost
  // silently.
  if (fraction.size() > static_cast<size_t>(kFractionDigits)) return false;
  int64_t parts = 0;
  for (size_t i = 0; i < static_cast<size_t>(kFractionDigits); ++i) {
    // Missing places count as zeros, which scales the fraction to units: "5" is read as 5000000.
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return false;
    parts = parts * 10 + (c - '0');
  }
  *units = seconds * kUnitsPerSecond + parts;
  return true;
}

std::string IdListText(const std::vector<int32_t>& ids) {
  std::string text;
  for (const int32_t id : ids) {
    if (!text.empty()) text += ", ";
    text += std::to_string(id);
  }
  return text;
}

bool ParseIdList(std::string_view text, std::vector<int32_t>* ids) {
  std::vector<int32_t> out;
  const std::vector<std::string_view> items = Items(text);
  if (items.size() > kMaxListItems) return false;
  for (const std::string_view item : items) {
    int32_t id = 0;
    if (!ParseId(item, &id)) return false;
    out.push_back(id);
  }
  *ids = std::move(out);
  return true;
}

std::vector<LogRuleRow> RuleRows(const std::vector<LogRuleDefinition>& rules) {
  std::vector<LogRuleRow> rows;
  for (const LogRuleDefinition& rule : rules) {
    LogRuleRow row;
    row.name = rule.name;
    // The flag shares the number with the type: a stored 131 shows as type 3 with one_value set.
    // ReadRows joins the two again.
    row.type = rule.type & ~kOneValueRule;
    row.one_value = (rule.type & kOneValueRule) != 0;
    // Stops at the shorter list, so lists of unequal length are not read past their end.
    for (size_t i = 0; i < rule.trip_channels.size() && i < rule.trip_numbers.size(); ++i) {
      if (!row.trips.empty()) row.trips += ", ";
      row.trips += std::to_string(rule.trip_channels[i]) + "/" +
                   std::to_string(rule.trip_numbers[i]);
    }
    row.interval = DurationText(rule.activation_interval);
    row.duration = DurationText(rule.activation_duration);
    row.max_duration = DurationText(rule.max_duration);
    row.min_pause = DurationText(rule.min_pause);
    row.start = rule.activation_start;
    row.stop = rule.activation_stop;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<LogGroupRow> GroupRows(const std::vector<LogGroupDefinition>& groups) {
  std::vector<LogGroupRow> rows;
  for (const LogGroupDefinition& group : groups) {
    LogGroupRow row{group.name, IdListText(group.channels), ""};
    for (const int16_t rule : group.rules) {
      if (!row.rules.empty()) row.rules += ", ";
      // Shows the index as the number of the rule in the list, the form ParseRuleNumbers expects.
      row.rules += std::to_string(rule + 1);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Rules are read before groups because group rows refer to them by number. `error` must not be
// null; it is written only on failure.
bool ReadRows(const std::vector<LogRuleRow>& rule_rows, const std::vector<LogGroupRow>& group_rows,
              std::vector<LogRuleDefinition>* rules, std::vector<LogGroupDefinition>* groups,
              std::string* error) {
  std::vector<LogRuleDefinition> read_rules;
  for (size_t n = 0; n < rule_rows.size(); ++n) {
    const LogRuleRow& row = rule_rows[n];
    LogRuleDefinition rule;
    rule.name = Blanked(row.name, kLineBreaksAndTabs);
    if (row.type < kTypes.front().type || row.type > kTypes.back().type) {
      *error = Row("Rule ", n) + "unknown type";
      return false;
    }
    rule.type = row.type | (row.one_value ? kOneValueRule : 0);
    if (!ParseTrips(row.trips, &rule.trip_channels, &rule.trip_numbers)) {
      *error = Row("Rule ", n) + "trips are channel/trip pairs, trips 0 to 3";
      return false;
    }
    // Pairs each text with the field of `rule` it fills, so one loop parses all four and writes
    // straight into the rule.
    const std::array<std::pair<const std::string*, int64_t*>, 4> times{
        {{&row.interval, &rule.activation_interval},
         {&row.duration, &rule.activation_duration},
         {&row.max_duration, &rule.max_duration},
         {&row.min_pause, &rule.min_pause}}};
    for (const auto& [text, value] : times) {
      if (!ParseDuration(*text, value)) {
        *error = Row("Rule ", n) + "times are seconds, not negative";
        return false;
      }
    }
    // A blank interval parses as 0, so this also catches one left empty. The test uses row.type
    // because rule.type may already carry the one-value flag.
    if (row.type == kPeriodic && rule.activation_interval <= 0) {
      *error = Row("Rule ", n) + "a periodic rule needs an interval";
      return false;
    }
    rule.activation_start = row.start;
    rule.activation_stop = row.stop;
    read_rules.push_back(std::move(rule));
  }
  std::vector<LogGroupDefinition> read_groups;
  for (size_t n = 0; n < group_rows.size(); ++n) {
    const LogGroupRow& row = group_rows[n];
    LogGroupDefinition group;
    group.name = Blanked(row.name, kLineBreaksAndTabs);
    if (!ParseIdList(row.channels, &group.channels)) {
      *error = Row("Group ", n) + "channels are channel identifiers";
      return false;
    }
    // Every rule row has been accepted by now, so the size of read_rules is the highest number a
    // group may name.
    if (!ParseRuleNumbers(row.rules, read_rules.size(), &group.rules)) {
      *error = Row("Group ", n) + "rules are numbers of the rule list";
      return false;
    }
    read_groups.push_back(std::move(group));
  }
  *rules = std::move(read_rules);
  *groups = std::move(read_groups);
  return true;
}

}  // namespace mv
