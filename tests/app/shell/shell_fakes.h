/*
 * Stands in for the shell's document, prompter, data hub, main window and views, so that window
 * logic can run in a test without a server or a screen. A test sets public fields to choose how
 * each fake answers, runs the code, then reads the recorded calls from the same objects. Hooks in
 * the document and the prompter let a test act in the middle of a load or a question, where
 * re-entrant behaviour shows. Views write into a journal owned by the test and report their end to
 * the view manager, so the order of calls across several views can be compared.
 */
#ifndef MV_TESTS_APP_SHELL_SHELL_FAKES_H_
#define MV_TESTS_APP_SHELL_SHELL_FAKES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/data_hub.h"
#include "app/shell/document_view.h"
#include "app/shell/main_form.h"
#include "app/shell/prompter.h"
#include "app/shell/shell_document.h"
#include "app/shell/view_manager.h"

namespace mv {

// A document that records what the window asked of it.
class FakeDocument : public ShellDocument {
 public:
  bool DocumentChanged() const override { return changed; }
  void SetDocumentChanged(bool value) override { changed = value; }
  // The call is recorded before the hook runs, so the hook already finds this path in loads.
  // load_ok is read after it, which lets the hook decide how the load ends. The changed flag is
  // left alone.
  bool LoadConfigurationFromFile(const std::string& path, bool ask) override {
    loads.push_back(path);
    last_load_asked = ask;
    if (while_loading) while_loading(path);
    return load_ok;
  }
  bool StoreConfigurationToFile(const std::string& path) override {
    stores.push_back(path);
    return store_ok;
  }
  void Cleanup() override { ++cleanups; }
  bool HasPropertyWindowsOpen() const override { return property_window_open; }
  bool VantrelIsLogging() const override { return logging; }
  // Stopping and ignoring both end the logging state, so a caller that asks VantrelIsLogging again
  // gets false; only the counters tell which way was taken.
  void VantrelStopLogging() override { logging = false, ++stopped; }
  void VantrelIgnoreLogging() override { logging = false, ++ignored; }
  bool LogStartMarked() const override { return log_start_marked; }
  bool ManualLogActive() const override { return manual_log_active; }
  // Clears the start mark but not manual_log_active, which changes only through SetManualLogActive
  // or by the test.
  void ManualLogStoreStop() override { log_start_marked = false, ++manual_stops; }
  void SetManualLogActive(bool value) override { manual_log_active = value; }
  void UpdateLogGroupStatus(int32_t count, const std::vector<bool>& in_use,
                            const std::vector<bool>& active, bool disabled) override {
    group_status.push_back({count, in_use, active, disabled});
  }
  bool HasTR5120MeasBufferRequestWaiting() const override { return buffer_waiting; }
  // Answering takes the request away, so a caller that polls sees it once; acknowledgements keeps
  // whether the buffer was to be retrieved.
  void AcknowledgeTR5120MeasBuffer(bool retrieve) override {
    buffer_waiting = false;
    acknowledgements.push_back(retrieve);
  }
  void StoreInLog(const std::string& line) override { log.push_back(line); }

  // Runs inside every load, as the document's own work on the window would.
  std::function<void(const std::string& path)> while_loading;
  bool changed = false;
  bool load_ok = true;
  bool store_ok = true;
  bool property_window_open = false;
  bool logging = false;
  bool log_start_marked = false;
  bool manual_log_active = false;
  bool buffer_waiting = false;
  bool last_load_asked = false;
  int cleanups = 0, stopped = 0, ignored = 0, manual_stops = 0;
  std::vector<std::string> loads, stores, log;
  std::vector<bool> acknowledgements;
  struct GroupStatus {
    int32_t count;
    std::vector<bool> in_use, active;
    bool disabled;
  };
  std::vector<GroupStatus> group_status;
};

// Answers questions and file dialogs from a script and records them. A
// question with no scripted answer fails the test and takes its default.
class ScriptedPrompter : public Prompter {
 public:
  // The question is recorded first, then the hook runs, and only then is the script looked at. A
  // hook can therefore still add the answer to the very question being asked.
  Answer Ask(const Question& question) override {
    asked.push_back(question);
    if (while_asking) while_asking();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << question.text;
      return question.default_answer;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Unlike Ask, an empty script is no failure here: the dialog returns an empty path.
  std::string ChooseFile(const FileQuestion& question) override {
    dialogs.push_back(question);
    if (files.empty()) return "";
    const std::string file = files.front();
    files.pop_front();
    return file;
  }

  // Both scripts are used up from the front, one item per call, so they must be filled in the
  // order in which the code will ask.
  std::deque<Answer> answers;
  std::deque<std::string> files;
  std::vector<Question> asked;
  std::vector<FileQuestion> dialogs;
  std::function<void()> while_asking;
};

class FakeHub : public DataHub {
 public:
  // Failed attempts count in connects too. A failure fills in the error text and leaves the
  // connected flag as it was.
  bool Connect(std::string* error) override {
    ++connects;
    if (!connect_ok) {
      *error = "-2147467259 server not there";
      return false;
    }
    connected = true;
    return true;
  }
  // Only the end of a real connection is counted, so a repeated call leaves disconnects unchanged.
  // The gone flag is cleared in both cases.
  void Disconnect() override {
    if (connected) ++disconnects;
    connected = false;
    gone = false;
  }
  bool ServerGone() const override { return gone; }
  int32_t source_id() const override { return connected ? 0x09000000 : 0; }
  std::shared_ptr<RemoteObject> source() const override { return nullptr; }
  // Without a connection it returns false and leaves the three outputs untouched. The count comes
  // from group_names alone, so a test must keep the three group vectors at the same length.
  bool GetLogGroupActivation(std::vector<bool>* in_use, std::vector<bool>* active,
                             int32_t* count) override {
    if (!connected) return false;
    *in_use = group_in_use;
    *active = group_active;
    *count = static_cast<int32_t>(group_names.size());
    return true;
  }
  int32_t LogGroupCount() override { return static_cast<int32_t>(group_names.size()); }
  std::string LogGroupName(int16_t group) override {
    return group >= 0 && group < LogGroupCount() ? group_names[group] : "";
  }
  // The group must be a valid index in all three vectors. Later groups move down: after removing 1
  // from groups 0, 1 and 2, the former 2 answers as 1, so a caller that removes several must allow
  // for the shift.
  void RemoveLogGroup(int16_t group) override {
    removed.push_back(group);
    group_names.erase(group_names.begin() + group);
    group_in_use.erase(group_in_use.begin() + group);
    group_active.erase(group_active.begin() + group);
  }
  bool IsArchivingDisabled() override { return archiving_disabled; }
  void DisableArchiving(bool disable) override { archiving_disabled = disable; }

