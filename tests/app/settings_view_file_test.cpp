// The settings view in the main window: View > Settings opens it, its menu
// items answer through it, and a configuration file keeps it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/frm_main.h"
#include "app/program/program_views.h"
#include "app/views/tree_settings/qt/frm_settings.h"
#include "tests/app/document_window_fixture.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class SettingsViewFileTest : public DocumentWindowTest {
 protected:
  SettingsViewFileTest() : DocumentWindowTest("sv") {
    views_.Register(kParameterGridView, MakeSettingsView);
    Open();
    window_.resize(1000, 700);  // room for the places the test stores
    QApplication::processEvents();
  }

  std::vector<FrmSettings*> All() { return DocumentWindowTest::All<FrmSettings>(); }
};

TEST_F(SettingsViewFileTest, ViewMenuOpensItAndTheFileKeepsIt) {
  const std::string file = home_ + "/grid.tvs";
  prompter_.files = {file};
  form_->FileNew();
  ASSERT_TRUE(form_->document_open());
  window_.action("mnuViewSettings")->trigger();
  ASSERT_EQ(All().size(), 1u);
  FrmSettings* view = All()[0];
  EXPECT_EQ(view->sub_window()->windowTitle(), "Settings View");
  window_.mdi_area()->setActiveSubWindow(view->sub_window());
  EXPECT_EQ(form_->views().active(), &view->view());
  // The channel menu opens through the view: Hide and Show All are off.
  window_.action("mnuChannelsHide")->setEnabled(true);
  EXPECT_TRUE(form_->views().ForwardToActive("mnuChannels_Click"));
  EXPECT_FALSE(window_.action("mnuChannelsHide")->isEnabled());
  view->sub_window()->setGeometry(30, 50, 480, 320);
  ASSERT_TRUE(form_->SaveDocument());

  form_->CloseDocument();
  ASSERT_TRUE(All().empty());
  ASSERT_TRUE(form_->LoadFile(file, false));
  const std::vector<FrmSettings*> loaded = All();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->sub_window()->geometry(), QRect(30, 50, 480, 320));
  EXPECT_FALSE(document_.bDocumentChanged);
}

}  // namespace
}  // namespace mv
