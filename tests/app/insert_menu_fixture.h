#ifndef MV_TESTS_APP_INSERT_MENU_FIXTURE_H_
#define MV_TESTS_APP_INSERT_MENU_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "tests/app/main_form_parts.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {

// The main window with the Insert menu's device commands over a real
// configuration and a stand-in document, hub and prompter: what the tests
// of the Insert menu share. Window() makes and shows the window; `changed_`
// counts the changes the commands reported.
class InsertMenuWindowTest : public ::testing::Test, protected MainFormParts {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // `home_name` names the test's temporary home; `services` plug the
  // families the configuration is made with.
  explicit InsertMenuWindowTest(const char* home_name, DocumentServices services = {})
      : MainFormParts(home_name, std::move(services)) {
    ResetDocumentContext();
  }
  ~InsertMenuWindowTest() override {
    if (window_ != nullptr) window_->close();
    window_.reset();
    commands_.reset();
    form_.reset();
    ResetDocumentContext();
  }

  FrmMain& Window() {
    window_ = std::make_unique<FrmMain>();
    form_ = std::make_unique<MainForm>(TestFormServices(
        &state_, &document_, &prompter_, &settings_, &hub_, window_.get(), FormViews::kNone));
    commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
        form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_, window_.get(),
        {}});
    window_->SetCommands(commands_.get(), &add_device_, WindowHooks{});
    window_->Attach(form_.get(), 0);
    window_->show();
    return *window_;
  }

  SettingsDeviceTables tables_{&configuration_};
  int changed_ = 0;
  AddDeviceCommands add_device_{&tables_, [this] { ++changed_; }, [] {}};
  std::unique_ptr<FrmMain> window_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
};

}  // namespace mv

#endif  // MV_TESTS_APP_INSERT_MENU_FIXTURE_H_
