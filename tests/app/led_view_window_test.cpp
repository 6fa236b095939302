// The LED view in the main window on the offscreen platform, fed by a
// stand-in server.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

#include <memory>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/display/frm_leds.h"
#include "common/drag_data.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/view_window_fixture.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Opens an LED view from the menu over a fake server, drops channels on it, feeds it values and
// restores it from its saved record in a second configuration. The fixture fills the server state
// with three channels and registers the view's maker before it opens the first document. Drops
// change the view's LED model, Deliver brings values into it, and SaveSettingsToFile yields the
// record that LoadProperties later applies to a new view.
class LedViewWindowTest : public ViewWindowTest {
 protected:
  LedViewWindowTest() : ViewWindowTest("leds") {
    server_->channels[0x01000001] = {"Force", "", "kN", 0, 0, 50};
    server_->channels[0x01000002] = {"Strain", "", "um/m", 0, -1000, 1000};
    server_->channels[0x02000001] = {"Pressure", "", "bar", 0, 0, 10};
    views_.Register(kLedView, LedViewMaker(FakeServerFactory(server_)));
    Open("leds.tvs", 1000, 700);
  }

  FrmLeds* Leds() { return Find<FrmLeds>(); }

  // Shared with the server factory, so a test can read the mask and deliver values through the
  // same state. The initializer runs before the constructor body, which already fills in channels.
  std::shared_ptr<FakeServerState> server_ = std::make_shared<FakeServerState>();
};

TEST_F(LedViewWindowTest, TheViewMenuOpensALiveLedViewThatComesBackFromItsRecord) {
  window_.action("mnuViewLEDs")->trigger();
  FrmLeds* leds = Leds();
  ASSERT_NE(leds, nullptr);
  EXPECT_EQ(leds->sub_window()->windowTitle(), "Bargraph View");
  EXPECT_EQ(server_->mask, 73);
  window_.mdi_area()->setActiveSubWindow(leds->sub_window());
  EXPECT_FALSE(window_.action("mnuGfx")->isVisible());
  EXPECT_FALSE(window_.action("mnuTrips")->isVisible());

  // Channels dragged from another view: below the last LED they go to the
  // end, onto an LED before it.
  DragData drag;
  const ChannelID two[] = {0x01000001, 0x02000001};
  ASSERT_TRUE(SetChannelListDragData(&drag, 2, two));
  QMimeData mime;
  mime.setData(QString::fromStdString(drag.format),
               QByteArray(reinterpret_cast<const char*>(drag.bytes.data()),
                          static_cast<qsizetype>(drag.bytes.size())));
  // A y of 10000 lies below the last LED, so both channels are appended: LED 1 is 0x01000001 and
  // LED 2 is 0x02000001.
  ASSERT_TRUE(leds->control().DropChannels(mime, QPoint(5, 10000)));
  SetChannelDragData(&drag, 0x01000002);
  mime.setData(QString::fromStdString(drag.format),
               QByteArray(reinterpret_cast<const char*>(drag.bytes.data()),
                          static_cast<qsizetype>(drag.bytes.size())));
  const QRect second = QRect(QPoint(0, 0), leds->control().size());
  // Makes sure that the drop point, halfway across and 10 pixels above the bottom edge, hits LED
  // 2; otherwise the drop would test another place.
  ASSERT_EQ(leds->control().LedAt(QPoint(second.width() / 2, second.height() - 10)), 2);
  ASSERT_TRUE(
      leds->control().DropChannels(mime, QPoint(second.width() / 2, second.height() - 10)));
  EXPECT_FALSE(leds->control().DropChannels(QMimeData(), QPoint(5, 5)));
  ASSERT_EQ(leds->control().model().LedCount(), 3);
  // LEDs count from 1. The strain channel took place 2 and moved 0x02000001 from 2 to 3.
  EXPECT_EQ(leds->control().model().Led(2).channel_id, 0x01000002);
  EXPECT_EQ(leds->control().model().Led(3).channel_id, 0x02000001);
  // The first channel comes twice in one delivery, with 12 and then 31.5, and the later value has
  // to stay.
  server_->Deliver({0x01000001, 0x01000001, 0x01000002, 0x02000001}, {12, 31.5, -250, 7.25},
                   {0, 0, 0, 0}, {192, 192, 192, 192});
  EXPECT_FLOAT_EQ(leds->control().model().Led(1).value, 31.5f);
  EXPECT_TRUE(leds->control().model().Led(3).group_start);
  leds->sub_window()->resize(460, 220);
  ASSERT_TRUE(leds->sub_window()->grab().save(QDir::current().filePath("led_view_live.png")));

  // Its record brings it back in a new configuration.
  std::vector<uint8_t> record;
  // The record must be taken while the view is open, since Close removes the view. Records are
  // told apart by their Section property.
  for (const auto& bytes : form_->SaveSettingsToFile()) {
    PropertyBag bag;
    ASSERT_EQ(bag.SetContents(bytes), S_OK);
    std::string section;
    (void)bag.ReadProperty("Section").ToString(&section);
    if (section == "WindowLEDs") record = bytes;
  }
  ASSERT_FALSE(record.empty());
  prompter_.answers = {Answer::kNo};
  window_.action("mnuFileClose")->trigger();
  EXPECT_EQ(Leds(), nullptr);
  prompter_.files = {home_ + "/again.tvs"};
  window_.action("mnuFileNew")->trigger();
  PropertyBag bag;
  ASSERT_EQ(bag.SetContents(record), S_OK);
  DocumentView* view = form_->CreateOrActivateForm(kLedView);
  ASSERT_NE(view, nullptr);
  view->LoadProperties(bag);
  ASSERT_NE(Leds(), nullptr);
  // Three LEDs with Strain in second place show that the order made by the drops survives in the
  // record.
  EXPECT_EQ(Leds()->control().model().LedCount(), 3);
  EXPECT_EQ(Leds()->control().model().Led(2).name, "Strain");
}

}  // namespace
}  // namespace mv
