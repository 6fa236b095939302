// Insert > Add Virtual Channel and Add Rosette Channel in the main window on
// the offscreen platform: each adds a channel to the document's virtual
// channels and marks the configuration changed.
#include <gtest/gtest.h>

#include <QAction>

#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/frm_main.h"
#include "app/settings_device_tables.h"
#include "app/settings_menu_document.h"
#include "controls/vchannel/vchannel.h"
#include "tests/app/test_form_services.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class InsertVirtualChannelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  InsertVirtualChannelTest() : settings_(home_), registry_(home_) { ResetDocumentContext(); }
  ~InsertVirtualChannelTest() override {
    if (window_ != nullptr) window_->close();
    window_.reset();
    commands_.reset();
    form_.reset();
    ResetDocumentContext();
  }

  FrmMain& Window() {
    window_ = std::make_unique<FrmMain>();
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_,
                         &settings_, &hub_, window_.get(), FormViews::kNone));
    commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
        form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_, window_.get(),
        {}});
    window_->SetCommands(commands_.get(), &add_device_, WindowHooks{});
    window_->Attach(form_.get(), 0);
    window_->show();
    return *window_;
  }

  ScopedTempDir home_dir_{"iv"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  Registry registry_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  clsSettings configuration_;
  SettingsMenuDocument menu_document_{&configuration_, MeasurementDialogs{}};
  SettingsDeviceTables tables_{&configuration_};
  int changed_ = 0;
  AddDeviceCommands add_device_{&tables_, [this] { ++changed_; }, [] {}};
  std::unique_ptr<FrmMain> window_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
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

  rosette->trigger();
  ASSERT_EQ(2, control.ChannelCount());
  EXPECT_EQ(VirtualChannelKind::kRosette, control.Channels()[1].kind);
  EXPECT_EQ(control.ChannelId(2), control.CurrentChannel());
  EXPECT_EQ(2, changed_);
}

}  // namespace
}  // namespace mv
