/*
 * Drives the device tree window through real Qt widgets, with a fake document and a fake host
 * behind it. Input goes in as mouse events, label changes, menu commands or direct calls; results
 * are read from the tree items, from the view's decoded selection and from what the fakes
 * recorded. Nodes are addressed by their key strings, which each tree item carries in its UserRole
 * data. The tests cover display, selection, popup and rename, then deletion of the selected
 * device, then storing and restoring the window's place.
 */
#include "app/views/tree_settings/qt/frm_overview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "app/shell/menu_members.h"
#include "tests/app/views/tree_settings/device_tree_fakes.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class FrmOverviewTest : public ::testing::Test {
 protected:
  FrmOverviewTest() : manager(ViewManager::Hooks{}) {
    area.resize(420, 640);
    auto document = std::make_unique<testing::FakeTreeDocument>();
    // The window takes ownership of both fakes in the constructor call below, so these raw
    // pointers are kept first and stay usable only as long as the window keeps the fakes.
    fake = document.get();
    auto fake_host = std::make_unique<testing::FakeTreeHost>();
    host = fake_host.get();
    window = new FrmOverview(&manager, &area, std::move(document), std::move(fake_host));
    manager.Add(&window->view());
  }

  // Walks the whole tree, collapsed branches included, and returns nullptr when no node has the
  // key; the deletion test relies on that to show that a node is gone.
  QTreeWidgetItem* Item(const std::string& key) const {
    for (QTreeWidgetItemIterator it(window->tree()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) return *it;
    return nullptr;
  }

  // Members are initialised in order of declaration, and Qt needs its application object before
  // any widget is built, so this must stay above the QMdiArea.
  bool application = (TestApplication(), true);
  ViewManager manager;
  QMdiArea area;
  testing::FakeTreeDocument* fake = nullptr;
  testing::FakeTreeHost* host = nullptr;
  FrmOverview* window = nullptr;
};

TEST_F(FrmOverviewTest, ShowsTheDemoDocumentAndSavesAScreenshot) {
  area.show();
  window->Show();
  window->SetWindowState(kTreeWindowMaximized);
  EXPECT_EQ(window->Title(), "Device View");
  QTreeWidget* tree = window->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Tessavo 7400");
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(root->childCount(), 7);  // six devices and the virtual-channel group
  EXPECT_EQ(Item("C0033000")->text(0), "M1");
  EXPECT_EQ(Item("C0033000")->parent(), Item("S3003"));
  for (const char* key : {"D0", "S3003", "S2651", "D282"}) window->SelectKey(key);
  window->SelectKey("C0001011");
  EXPECT_EQ(window->SelectedKey(), "C0001011");
  EXPECT_TRUE(Item("S0002")->isExpanded());

  // A rebuild keeps the selected node.
  window->view().RefreshContents();
  EXPECT_EQ(window->SelectedKey(), "C0001011");

  // A right press on a node decodes it and selects it for the popup's commands.
  tree->scrollToItem(Item("D260"));
  const QPoint at = tree->visualItemRect(Item("D260")).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so the selection can be checked at once.
  QApplication::sendEvent(tree->viewport(), &press);
  EXPECT_EQ(window->view().selection().kind, kDeviceKindBusNetwork);
  EXPECT_EQ(window->SelectedKey(), "D260");
  QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &release);
  EXPECT_EQ(host->popups, std::vector<std::string>{"mnuNodrexDevice/mnuNodrexDeviceProperties"});

  // A label edit renames through the document and shows the stored name.
  window->SelectKey("C0001000");
  // Changing the item's text plays the part of the finished label edit. The fake is asked for
  // "Load" on channel 1000, yet the item ends up with "Load_1", so the label has to be read back
  // from the document and not left as typed.
  ASSERT_TRUE(window->view().BeforeLabelEdit());
  Item("C0001000")->setText(0, "Load");
  EXPECT_EQ(Item("C0001000")->text(0), "Load_1");
  EXPECT_EQ(fake->calls.back(), "ChannelName Load 1000");

  window->SelectKey("S3003");
  // Lets pending layout and paint events run before the picture is taken; it is written to the
  // current directory.
  QApplication::processEvents();
  EXPECT_TRUE(area.grab().save(QDir::current().filePath("device_tree_view.png")));
}

TEST_F(FrmOverviewTest, DeletingTheSelectedDeviceTakesItsMenuAway) {
  area.show();
  window->Show();
  QTreeWidget* tree = window->tree();
  tree->scrollToItem(Item("D260"));
  const QPoint at = tree->visualItemRect(Item("D260")).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &press);
  ASSERT_EQ(window->SelectedKey(), "D260");
  // Establishes that the menu was visible, so that the check for false after the deletion proves a
  // change.
  EXPECT_TRUE(host->visible["mnuNodrexDevice"]);
  EXPECT_EQ(host->captions["mnuNodrexDevice"], "Tenrix Network");

  ASSERT_TRUE(window->view().HandleMenuCommand(menu_member::kNodrexDeviceDelete));
  EXPECT_EQ(fake->calls.back(), "KillDevice 2 0 -1");
  EXPECT_EQ(host->refreshes, 1);
  // What the removal leaves.
  std::erase_if(fake->snapshot.devices,
                [](const ViewDevice& d) { return d.kind == kDeviceKindBusNetwork; });
  window->view().RefreshContents();     // the main window's refresh pass
  EXPECT_EQ(Item("D260"), nullptr);
  EXPECT_EQ(window->view().selection().kind, kDeviceKindNone);
  EXPECT_FALSE(host->visible["mnuNodrexDevice"]);
  EXPECT_FALSE(host->visible["mnuChannels"]);
}

TEST_F(FrmOverviewTest, RecordKeepsThePlaceOfTheWindow) {
  window->Show();
  window->Move({300, 450, 4500, 6000});
  PropertyBag bag;
  window->view().StoreProperties(bag);
  // Moves the window away from the stored place, so the values checked below can only come from
  // the bag.
  window->Move({0, 0, 3000, 3000});
  window->view().LoadProperties(bag);
  const TreeWindowPlace place = window->Place();
  EXPECT_EQ(place.left, 300);
  EXPECT_EQ(place.top, 450);
  EXPECT_EQ(place.width, 4500);
  EXPECT_EQ(place.height, 6000);
}

}  // namespace
}  // namespace mv