  std::vector<std::string> group_names;
  std::vector<bool> group_in_use, group_active;
  std::vector<int16_t> removed;
  bool archiving_disabled = false;
  bool connect_ok = true;
  bool connected = false;
  bool gone = false;  // the server went while connected
  int connects = 0, disconnects = 0;
};

// Values the window sets are kept as their last state, while the two requests that carry no value
// go into calls by name, in order.
class FakeSurface : public MainWindowSurface {
 public:
  void SetCaption(const std::string& text) override { caption = text; }
  void ShowDocumentMenus(bool open) override { menus_open = open; }
  void ShowRecentFiles(const RecentFiles&) override { ++recent_shown; }
  void UpdateLoggingButtons() override { calls.push_back("UpdateLoggingButtons"); }
  std::string ActivityText() const override { return activity; }
  void RedrawActivityPanel() override { calls.push_back("RedrawActivityPanel"); }

  std::string activity;

  std::string caption;
  bool menus_open = false;
  int recent_shown = 0;
  std::vector<std::string> calls;
};

// A view that records the protocol calls made on it into a shared journal.
class FakeView : public DocumentView {
 public:
  // Neither the manager nor the journal is owned, so both must outlive the view. Sharing one
  // journal among views is what makes their relative order visible.
  FakeView(std::string type, ViewManager* manager, std::vector<std::string>* journal)
      : type_(std::move(type)), manager_(manager), journal_(journal) {}

  std::string TypeName() const override { return type_; }
  void RefreshContents() override { Note("RefreshContents"); }
  // The note comes before Terminate, so the journal shows the close ahead of whatever the manager
  // does in response.
  void SilentClose() override {
    Note("SilentClose");
    Terminate();
  }
  // Writes the type name as the section, which SectionsOf reads back to tell which views were
  // stored and in what order.
  void StoreProperties(PropertyBag& bag) override {
    (void)bag.WriteProperty("Section", Variant(type_.c_str()));
    (void)bag.WriteProperty("Caption", Variant(caption.c_str()));
  }
  void LoadProperties(const PropertyBag&) override { Note("LoadProperties"); }
  void RefreshConnection() override { Note("RefreshConnection"); }
  void UpdateValues(int32_t id) override { Note("UpdateValues " + std::to_string(id)); }
  void SetUniqueName(const std::string& names) override { unique_names = names; }
  // Answers the one command that the test put into handles. A refused command leaves no trace in
  // the journal.
  bool HandleMenuCommand(std::string_view member) override {
    if (member != handles) return false;
    Note(std::string(member));
    return true;
  }
  std::string Caption() const override { return caption; }
  void Show() override { visible = true; }
  void ShowAndActivate() override {
    visible = true;
    Note("ShowAndActivate");
  }
  bool Visible() const override { return visible && !terminated; }

  // The user closes the view.
  void Terminate() {
    // The flag is set before the manager is told, so a second call, even one made from within
    // Terminated, returns here and the manager hears of the end once. The view's members are not
    // touched after that call.
    if (terminated) return;
    terminated = true;
    manager_->Terminated(this);
  }

  std::string caption;
  std::string unique_names;
  std::string handles;
  bool visible = false;
  bool terminated = false;

 private:
  void Note(const std::string& call) { journal_->push_back(type_ + "." + call); }

  std::string type_;
  ViewManager* manager_;
  std::vector<std::string>* journal_;
};

// The "Section" of each stored view record, in order; a record that cannot
// be read fails the running test and gives "?".
inline std::vector<std::string> SectionsOf(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<std::string> sections;
  for (const auto& bytes : records) {
    PropertyBag bag;
    // The placeholder is set before reading and the checks do not stop the loop, so each record
    // gives one entry and the positions still match after a bad one.
    std::string section = "?";
    EXPECT_EQ(S_OK, bag.SetContents(bytes));
    EXPECT_EQ(S_OK, bag.ReadProperty("Section").ToString(&section));
    sections.push_back(section);
  }
  return sections;
}

}  // namespace mv

#endif  // MV_TESTS_APP_SHELL_SHELL_FAKES_H_
