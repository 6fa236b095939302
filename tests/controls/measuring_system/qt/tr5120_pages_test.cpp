// The channel page of TR5120Ctrl in the property frame on the offscreen
// platform: a channel window of the control opens the frame over its
// channels, and a change reaches every one of them.
#include "common/language.h"
#include "controls/measuring_system/qt/tr5120_pages.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include "controls/core/property_frame_opener.h"
#include "controls/core/qt/fields_page.h"
#include "controls/core/qt/property_frame.h"
#include "tests/controls/measuring_system/measuring_system_test_support.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

using namespace tr5120;

class Tr5120PagesTest : public ModularBusTest {
 protected:
  static void SetUpTestSuite() {
    TestApplication();
    RegisterTr5120PropertyPages();
  }
  void TearDown() override { SetPropertyFrameOpener({}); }
};

TEST_F(Tr5120PagesTest, ChannelWindowEditsEveryChannelItNames) {
  auto control = Scanned();
  int frames = 0;
  SetPropertyFrameOpener([&](const std::string& caption,
                             const std::vector<std::shared_ptr<ControlObject>>& objects) {
    ++frames;
    PropertyFrame frame(nullptr, QString::fromStdString(caption), objects, kLanguageEnglish);
    ASSERT_EQ(1, frame.PageCount());
    auto* page = static_cast<FieldsPage*>(frame.Page(0));
    EXPECT_EQ("", static_cast<QLineEdit*>(page->Editor(0))->text().toStdString());  // no own name
    static_cast<QDoubleSpinBox*>(page->Editor(6))->setValue(2.5);  // k-factor
    frame.grab().save("tr5120_channel_page.png");
    frame.OkButton()->click();
  });
  const ChannelAt first{0, 2, 0, 0}, second{0, 2, 1, 4};
  ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant("0,2,0,0,0,2,1,4")}).hr);
  EXPECT_EQ(1, frames);
  EXPECT_EQ(Variant(2.5f), At(*control, kKFactor, first).value);
  EXPECT_EQ(Variant(2.5f), At(*control, kKFactor, second).value);
  EXPECT_EQ(Variant(2.0f), At(*control, kKFactor, {0, 2, 0, 1}).value);  // not named
  EXPECT_EQ(Variant(false), Call(*control, kDialogCancelled).value);

  // A module window names every channel in use of the module.
  size_t named = 0;
  SetPropertyFrameOpener([&](const std::string&, const std::vector<std::shared_ptr<ControlObject>>& objects) {
    named = objects.size();
  });
  ASSERT_EQ(S_OK, At(*control, kChannelInUse, {0, 1, 2, 0}, {Variant(false)}).hr);
  ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant("*A1")}).hr);
  EXPECT_EQ(3u, named);
}

}  // namespace
}  // namespace mv
