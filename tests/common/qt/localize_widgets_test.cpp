/*
 * Checks the same localisation rules on real Qt widgets. Ids sit in a "tag" property or in the
 * text, tool tip or tab data of a widget, and the localisation calls replace them with the table's
 * texts, here mostly the German ones at offset 2000. Further tests cover access keys on labels,
 * the handing down of the window's font and the icon of an edition. Every test calls
 * TestApplication first, because Qt allows no widget before the application object exists.
 */
#include "common/qt/localize_widgets.h"
#include "tests/testing/test_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mv {
namespace {

constexpr StringTable::Entry kEntries[] = {
    {1000, "Main"},       {1001, "&Open"},   {1002, "Channel"},     {1003, "Settings"},
    {1004, "&Save..."},   {1005, "Options"}, {1006, "Apply"},       {1007, "Tip text"},
    {3000, "Haupt"},      {3001, "Ö&ffnen"}, {3002, "Kanal"},       {3003, "Einstellungen"},
    {3004, "&Speichern..."}, {3005, "Optionen"}, {3006, "Übernehmen"}, {3007, "Tipptext"},
};
constexpr StringTable kTable("Test", kEntries);

TEST(LocalizeWidgetsTest, ReplacesIdsOfEveryKindOfWidget) {
  TestApplication();
  QMainWindow window;
  window.setProperty("tag", "1000");
  // The title repeats the tag's id, so a title left alone would show up as "1000".
  window.setWindowTitle("1000");
  QMenu* file = window.menuBar()->addMenu("1001 &File");
  // A menu action has no tag; its id is the number at the start of its text.
  QAction* open = file->addAction("1001 &Open");
  QToolBar* toolbar = window.addToolBar("tools");
  QAction* save = toolbar->addAction("save");
  save->setToolTip("1004");

  auto* central = new QWidget(&window);
  auto* layout = new QVBoxLayout(central);
  auto* label = new QLabel("1002", central);
  label->setProperty("tag", "1002");
  auto* group = new QGroupBox("1005", central);
  group->setProperty("tag", "1005");
  auto* button = new QPushButton("1006", group);
  button->setProperty("tag", "1006");
  button->setToolTip("1007");
  auto* unknown = new QLabel("as authored", central);
  // A label's tag must be a number as a whole, so "12abc" is no id and the text stays.
  unknown->setProperty("tag", "12abc");
  auto* tabs = new QTabWidget(central);
  tabs->addTab(new QWidget, "1003");
  // A tab has no widget property of its own to hold a tag, so the id goes into the tab's data.
  // This must follow addTab, since index 0 does not exist before.
  tabs->tabBar()->setTabData(0, "1003");
  auto* tree = new QTreeWidget(central);
  // Header columns carry their ids as their texts.
  tree->setHeaderLabels({"1002", "1005"});
  // The list type is spelled out because pointers to different widget classes have no common type
  // to deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{label, group, unknown, tabs, tree}) layout->addWidget(w);
  window.setCentralWidget(central);

  LocalizeForm(&window, kTable, 2000);

  EXPECT_EQ(window.windowTitle(), "Haupt");
  EXPECT_EQ(open->text(), QString::fromUtf8("Ö&ffnen"));
  EXPECT_EQ(save->toolTip(), "Speichern");  // without "&" and a final "..."
  EXPECT_EQ(label->text(), "Kanal");
  EXPECT_EQ(group->title(), "Optionen");
  EXPECT_EQ(button->text(), QString::fromUtf8("Übernehmen"));
  EXPECT_EQ(button->toolTip(), "Tipptext");
  EXPECT_EQ(unknown->text(), "as authored");
  EXPECT_EQ(tabs->tabText(0), "Einstellungen");
  EXPECT_EQ(tree->headerItem()->text(0), "Kanal");
  EXPECT_EQ(tree->headerItem()->text(1), "Optionen");
}

// An access key on a label works through its buddy; a label without one
// shows no "&" marks ("&&" reads as one "&").
TEST(LocalizeWidgetsTest, LabelsKeepAccessKeysOnlyWithABuddy) {
  TestApplication();
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* with_buddy = new QLabel("1001", &page);
  with_buddy->setProperty("tag", "1001");
  // The buddy must be set before the page is localised, since it decides whether "&" stays in the
  // text.
  with_buddy->setBuddy(new QPushButton(&page));
  auto* alone = new QLabel("1004", &page);
  alone->setProperty("tag", "1004");
  layout->addWidget(with_buddy);
  layout->addWidget(alone);
  LocalizePage(&page, kTable, 2000);
  EXPECT_EQ(with_buddy->text(), QString::fromUtf8("Ö&ffnen"));
  // Only the "&" goes; the dots stay, unlike in a toolbar's tool tip.
  EXPECT_EQ(alone->text(), "Speichern...");
}

// After localisation every control shows the window's font, also controls
// authored with one of their own, nested ones included; font ids 20 and 21
// in the table change the window's font first, a size alone too.
TEST(LocalizeWidgetsTest, EveryControlShowsTheWindowFont) {
  TestApplication();
  constexpr StringTable::Entry kNoFont[] = {{1002, "Channel"}};
  // Id 20 repeats the family the window already has, so only the size changes, from 11 to 14.
  constexpr StringTable::Entry kSizeOnly[] = {{20, "Sans Serif"}, {21, "14"}, {1002, "Channel"}};
  constexpr StringTable::Entry kNameAndSize[] = {{20, "Serif"}, {21, "9"}, {1002, "Channel"}};
  struct Case {
    const char* name;
    StringTable table;
    QString family;
    double size;
  };
  const Case cases[] = {
      {"no font ids", StringTable("Test", kNoFont), "Sans Serif", 11},
      {"size only", StringTable("Test", kSizeOnly), "Sans Serif", 14},
      {"name and size", StringTable("Test", kNameAndSize), "Serif", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    // Set explicitly, so that the expected family and size do not depend on the system's default
    // font.
    window.setFont(QFont("Sans Serif", 11));
    auto* layout = new QVBoxLayout(&window);
    auto* big = new QLabel("1002", &window);
    big->setProperty("tag", "1002");
    // A font set on a control itself is not replaced when its parent's font changes, so changing
    // the window's font alone would leave this label bold and at 20 points.
    big->setFont(QFont("Monospace", 20, QFont::Bold));
    auto* group = new QGroupBox("group", &window);
    group->setFont(QFont("Monospace", 7));
    auto* nested = new QPushButton("nested", group);
    // The button sits inside a group that also has a font of its own, so the font must reach every
    // level. The weight -1 leaves the default, and true makes it italic.
    nested->setFont(QFont("Monospace", 16, -1, true));
    // Has no font of its own and simply inherits, which must go on working after the change.
    auto* plain = new QPushButton("plain", &window);
    // The names serve only the failure message below, where they tell which control is wrong.
    big->setObjectName("big");
    group->setObjectName("group");
    nested->setObjectName("nested");
    plain->setObjectName("plain");
    layout->addWidget(big);
    layout->addWidget(group);
    layout->addWidget(plain);

    LocalizeForm(&window, c.table, 0);

    EXPECT_EQ(window.font().family(), c.family);
    EXPECT_EQ(window.font().pointSizeF(), c.size);
    EXPECT_EQ(big->text(), "Channel");
    for (QWidget* control : std::initializer_list<QWidget*>{big, group, nested, plain}) {
      // The text form covers weight and style besides family and size, so a leftover bold or
      // italic also fails.
      EXPECT_EQ(control->font().toString(), window.font().toString())
          << control->objectName().toStdString();
    }
  }
}

TEST(LocalizeWidgetsTest, EditionIcons) {
  TestApplication();
  QWidget window;
  SetFormIcon(&window, "BBB");
  EXPECT_FALSE(window.windowIcon().isNull());
  // A second widget is needed, because the first already has an icon and could not show that an
  // unknown code sets none.
  QWidget other;
  SetFormIcon(&other, "unknown");
  EXPECT_TRUE(other.windowIcon().isNull());
}

}  // namespace
}  // namespace mv
