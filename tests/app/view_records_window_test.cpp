// Every kind of view comes back from the record it stored in a configuration
// file: its view writes its kind's section and the loader finds the kind by it.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

#include "app/program/program_views.h"
#include "app/shell/view_kinds.h"
#include "app/view_adapters/channel_table_window.h"
#include "app/view_adapters/device_tree_adapter.h"
#include "tests/app/document_window_fixture.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

class ViewRecordsWindowTest : public DocumentWindowTest {
 protected:
  // The views of the program except the trips view and the control panel,
  // which need outside programs and stay placeholders.
  ViewRecordsWindowTest() : DocumentWindowTest("vrec") {
    views_.Register(kDeviceTreeView, DeviceTreeViewMaker());
    views_.Register(kChannelTableView, [](const ViewPlace& place) -> DocumentView* {
      return new ChannelTableWindow(place.manager, place.area, place.window, place.context);
    });
    views_.Register(kParameterGridView, MakeSettingsView);
    views_.Register(kLedView, LedViewMaker(FakeServerFactory(server_)));
    views_.Register(kGraphicsView, GraphicsViewMaker(FakeServerFactory(server_)));
    views_.Register(kNumericView, NumericViewMaker(FakeServerFactory(server_)));
    // The channel table finds no server in this home and says so.
    prompter_.answers.assign(8, Answer::kOk);
    Open();
    QApplication::processEvents();
  }

  std::vector<std::string> OpenTypes() const {
    std::vector<std::string> types;
    for (const DocumentView* view : form_->views().views()) types.push_back(view->TypeName());
    return types;
  }

  ScopedSuiteHome suite_home_;
  std::shared_ptr<FakeServerState> server_ = std::make_shared<FakeServerState>();
};

TEST_F(ViewRecordsWindowTest, EveryKindsViewComesBackFromItsRecord) {
  std::vector<std::string> stored;
  for (const ViewKind& kind : ViewKinds()) {
    // Two views of a kind that may have several, to see both come back.
    for (int n = SingleInstance(kind) ? 1 : 2; n > 0; --n) {
      ASSERT_NE(nullptr, form_->CreateNewForm(std::string(kind.type_name))) << kind.type_name;
      stored.emplace_back(kind.type_name);
    }
  }
  ASSERT_EQ(stored, OpenTypes());
  const std::vector<std::vector<uint8_t>> records = form_->SaveSettingsToFile();
  ASSERT_EQ(stored.size(), records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    PropertyBag bag;
    ASSERT_EQ(S_OK, bag.SetContents(records[k]));
    EXPECT_EQ(RecordSectionOf(stored[k]), bag.ReadProperty("Section").String().Text())
        << stored[k];
  }

  const std::string path = home_ + "/every_view.tvs";
  ASSERT_TRUE(document_.StoreConfigurationToFile(path));
  form_->views().SilentCloseAll();
  QApplication::processEvents();
  ASSERT_TRUE(OpenTypes().empty());
  ASSERT_TRUE(document_.LoadConfigurationFromFile(path, false));
  QApplication::processEvents();
  EXPECT_EQ(stored, OpenTypes());
  form_->views().SilentCloseAll();
}

}  // namespace
}  // namespace mv
