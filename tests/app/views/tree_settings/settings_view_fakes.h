#ifndef MV_TESTS_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_FAKES_H_
#define MV_TESTS_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_FAKES_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/document/forwarding_channel.h"
#include "app/shell/window_placement.h"
#include "app/views/tree_settings/settings_view.h"
#include "memory_param_grid.h"
#include "tests/app/document/document_fixture.h"

namespace mv::testing {

// One parameter a test channel offers: its description, value and text.
struct FakeParameter {
  int32_t id;
  std::string description;
  float value = 0;
  std::string text;
};

// A channel with a table of parameters; every SetParameters and
// SendParameters goes into the shared call log as "Set <name> <id>=<v>"
// and "Send <name>".
class ParamChannel final : public ForwardingChannel {
 public:
  // The log is kept as a bare pointer and not owned, so it must outlive the channel's last logged
  // call.
  ParamChannel(int32_t id, std::string name, int32_t type, std::vector<int32_t> groups,
               std::vector<FakeParameter> parameters, std::vector<std::string>* log)
      : type_(type), groups_(std::move(groups)), parameters_(std::move(parameters)), log_(log) {
    SetId(id);
    SetName(std::move(name));
  }
  int32_t ChannelType() const override { return type_; }
  int32_t GetGroupDescriptions(std::vector<int32_t>* ids) override {
    *ids = groups_;
    return static_cast<int32_t>(ids->size());
  }
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override {
    descriptions->clear();
    for (const FakeParameter& p : parameters_) descriptions->push_back(p.description);
    return static_cast<int32_t>(descriptions->size());
  }
  // The three arrays run in parallel: entry k of each belongs to the same parameter, in the order
  // GetParameterDescriptions uses.
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override {
    ids->clear();
    values->clear();
    texts->clear();
    for (const FakeParameter& p : parameters_) {
      ids->push_back(p.id);
      values->push_back(p.value);
      texts->push_back(p.text);
    }
    return static_cast<int32_t>(ids->size());
  }
  // The loop stops at the shorter of count and ids, but values has no check of its own and must
  // hold an entry for each id used. An id missing from the table is still logged and changes no
  // value.
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override {
    for (int32_t k = 0; k < count && k < static_cast<int32_t>(ids.size()); ++k) {
      char value[32];
      // "%g" drops trailing zeros, so 2500.0f logs as "2500" and 0.5f as "0.5".
      std::snprintf(value, sizeof value, "%g", static_cast<double>(values[k]));
      log_->push_back("Set " + Name() + " " + std::to_string(ids[k]) + "=" + value);
      // Storing the value lets the next GetParameters return what was written, as a refresh after
      // a commit expects.
      for (FakeParameter& p : parameters_) {
        if (p.id == ids[k]) p.value = values[k];
      }
    }
  }
  void SendParameters() override { log_->push_back("Send " + Name()); }
  // The logged count is one less than the group's size. The double-click test selects two rows and
  // expects "Configure 2", so the group holds one entry besides the selected channels.
  void ShowPropertyFrameMulti(const std::vector<std::shared_ptr<clsBasicChannel>>& group) override {
    log_->push_back("Configure " + std::to_string(group.size() - 1));
  }
  // The parameter id is ignored, so all list parameters of a channel share one list. With the
  // default lists, 2 gives "Half" and 3 gives "?".
  std::string GetListItemName(int32_t, int32_t value) override {
    for (size_t i = 0; i < list_values.size(); ++i) {
      if (list_values[i] == value) return list_texts[i];
    }
    return "?";
  }
  int16_t GetListItems(int32_t, std::vector<int16_t>* values,
                       std::vector<std::string>* texts) override {
    *values = list_values;
    *texts = list_texts;
    return static_cast<int16_t>(values->size());
  }
  // Lets a test change a value behind the view's back. The pointer stays valid for the channel's
  // life because the table is never resized after construction; an unknown id gives null.
  FakeParameter* Find(int32_t id) {
    for (FakeParameter& p : parameters_) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }
  // Paired by index with list_texts, so a test that shortens one must shorten the other.
  std::vector<int16_t> list_values = {1, 2};
  std::vector<std::string> list_texts = {"Full", "Half"};

 private:
  int32_t type_;
  std::vector<int32_t> groups_;
  std::vector<FakeParameter> parameters_;
  std::vector<std::string>* log_;
};

class FakeSettingsWindow final : public SettingsWindow {
 public:
  std::string Title() const override { return title; }
  void SetTitle(const std::string& t) override { title = t; }
  int WindowState() const override { return state; }
  void SetWindowState(int s) override { state = s; }
  SettingsWindowRect Placement() const override { return place; }
  void Move(const SettingsWindowRect& p) override { place = p; }
  void Show() override { visible = true; }
  bool Visible() const override { return visible; }
  void ShowAndActivate() override { visible = true; }
  void Close() override { closed = true; }
  void ShowGroupList(const std::vector<GroupListItem>& items) override { groups = items; }
  void ShowEditor(const CellEditor& e) override { editor = e; }
  // A default CellEditor stands for no editor; tests see it as Kind::kNone.
  void HideEditor() override { editor = CellEditor{}; }

  std::string title;
  int state = kWindowNormal;
  SettingsWindowRect place{100, 200, 6000, 4000};
  bool visible = false;
  bool closed = false;
  std::vector<GroupListItem> groups;
  CellEditor editor;
};

class FakeSettingsHost final : public SettingsViewHost {
 public:
  void SetMenuEnabled(const std::string& item, bool enabled) override { menus[item] = enabled; }
  void ShowChannelsMenu() override { ++menus_shown; }
  // Counts the question whatever the answer. A test clears answer_yes first to check that a
  // refused command does nothing.
  bool ConfirmAction() override {
    ++questions;
    return answer_yes;
  }
  std::string ClipboardText() override { return clipboard; }
  void SetClipboardText(const std::string& text) override { clipboard = text; }
  void DragChannels(const DragData& data) override { drags.push_back(data); }

  std::map<std::string, bool> menus;
  int menus_shown = 0;
  int questions = 0;
  bool answer_yes = true;
  std::string clipboard;
  std::vector<DragData> drags;
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_TREE_SETTINGS_SETTINGS_VIEW_FAKES_H_
