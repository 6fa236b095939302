/*
 * Lets tests drive the logging code without a window or a server, by keeping what it sends in
 * public members that tests read and preset. The panels live in a map by key, with redraws counted
 * apart from text changes. The server answers channel queries from lists a test fills, appends new
 * rules and groups to vectors, and reports success from every call, so failures of the server
 * cannot be played through it.
 */
#ifndef MV_TESTS_APP_DOCUMENT_LOGGING_FAKES_H_
#define MV_TESTS_APP_DOCUMENT_LOGGING_FAKES_H_

// Recording fakes of the status bar and of the server's logging calls.

#include <map>
#include <string>
#include <vector>

#include "app/document/logging_server.h"
#include "app/document/status_panels.h"

namespace mv::testing {

class FakePanels final : public StatusPanels {
 public:
  // A fresh panel has icon -1, which tells an icon never set from icon 0.
  struct Panel {
    int icon = -1;
    std::string text;
    std::string tip;
  };
  void UseStatusImages() override {}
  // ACT and INFO stay whatever is removed, so clearing the group panels cannot lose the state or
  // the last message.
  void RemovePanel(const std::string& key) override {
    if (key != "ACT" && key != "INFO") panels.erase(key);
  }
  // Adding a key that exists resets its icon, text and tip.
  void AddPanel(const std::string& key) override { panels[key] = Panel(); }
  void SetPanelIcon(const std::string& key, int icon) override { panels[key].icon = icon; }
  // Looks the key up without creating it, unlike the setters, which add a missing panel. An
  // unknown key reads as empty text.
  std::string PanelText(const std::string& key) const override {
    const auto it = panels.find(key);
    return it == panels.end() ? "" : it->second.text;
  }
  void SetPanelText(const std::string& key, const std::string& text) override {
    panels[key].text = text;
  }
  void SetPanelToolTip(const std::string& key, const std::string& tip) override {
    panels[key].tip = tip;
  }
  // Only this call counts, so a test can tell a repeated update that redraws from one that does
  // not.
  void RedrawPanel(const std::string&) override { ++redraws; }
  std::map<std::string, Panel> panels;
  int redraws = 0;
};

// Log groups and rules kept in memory; manual rules switch all at once.
class FakeLoggingServer final : public LoggingServer {
 public:
  HRESULT GetChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    *ids = channels;
    return S_OK;
  }
  // The number handed back is the zero-based place in the list, so the first rule gets 0.
  HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) override {
    rules.push_back(rule);
    *number = static_cast<int32_t>(rules.size()) - 1;
    return S_OK;
  }
  HRESULT AddLogGroup(const std::string& name, const std::vector<int32_t>& ids,
                      const std::vector<int16_t>&, int32_t* number) override {
    groups.push_back({name, ids});
    *number = static_cast<int32_t>(groups.size()) - 1;
    return S_OK;
  }
  // A group number out of range is no error: found becomes false, the name is left alone and the
  // call still succeeds.
  HRESULT GetLogGroup(int16_t group, std::string* name, bool* found) override {
    *found = group >= 0 && static_cast<size_t>(group) < groups.size();
    if (*found) *name = groups[static_cast<size_t>(group)].name;
    return S_OK;
  }
  HRESULT GetManualLogChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    *ids = manual_channels;
    return S_OK;
  }
  // Reports the number of stored rules as switched, without looking at their type; with no rules
  // it reports 0.
  HRESULT ActivateManualLogRule(int32_t, bool on, int16_t* switched) override {
    activations.push_back(on);
    *switched = static_cast<int16_t>(rules.size());
    return S_OK;
  }
  HRESULT DisableArchiving(bool disable) override {
    archiving_disabled = disable;
    return S_OK;
  }
  HRESULT LogGroupCount(int16_t* count) override {
    *count = static_cast<int16_t>(groups.size());
    return S_OK;
  }
  // Later groups move down by one, so removing group 0 of three turns 1 and 2 into 0 and 1. A
  // number out of range is ignored.
  HRESULT RemoveLogGroup(int16_t group) override {
    if (group >= 0 && static_cast<size_t>(group) < groups.size()) groups.erase(groups.begin() + group);
    return S_OK;
  }

  struct Group {
    std::string name;
    std::vector<int32_t> channels;
  };
  std::vector<int32_t> channels;         // what GetChannelIDs answers
  std::vector<int32_t> manual_channels;  // what GetManualLogChannelIDs answers
  std::vector<LogRuleDefinition> rules;
  std::vector<Group> groups;
  std::vector<bool> activations;
  bool archiving_disabled = true;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DOCUMENT_LOGGING_FAKES_H_
