#ifndef MV_TESTS_APP_VIEW_WINDOW_FIXTURE_H_
#define MV_TESTS_APP_VIEW_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <string>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "tests/app/main_form_parts.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {

// The main window on the offscreen platform over a stand-in document, hub
// and prompter: what the window tests of the views share. A test registers
// its views in `views_` in its constructor, then calls Open. The window is
// closed when the test ends (CloseWindow), answering No to the save
// question of a changed configuration.
class ViewWindowTest : public ::testing::Test, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // `home_name` names the test's temporary home.
  explicit ViewWindowTest(const char* home_name)
      : MainFormParts(home_name) {
    ResetDocumentContext();
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_, &settings_, &hub_, &window_));
    commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
        form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_, &window_, {}});
    window_.SetCommands(commands_.get(), nullptr, WindowHooks{});
  }
  ~ViewWindowTest() override { CloseWindow(); }

  // Shows the window of `width` × `height` with the registered views and a
  // new configuration, which is saved as `file_name` in the home.
  void Open(const std::string& file_name, int width, int height) {
    window_.SetViews(&views_);
    window_.SetDialogContext(AppDialogContext{.state = &state_, .prompter = &prompter_});
    window_.Attach(form_.get(), 0);
    window_.resize(width, height);
    window_.show();
    prompter_.files = {home_ + "/" + file_name};
    window_.action("mnuFileNew")->trigger();
  }

  // Closes the window once; a test whose views use its own members calls it
  // in its destructor.
  void CloseWindow() {
    if (closed_) return;
    closed_ = true;
    prompter_.answers = {Answer::kNo};
    window_.close();
    ResetDocumentContext();
  }

  // The first and the last view window of type `Window`; null when none is open.
  template <typename Window>
  Window* Find() {
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList()) {
      if (auto* w = dynamic_cast<Window*>(sub->widget())) return w;
    }
    return nullptr;
  }
  template <typename Window>
  Window* Newest() {
    Window* found = nullptr;
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList()) {
      if (auto* w = dynamic_cast<Window*>(sub->widget())) found = w;
    }
    return found;
  }

  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
  ViewRegistry views_;
  FrmMain window_;

 private:
  bool closed_ = false;
};

}  // namespace mv

#endif  // MV_TESTS_APP_VIEW_WINDOW_FIXTURE_H_
