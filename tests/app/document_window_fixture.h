#ifndef MV_TESTS_APP_DOCUMENT_WINDOW_FIXTURE_H_
#define MV_TESTS_APP_DOCUMENT_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <string>
#include <vector>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {

// The main window on the offscreen platform over a real document (the
// configuration behind its SettingsDocument, hosted by the form) with a
// stand-in hub and prompter: what the file tests of the views share. A test
// registers its views in `views_` in its constructor and calls Open, or
// Show for a window without views of its own.
class DocumentWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // `home_name` names the test's temporary home.
  explicit DocumentWindowTest(const char* home_name) : home_dir_(home_name), settings_(home_) {
    ResetDocumentContext();
    Program().settings = &document_;
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &shell_document_, &prompter_, &settings_, &hub_, &window_));
    host_ = std::make_unique<MainFormHost>(form_.get(), &prompter_);
    document_.SetHost(host_.get());
  }
  ~DocumentWindowTest() override {
    window_.close();
    document_.SetHost(nullptr);
    ResetDocumentContext();
  }

  // Shows the window with the registered views.
  void Open() {
    window_.SetViews(&views_);
    window_.SetDialogContext(AppDialogContext{.state = &state_, .document = &document_,
                                              .prompter = &prompter_});
    Show();
  }
  void Show() {
    window_.Attach(form_.get(), 0);
    window_.show();
  }

  // The open view windows of type `Window`, oldest first.
  template <typename Window>
  std::vector<Window*> All() {
    std::vector<Window*> found;
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList(QMdiArea::CreationOrder)) {
      if (auto* w = dynamic_cast<Window*>(sub->widget())) found.push_back(w);
    }
    return found;
  }

  ScopedTempDir home_dir_;
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  StartState state_;
  clsSettings document_;
  SettingsDocument shell_document_{&document_, nullptr};
  ScriptedPrompter prompter_;
  FakeHub hub_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MainFormHost> host_;
  ViewRegistry views_;
  FrmMain window_;
};

}  // namespace mv

#endif  // MV_TESTS_APP_DOCUMENT_WINDOW_FIXTURE_H_
