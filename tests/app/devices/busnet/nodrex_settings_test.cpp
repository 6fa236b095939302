// The bus network's channel-settings record, clipboard and files.
#include <gtest/gtest.h>

#include <fstream>

#include "app/devices/busnet/nodrex_device.h"
#include "busnet_test_support.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing {
namespace {

// Channel 0,1,0 is the filled source in these tests, and the others start unused. A test copies or
// saves it and looks at what arrives in another channel, or checks that a refused action left it
// alone.
class NodrexSettingsTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    control = NodrexCtrl::Create(simulation_);
    device = clsNodrexDevice::Create(control, program_.Services());
    ASSERT_TRUE(control->Edit(0, 1, 0, [](NodrexChannelState& s) {
      s.in_use = true;
      s.name = "Source";
      s.kfac = 2.2f;
      s.interval_ms = 500;
      s.units_tx = "kN";
    }));
    // The clipboard lives outside the device and outlasts a test, so it is emptied here and again
    // in TearDown.
    NodrexSettingsClipboard().reset();
  }
  void TearDown() override {
    NodrexSettingsClipboard().reset();
    BusnetFixture::TearDown();
  }
  // The next file dialog answers `path`.
  void Choose(const std::string& path) {
    // The answer stays in force until the next Choose, and the flag passed by the dialog is
    // ignored, so one call serves both a save and the load after it. An empty path stands for a
    // cancelled dialog.
    Program().choose_settings_file = [path](bool) { return path; };
  }

  std::shared_ptr<NodrexCtrl> control;
  std::shared_ptr<clsNodrexDevice> device;
  ScopedTempDir dir_;
};

TEST_F(NodrexSettingsTest, PasteCopiesNameAndInUseToo) {
  device->CopyChannelSettingsToClipboard(0, 1, 0);
  EXPECT_EQ(kNodrexClipboardKind, Program().settings_clipboard_kind);
  ASSERT_TRUE(device->PasteChannelSettingsFromClipboard(0, 3, 2));
  const NodrexChannelState s = control->State(0, 3, 2);
  EXPECT_TRUE(s.in_use);
  EXPECT_EQ("Source", s.name);
  EXPECT_FLOAT_EQ(2.2f, s.kfac);
  EXPECT_EQ(500, s.interval_ms);
  // The count also covers the Edit in SetUp, so the pasted fields cannot have gone out one batch
  // each.
  EXPECT_EQ(1, control->BatchesSent());
}

TEST_F(NodrexSettingsTest, PasteOfAnotherKindChangesNothing) {
  device->CopyChannelSettingsToClipboard(0, 1, 0);
  // The copied record is still in the clipboard. The kind alone, shared with other devices, must
  // make the paste refuse.
  Program().settings_clipboard_kind = 1;  // a card channel was copied since
  EXPECT_FALSE(device->PasteChannelSettingsFromClipboard(0, 3, 2));
  EXPECT_FALSE(control->State(0, 3, 2).in_use);
}

TEST_F(NodrexSettingsTest, FailedCopyLeavesTheClipboardAsItWas) {
  Program().settings_clipboard_kind = 4;
  // 40000 is above 32767, the largest signed 16-bit value, and the settings record answers with an
  // overflow instead of a wrapped interval.
  ASSERT_TRUE(control->Edit(0, 1, 0, [](NodrexChannelState& s) { s.interval_ms = 40000; }));
  clsNodrexChannelSettings record;
  EXPECT_EQ(DISP_E_OVERFLOW, device->Settings(0, 1, 0, &record));
  device->CopyChannelSettingsToClipboard(0, 1, 0);
  // The kind may change only once a record exists, or it would announce one that is not there. The
  // single message comes from the copy, since Settings just returns its code.
  EXPECT_EQ(4, Program().settings_clipboard_kind);
  EXPECT_FALSE(NodrexSettingsClipboard().has_value());
  EXPECT_EQ(1u, program_.messages.size());
}

TEST_F(NodrexSettingsTest, SettingsFileRoundTrip) {
  const std::string path = dir_.path() + "/left.tvsch";
  device->SetDescription(0, 1, 0, "left\r\nbridge");
  Choose(path);
  device->SaveChannelSettingsToFile(0, 1, 0);
  // Binary mode keeps the CR LF pairs as they were written, so the comparison sees the real line
  // ends. In the description CR and LF each become a space, hence the two spaces in "left
  // bridge".
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(0u, text.find("Type = \"NODREX24\"\r\nDescription = \"left  bridge\"\r\n")) << text;

  device->LoadChannelSettingsFromFile(0, 2, 1);
  EXPECT_EQ("left  bridge", device->Description(0, 2, 1));
  EXPECT_EQ("Source", control->State(0, 2, 1).name);
  EXPECT_FLOAT_EQ(2.2f, control->State(0, 2, 1).kfac);
  EXPECT_EQ("kN", control->State(0, 2, 1).units_tx);
  EXPECT_TRUE(program_.messages.empty());
}

TEST_F(NodrexSettingsTest, FilesOfAnotherTypeOrTooLongAreRefused) {
  const std::string other = dir_.path() + "/other.tvsch";
  std::ofstream(other) << "Type = \"TR5120\"\r\nName = \"x\"\r\n";
  const std::string long_file = dir_.path() + "/long.tvsch";
  // The type and the name are valid here, so only the 4000 trailing blanks can cause the refusal.
  // Each unnamed stream closes at the end of its statement, so both files are complete before they
  // are loaded.
  std::ofstream(long_file) << "Type = \"NODREX24\"\r\nName = \"x\"\r\n" << std::string(4000, ' ');
  for (const std::string& path : {other, long_file}) {
    Choose(path);
    device->LoadChannelSettingsFromFile(0, 1, 0);
  }
  EXPECT_EQ(program_.messages, (std::vector<std::string>{"No suitable data available in the file!",
                                                         "No suitable data available in the file!"}));
  EXPECT_EQ("Source", control->State(0, 1, 0).name);
}

// Cancelling is not an error: unlike an unsuitable file, it shows no message.
TEST_F(NodrexSettingsTest, CancelledDialogDoesNothing) {
  Choose("");
  device->SaveChannelSettingsToFile(0, 1, 0);
  device->LoadChannelSettingsFromFile(0, 1, 0);
  EXPECT_TRUE(program_.messages.empty());
}

}  // namespace
}  // namespace mv::testing
