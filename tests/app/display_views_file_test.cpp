// Graph and numeric views in a configuration file of the real document:
// what is saved comes back, the controls' channels included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/display/frm_graphics.h"
#include "app/views/display/frm_num_output.h"
#include "tests/app/document_window_fixture.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Both view makers share one fake server state, so a channel entered there once can be found by
// either kind of view, including views built again after a load.
class DisplayViewsFileTest : public DocumentWindowTest {
 protected:
  DisplayViewsFileTest() : DocumentWindowTest("df") {
    server_->channels[0x05000007] = {"Torque", "", "Nm"};
    views_.Register(kGraphicsView, GraphicsViewMaker(FakeServerFactory(server_)));
    views_.Register(kNumericView, NumericViewMaker(FakeServerFactory(server_)));
    Open();
    window_.resize(1000, 700);  // room for the places the test stores
    QApplication::processEvents();
  }

  std::shared_ptr<FakeServerState> server_ = std::make_shared<FakeServerState>();
};

TEST_F(DisplayViewsFileTest, SavedGraphAndNumericViewsComeBackWithTheirChannels) {
  const std::string file = home_ + "/rig.tvs";
  prompter_.files = {file};
  form_->FileNew();
  ASSERT_TRUE(form_->document_open());
  // Two graphs are made and only the second is changed. A load that swapped the records, or
  // applied one to both, would then show up in the titles or the geometry.
  ASSERT_NE(form_->CreateNewForm(kGraphicsView), nullptr);
  ASSERT_NE(form_->CreateNewForm(kGraphicsView), nullptr);
  ASSERT_NE(form_->CreateNewForm(kNumericView), nullptr);
  FrmGraphics* second = All<FrmGraphics>()[1];
  ASSERT_TRUE(second->control().AddGraphChannel(0x05000007));
  second->control().SetTimeSpanSeconds(30);
  second->sub_window()->setGeometry(40, 60, 500, 300);
  All<FrmNumOutput>()[0]->control().SetChannels({0x05000007});
  ASSERT_TRUE(form_->SaveDocument());

  // The old views have to be gone before the load. Otherwise the checks below could pass on
  // windows that were still open and not on ones rebuilt from the file.
  form_->CloseDocument();
  ASSERT_TRUE(All<FrmGraphics>().empty());
  ASSERT_TRUE(form_->LoadFile(file, false));
  const std::vector<FrmGraphics*> graphs = All<FrmGraphics>();
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_EQ(graphs[0]->sub_window()->windowTitle(), "Graph 1");
  EXPECT_EQ(graphs[1]->sub_window()->windowTitle(), "Graph 2");
  EXPECT_EQ(graphs[1]->sub_window()->geometry(), QRect(40, 60, 500, 300));
  EXPECT_EQ(graphs[1]->control().TimeSpanSeconds(), 30);
  ASSERT_EQ(graphs[1]->control().GraphChannelCount(), 1);
  // The expected name is the fake server's entry for 0x05000007, the channel added before saving.
  EXPECT_EQ(graphs[1]->control().channels()[0].name, "Torque");
  ASSERT_EQ(All<FrmNumOutput>().size(), 1u);
  EXPECT_EQ(All<FrmNumOutput>()[0]->control().channels()[0].id, 0x05000007);
  EXPECT_EQ(document_.sFileVersion, "2.0");
  // Creating views and applying their records during a load must not count as an edit, so the flag
  // has to be clear at the end.
  EXPECT_FALSE(document_.bDocumentChanged);
}

}  // namespace
}  // namespace mv
