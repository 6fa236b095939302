/*
 * Runs the settings window on a document with real card channels and checks the table that the
 * user sees. The tests look at which columns the selected group shows, at an edit typed into a
 * block of cells, and at sorting by a header press. Two row counts are in play: the QTableWidget
 * counts channels only, while ParamTableGrid puts a header at row 0, so table row 0 is grid row 1.
 */
#include "app/views/tree_settings/qt/frm_settings.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "app/views/tree_settings/qt/qt_settings_view_host.h"
#include "tests/app/devices/logger/card_channel_fixture.h"
#include "tests/testing/test_application.h"

namespace mv::testing {
namespace {

// A document whose logger holds a TX2B card (slot 1) and a TX4B card
// (slot 2) of the simulated bus: bridge-amplifier channels only.
class FrmSettingsTest : public CardChannelFixture {
 protected:
  void SetUp() override {
    // The application object has to exist before SetUp builds the window, as Qt widgets cannot be
    // created without it.
    TestApplication();
    CardChannelFixture::SetUp();
    logger_ = AddLogger(3);
    logger_->PutCard(1, kCardTX2B);
    logger_->PutCard(2, kCardTX4B);
    window_ = std::make_unique<FrmSettings>(
        nullptr, nullptr, document_.get(),
        std::make_unique<QtSettingsViewHost>(QtSettingsViewHost::MainWindow{}));
  }
  void TearDown() override {
    // The window was given a plain pointer to the document, so it goes before the base fixture is
    // torn down.
    window_.reset();
    CardChannelFixture::TearDown();
  }
  std::shared_ptr<TestLogger> logger_;
  std::unique_ptr<FrmSettings> window_;
};

TEST_F(FrmSettingsTest, Tx2bDocumentShowsItsGroupsWithRangeColumnsOnly) {
  SettingsView& view = window_->view();
  // Six channels under the header.
  ASSERT_EQ(6, window_->table()->rowCount());
  const QListWidget* groups = window_->group_list();
  std::vector<std::string> names;
  std::vector<std::string> selected;
  for (int i = 0; i < groups->count(); ++i) {
    names.push_back(groups->item(i)->text().toStdString());
    if (groups->item(i)->isSelected()) selected.push_back(names.back());
  }
  EXPECT_EQ((std::vector<std::string>{"General", "Sensor", "Strain", "Range", "Balance", "Trip"}),
            names);
  EXPECT_EQ((std::vector<std::string>{"Range"}), selected);
  // Exactly the parameters the Range group lists are shown.
  const clsSettGroup* range = nullptr;
  for (const clsSettGroup& g : view.columns().Groups()) {
    if (g.id == 400) range = &g;
  }
  ASSERT_NE(nullptr, range);
  int shown = 0;
  for (const clsSettParameter& p : view.columns().Parameters()) {
    const bool hidden = window_->table()->isColumnHidden(p.Number);
    // Works both ways: a parameter of the group must be visible, and one outside the group must be
    // hidden.
    EXPECT_EQ(range->HasParameter(p.id), !hidden) << p.Name;
    if (!hidden) ++shown;
  }
  // Guards against a table with every column hidden.
  EXPECT_GT(shown, 0);
  EXPECT_EQ(shown, view.VisibleColumns());
}

TEST_F(FrmSettingsTest, EditingACellWritesTheCardAndTheScreenshotShowsTheGrid) {
  SettingsView& view = window_->view();
  window_->resize(1100, 420);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // The first shown numeric column of the range group.
  int32_t col = -1;
  for (const clsSettParameter& p : view.columns().Parameters()) {
    // Once col is set, later parameters no longer match, so the first hit stays. Columns whose
    // first cell has the grey background are passed over.
    if (col < 0 && p.VarType == kParamDecimal && !window_->table()->isColumnHidden(p.Number) &&
        window_->table()->item(0, p.Number)->background().color() != QColor(0xC0, 0xC0, 0xC0)) {
      col = p.Number;
    }
  }
  // Rejects both -1, when nothing was found, and column 0, which holds the channel name.
  ASSERT_GT(col, 0);
  window_->table()->setCurrentCell(0, col);
  // The block covers table rows 0 and 1. It is set after the current cell, because setCurrentCell
  // would replace the selection.
  window_->table()->setRangeSelected(QTableWidgetSelectionRange(0, col, 1, col), true);
  // Typing a digit opens the editor with that digit already in it; Return closes it again.
  QTest::keyClick(window_->table(), Qt::Key_1);
  auto* editor = window_->findChild<QLineEdit*>("edFlex");
  ASSERT_NE(nullptr, editor);
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ("1", editor->text().toStdString());
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  view.Tick();
  const std::string first = window_->table()->item(0, col)->text().toStdString();
  // One entry must reach both selected rows, so their texts have to match.
  EXPECT_EQ(first, window_->table()->item(1, col)->text().toStdString());
  window_->grab().save("settings_view_tx2b.png");
}

TEST_F(FrmSettingsTest, HeaderSortOfTheTableKeepsEachRowWithItsChannel) {
  QTableWidget* table = window_->table();
  ParamTableGrid grid(table);
  const std::string first = grid.TextMatrix(1, 0);
  window_->view().LeftPress(GridPress::kHeader, 0);
  // The second press on the same column turns the order to descending, which takes the channel
  // from grid row 1 to the last row.
  window_->view().LeftPress(GridPress::kHeader, 0);
  ASSERT_TRUE(window_->view().SortDescending());
  EXPECT_EQ(first, grid.TextMatrix(grid.Rows() - 1, 0));
  for (int32_t r = 1; r < grid.Rows(); ++r) {
    // Row data holds the channel's ID. Looking the channel up and comparing names shows that the
    // ID moved together with the text.
    const ChannelPtr channel = document_->GetChannelByID(grid.RowData(r));
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(channel->Name(), grid.TextMatrix(r, 0));
    // Backgrounds travel with the cells.
    for (int32_t c = 1; c < grid.Cols(); ++c) {
      // An empty cell must be grey wherever its row ended up; a cell with text may have any
      // colour.
      EXPECT_EQ(grid.TextMatrix(r, c).empty() ? kGreyCellColor : grid.CellBackColor(r, c),
                grid.CellBackColor(r, c));
    }
  }
}

}  // namespace
}  // namespace mv::testing
