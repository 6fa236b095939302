/*
 * Holds a list of log rules and a list of log groups that refer to the rules by position, and
 * carries both between the property bag, the editor and the server. SetRules and LoadSettings
 * check the complete new lists with GroupsValid before they replace the members, then end in
 * ApplyToServer. A failure code from the server therefore arrives after the members have changed.
 * ShowConfiguration passes edited copies through SetRules, and StoreSettings writes the keys that
 * LoadSettings reads.
 */
#include "controls/logging/vx_log_rules.h"

#include "platform/safe_array.h"

namespace mv {
namespace {

// LoadSettings checks both counts against these limits before it sizes its vectors, so a damaged
// count cannot ask for a huge allocation. The list limit applies to each array separately.
constexpr int32_t kMaxRules = 1000;
constexpr int32_t kMaxGroups = 1000;
constexpr int32_t kMaxList = 100000;

// A group's rule entries are positions in `rules`, counted from 0: with three rules, 0 to 2 pass
// and -1 or 3 fails. ApplyToServer indexes by these entries without a check of its own, so lists
// must pass here before they become members. A group without rules passes.
bool GroupsValid(const std::vector<LogRuleDefinition>& rules,
                 const std::vector<LogGroupDefinition>& groups) {
  for (const LogGroupDefinition& group : groups) {
    for (const int16_t rule : group.rules) {
      if (rule < 0 || static_cast<size_t>(rule) >= rules.size()) return false;
    }
  }
  return true;
}

template <typename T>
Variant ListVariant(VARTYPE vt, const std::vector<T>& values) {
  return Variant(SafeArray::FromVector(vt, values));
}

// Reads one array property into *out. An empty variant gives an empty list, and *out keeps its old
// content when the value is refused.
template <typename T>
HRESULT ReadList(const PropertyBag& bag, const std::string& key, VARTYPE vt, std::vector<T>* out) {
  const Variant value = bag.ReadProperty(key);
  if (value.vt() == VT_EMPTY) {
    out->clear();
    return S_OK;
  }
  // The element type must match exactly, with no conversion: an array of VT_I4 is refused where
  // VT_I2 is expected.
  if (value.vt() != (VT_ARRAY | vt)) return E_INVALIDARG;
  const SafeArray& array = value.Array();
  if (array.Dims() != 1 || array.ElementCount() > static_cast<size_t>(kMaxList))
    return E_INVALIDARG;
  const auto elements = array.Elements<T>();
  out->assign(elements.begin(), elements.end());
  return S_OK;
}

// n counts from 0, so the first rule's name is stored under "Rule0Name" and the first group's
// channels under "Group0Channels". StoreSettings and LoadSettings share these helpers, which keeps
// their keys the same.
std::string RuleKey(size_t n, const char* field) { return "Rule" + std::to_string(n) + field; }
std::string GroupKey(size_t n, const char* field) { return "Group" + std::to_string(n) + field; }

}  // namespace

HRESULT VXLogRules::SetRules(std::vector<LogRuleDefinition> rules,
                             std::vector<LogGroupDefinition> groups) {
  if (!GroupsValid(rules, groups)) return E_INVALIDARG;
  rules_ = std::move(rules);
  groups_ = std::move(groups);
  return ApplyToServer();
}

// Rules go first because the server hands out their numbers, which the groups need. If the rules
// at positions 0 and 1 get the numbers 7 and 4, a group holding {1, 0} is sent as {4, 7}. The
// first failure ends the work, and definitions made before it are not taken back here.
HRESULT VXLogRules::ApplyToServer() {
  // Having no server counts as success, so the lists can be edited and loaded unconnected.
  // SetServer sends nothing itself; a server set later gets the lists at the next call of this
  // method.
  if (server_ == nullptr) return S_OK;
  // The whole lists are sent on every call, so the earlier definitions have to go first or they
  // would remain beside the new ones.
  HRESULT hr = server_->RemoveAllLogGroupsAndRules();
  if (FAILED(hr)) return hr;
  std::vector<int32_t> numbers;
  for (const LogRuleDefinition& rule : rules_) {
    int32_t number = -1;
    hr = server_->AddLogRule(rule, &number);
    if (FAILED(hr)) return hr;
    // Kept in step with rules_: numbers[i] is the server's number for rules_[i].
    numbers.push_back(number);
  }
  for (const LogGroupDefinition& group : groups_) {
    std::vector<int16_t> rule_numbers;
    for (const int16_t rule : group.rules) {
      rule_numbers.push_back(static_cast<int16_t>(numbers[static_cast<size_t>(rule)]));
    }
    int32_t number = -1;
    hr = server_->AddLogGroup(group.name, group.channels, rule_numbers, &number);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool VXLogRules::ShowConfiguration() {
  if (!editor_) return false;
  // The editor works on copies, so a cancelled dialog leaves the members as they were.
  std::vector<LogRuleDefinition> rules = rules_;
  std::vector<LogGroupDefinition> groups = groups_;
  if (!editor_(&rules, &groups)) return false;
  return SUCCEEDED(SetRules(std::move(rules), std::move(groups)));
}

HRESULT VXLogRules::StoreSettings(PropertyBag* bag) const {
  // The count limits what LoadSettings reads: after a change from five rules to three, entries
  // with the numbers 3 and 4 still in the bag are ignored.
  HRESULT hr = bag->WriteProperty("RuleCount", Variant(static_cast<int32_t>(rules_.size())));
  for (size_t n = 0; SUCCEEDED(hr) && n < rules_.size(); ++n) {
    const LogRuleDefinition& r = rules_[n];
    (void)bag->WriteProperty(RuleKey(n, "Name"), Variant(r.name));
    (void)bag->WriteProperty(RuleKey(n, "Type"), Variant(r.type));
    (void)bag->WriteProperty(RuleKey(n, "TripChannels"), ListVariant(VT_I4, r.trip_channels));
    (void)bag->WriteProperty(RuleKey(n, "TripNumbers"), ListVariant(VT_I2, r.trip_numbers));
    (void)bag->WriteProperty(RuleKey(n, "Interval"), Variant::Currency(r.activation_interval));
    (void)bag->WriteProperty(RuleKey(n, "Duration"), Variant::Currency(r.activation_duration));
    (void)bag->WriteProperty(RuleKey(n, "Start"), Variant::Currency(r.activation_start));
    (void)bag->WriteProperty(RuleKey(n, "Stop"), Variant::Currency(r.activation_stop));
    (void)bag->WriteProperty(RuleKey(n, "MaxDuration"), Variant::Currency(r.max_duration));
    hr = bag->WriteProperty(RuleKey(n, "MinPause"), Variant::Currency(r.min_pause));
  }
  if (SUCCEEDED(hr)) {
    hr = bag->WriteProperty("GroupCount", Variant(static_cast<int32_t>(groups_.size())));
  }
  for (size_t n = 0; SUCCEEDED(hr) && n < groups_.size(); ++n) {
    const LogGroupDefinition& g = groups_[n];
    (void)bag->WriteProperty(GroupKey(n, "Name"), Variant(g.name));
    (void)bag->WriteProperty(GroupKey(n, "Channels"), ListVariant(VT_I4, g.channels));
    hr = bag->WriteProperty(GroupKey(n, "Rules"), ListVariant(VT_I2, g.rules));
  }
  return hr;
}

// Everything is read into local lists, so a bad value anywhere leaves the members and the server
// untouched. The defaults given to ReadProperty let a bag without counts load as two empty lists,
// which then also clears the server.
HRESULT VXLogRules::LoadSettings(const PropertyBag& bag) {
  int32_t rule_count = 0;
  int32_t group_count = 0;
  // The range is checked before the casts to size_t below, where a count of -1 would turn into an
  // enormous size.
  if (FAILED(bag.ReadProperty("RuleCount", Variant(0)).ToInt32(&rule_count)) ||
      FAILED(bag.ReadProperty("GroupCount", Variant(0)).ToInt32(&group_count)) || rule_count < 0 ||
      rule_count > kMaxRules || group_count < 0 || group_count > kMaxGroups) {
    return E_INVALIDARG;
  }
  std::vector<LogRuleDefinition> rules(static_cast<size_t>(rule_count));
  for (size_t n = 0; n < rules.size(); ++n) {
    LogRuleDefinition& r = rules[n];
    const bool ok =
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Name"), Variant(std::string())).ToString(&r.name)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Type"), Variant(0)).ToInt32(&r.type)) &&
        SUCCEEDED(ReadList(bag, RuleKey(n, "TripChannels"), VT_I4, &r.trip_channels)) &&
        SUCCEEDED(ReadList(bag, RuleKey(n, "TripNumbers"), VT_I2, &r.trip_numbers)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Interval"), Variant::Currency(0))
                      .ToCurrency(&r.activation_interval)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Duration"), Variant::Currency(0))
                      .ToCurrency(&r.activation_duration)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Start"), Variant::Currency(0))
                      .ToCurrency(&r.activation_start)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "Stop"), Variant::Currency(0))
                      .ToCurrency(&r.activation_stop)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "MaxDuration"), Variant::Currency(0))
                      .ToCurrency(&r.max_duration)) &&
        SUCCEEDED(bag.ReadProperty(RuleKey(n, "MinPause"), Variant::Currency(0))
                      .ToCurrency(&r.min_pause));
    if (!ok) return E_INVALIDARG;
  }
  std::vector<LogGroupDefinition> groups(static_cast<size_t>(group_count));
  for (size_t n = 0; n < groups.size(); ++n) {
    LogGroupDefinition& g = groups[n];
    const bool ok =
        SUCCEEDED(
            bag.ReadProperty(GroupKey(n, "Name"), Variant(std::string())).ToString(&g.name)) &&
        SUCCEEDED(ReadList(bag, GroupKey(n, "Channels"), VT_I4, &g.channels)) &&
        SUCCEEDED(ReadList(bag, GroupKey(n, "Rules"), VT_I2, &g.rules));
    if (!ok) return E_INVALIDARG;
  }
  // This has to wait until both lists are complete, since a group's entries only make sense
  // against the final number of rules.
  if (!GroupsValid(rules, groups)) return E_INVALIDARG;
  rules_ = std::move(rules);
  groups_ = std::move(groups);
  return ApplyToServer();
}

}  // namespace mv
