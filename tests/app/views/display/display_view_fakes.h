/*
 * Replaces the main window, the document and a view's window with plain fields, so display views
 * can be tested without a screen. Getters return what a test put in the fields, and setters store
 * or count what the view asked for. The defaults describe an open, unchanged document of version
 * 2.0 outside any embedding, and a window in its normal state.
 */
#ifndef MV_TESTS_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FAKES_H_
#define MV_TESTS_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FAKES_H_

#include <map>
#include <string>
#include <vector>

#include "app/shell/window_placement.h"
#include "app/views/display/display_view_host.h"
#include "app/views/display/display_window.h"

namespace mv {

// The main window and document as a graph or numeric view sees them.
struct FakeDisplayHost : DisplayViewHost {
  std::map<std::string, int> views_of_type;
  TwipsSize inner{20000, 12000};
  // An item the view never set has no entry, yet reading it with [] in a test also yields false.
  std::map<std::string, bool> checked;
  std::map<std::string, bool> enabled;
  int questions = 0;
  bool answer_ok = true;
  bool embedded = false;
  bool open = true;
  bool changed = false;
  std::string version = "2.0";
  int32_t base_id = 0;
  int32_t mask = 0;
  struct Export {
    int64_t start, end;
    bool flag;
    int32_t number;
    std::string name;
  };
  std::vector<Export> exports;
  std::vector<int32_t> configured;

  // The count includes the view that is asking: 1 means it is alone and gives false, 2 means there
  // is another one. A type without an entry gives false.
  bool HasForm(const std::string& type) const override {
    const auto it = views_of_type.find(type);
    return it != views_of_type.end() && it->second >= 2;
  }
  TwipsSize MainInnerSize() const override { return inner; }
  void SetMenuChecked(const std::string& item, bool on) override { checked[item] = on; }
  void SetMenuEnabled(const std::string& item, bool on) override { enabled[item] = on; }
  // Counts the questions as well as answering, so a test can tell a silent close from a confirmed
  // one.
  bool ConfirmDeleteGroup() override {
    ++questions;
    return answer_ok;
  }
  bool Embedded() const override { return embedded; }
  bool DocumentOpen() const override { return open; }
  void MarkDocumentChanged() override { changed = true; }
  std::string FileVersion() const override { return version; }
  int32_t BaseId() const override { return base_id; }
  int32_t SourceMask() const override { return mask; }
  void ExportData(int64_t start, int64_t end, bool flag, int32_t number,
                  const std::string& name) override {
    exports.push_back({start, end, flag, number, name});
  }
  void ConfigureChannel(int32_t id) override { configured.push_back(id); }
};

// A view's window without a display.
struct FakeDisplayWindow : DisplayWindow {
  std::string title;
  int state = kWindowNormal;
  // A view that is only resized keeps the left and top of 100 and 200, which is how tests tell
  // Resize from Move.
  TwipsRect place{100, 200, 3000, 2000};
  bool shown = false;
  int closes = 0;
  // Holds the names of geometry calls alone; if it is empty, the view neither moved nor resized
  // the window.
  std::vector<std::string> calls;

  std::string Title() const override { return title; }
  void SetTitle(const std::string& text) override { title = text; }
  int WindowState() const override { return state; }
  void SetWindowState(int s) override { state = s; }
  TwipsRect Placement() const override { return place; }
  void Move(const TwipsRect& p) override {
    place = p;
    calls.push_back("Move");
  }
  void Resize(int width, int height) override {
    place.width = width;
    place.height = height;
    calls.push_back("Resize");
  }
  void Show() override { shown = true; }
  bool Visible() const override { return shown; }
  void ShowAndActivate() override { shown = true; }
  // Only counts: the window stays shown and no view is asked whether it may close.
  void Close() override { ++closes; }
};

}  // namespace mv

#endif  // MV_TESTS_APP_VIEWS_DISPLAY_DISPLAY_VIEW_FAKES_H_
