// Insert > Add Virtual Channel and Add Rosette Channel in the main window on
// the offscreen platform: each adds a channel to the document's virtual
// channels and marks the configuration changed.
#include <gtest/gtest.h>

#include <QAction>

#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "controls/vchannel/vchannel.h"
#include "tests/app/insert_menu_fixture.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class InsertVirtualChannelTest : public InsertMenuWindowTest {
 protected:
  InsertVirtualChannelTest() : InsertMenuWindowTest("iv") {}
};

TEST_F(InsertVirtualChannelTest, InsertMenuAddsFormulaAndRosetteChannels) {
  FrmMain& window = Window();
  QAction* formula = window.action("mnuAddVirtualChan");
  QAction* rosette = window.action("mnuAddRosetteChannel");
  ASSERT_NE(nullptr, formula);
  ASSERT_NE(nullptr, rosette);

  formula->trigger();
  auto& control = static_cast<VChannel&>(configuration_.VChn());
  ASSERT_EQ(1, control.ChannelCount());
  EXPECT_EQ(VirtualChannelKind::kFormula, control.Channels()[0].kind);
  // The new channel is the one its property window shows.
  EXPECT_EQ(control.ChannelId(1), control.CurrentChannel());
  EXPECT_NE(nullptr, configuration_.GetChannelByID(control.ChannelId(1)));

  // Without a server there are no strain channels to propose: the rosette
  // dialog chooses the gauges. A rectangular rosette gets six outputs.
  control.SetRosetteDialog([](RosetteDefinition* definition, const std::vector<RosetteGauge>& gauges) {
    EXPECT_TRUE(gauges.empty());
    definition->gauges = {11, 12, 13};
    return true;
  });
  rosette->trigger();
  ASSERT_EQ(7, control.ChannelCount());
  EXPECT_EQ(VirtualChannelKind::kRosette, control.Channels()[1].kind);
  EXPECT_EQ("Rosette1_eps1", control.Name(2));
  EXPECT_EQ("Rosette1_sigmaV", control.Name(7));
  EXPECT_EQ(control.ChannelId(2), control.CurrentChannel());
  EXPECT_EQ(2, changed_);
}

}  // namespace
}  // namespace mv
