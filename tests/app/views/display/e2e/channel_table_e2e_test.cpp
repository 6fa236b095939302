// The channel table with its own sink at a real valdock in a suite home of
// its own: a source publishes values and the table's window shows them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>

#include <chrono>

#include "app/views/display/channel_table_widget.h"
#include "app/views/display/remote_channel_table_server.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/clock.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/app/views/display/table_fixture.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/test_application.h"
#include "tests/testing/wait.h"

namespace mv::testing {
namespace {

using std::chrono::seconds;

// The test holds both ends: `source_` publishes, and the widget with its view displays. A value
// gets from one to the other through the server.
class ChannelTableE2e : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    TestApplication();
    ASSERT_TRUE(suite_home_.ok());
    // Registration comes before CreateObject, which finds the server by its program identifier. A
    // failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &source_, &error)) << error;
    ArgumentList args{{Variant("Bench|BNCH"), false}};
    const InvokeResult registered = source_->Invoke(kDispRegisterSource, args);
    ASSERT_EQ(S_OK, registered.hr);
    // The reply is the number on which the test builds its channel identifiers.
    source_id_ = registered.value.I4();
  }
  void TearDown() override {
    // The view goes first because it holds the widget's grid and a text measuring function that
    // uses the widget. The null check below covers a SetUp that failed before the source was
    // created.
    view.reset();
    widget_.reset();
    if (source_ != nullptr) source_->Release();
    source_.reset();
    TableFixture::TearDown();
  }

  void AddServerChannel(int32_t id) {
    ArgumentList args{{Variant(id), false}, {Variant("ch"), false}};
    ASSERT_EQ(S_OK, source_->Invoke(kDispAddChannel, args).hr);
  }
  // One value travels as four parallel arrays of one element: identifier, value, time and quality.
  // The time is a 64-bit clock reading carried as VT_CY.
  void Publish(int32_t id, double value, uint8_t quality) {
    const auto now = static_cast<int64_t>(SystemClock::Instance().Now());
    ArgumentList args{{Variant(int32_t{1}), false},
                      {Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{id})), true},
                      {Variant(SafeArray::FromVector(VT_R8, std::vector<double>{value})), true},
                      {Variant(SafeArray::FromVector(VT_CY, std::vector<int64_t>{now})), true},
                      {Variant(SafeArray::FromVector(VT_UI1, std::vector<uint8_t>{quality})),
                       true}};
    ASSERT_EQ(S_OK, source_->Invoke(kDispAddValues, args).hr);
  }

  // Declared before the remote object and the widget, so it is destroyed after them.
  ScopedSuiteHome suite_home_{"ct"};
  std::shared_ptr<RemoteObject> source_;
  int32_t source_id_ = 0;
  std::unique_ptr<ChannelTableWidget> widget_;
};

TEST_F(ChannelTableE2e, ValuesPublishedAtTheServerReachTheTablesRow) {
  const int32_t id = source_id_ + 1;
  // The channel has to exist at the server before the table is built, because the table asks for
  // its Log state at once. The bus below describes the same identifier to the document, which
  // gives the table its row.
  AddServerChannel(id);
  auto bus = std::make_shared<TableBusNetwork>();
  bus->list.name = "Net_1";
  bus->list.channels = {Channel(id, 0, 2, 5, "Pressure")};
  bus->details[id] = ChannelDetails{"Voltage", "tank", 100, true};
  document->SetNodrexs(0, bus);

  widget_ = std::make_unique<ChannelTableWidget>(".");
  widget_->resize(1100, 200);
  ChannelTableServices services;
  services.document = document.get();
  // These are plain pointers and a captured `this`, so the widget, document and window must
  // outlive the view.
  services.grid = &widget_->grid();
  services.host = &window;
  services.clock = &SystemClock::Instance();
  services.text_width = [this](const std::string& text) { return widget_->TextWidth(text); };
  ChannelTableWidget* target = widget_.get();
  services.make_server = [target](std::string* error) {
    return RemoteChannelTableServer::Create(
        [target](std::function<void()> task) {
          // Tasks from the server connection are queued to the widget's thread and run when its
          // events are processed. Qt drops those still pending when the widget is destroyed.
          QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
        },
        error);
  };
  view = std::make_unique<ChannelTableView>(std::move(services));
  widget_->SetLogic(view.get());
  widget_->show();
  // Without its own server the table could never receive a value, so the test stops here and
  // prints the window's first message.
  ASSERT_TRUE(view->has_server()) << (window.messages.empty() ? "" : window.messages[0]);
  ASSERT_EQ(RowOf(id), 1);
  // The server answered the Log column: not logged.
  EXPECT_EQ(widget_->grid().CellIcon(1, kColLog), 0);

  // Passed to each wait: without it the queued tasks would not run and the cell would never
  // change.
  const auto pump = [] { QApplication::processEvents(); };
  // Quality 192 leaves the text black. 12.5 is shown with its sign and five digits, as +12.500.
  Publish(id, 12.5, 192);
  ASSERT_TRUE(WaitUntil(
      [&] { return widget_->grid().CellText(1, kColValue) == "+12.500 -"; }, seconds(10), pump))
      << widget_->grid().CellText(1, kColValue);
  EXPECT_EQ(widget_->grid().CellTextColor(1, kColValue), kCellBlack);

  Publish(id, -3.25, 64);  // uncertain: red
  ASSERT_TRUE(WaitUntil(
      [&] { return widget_->grid().CellText(1, kColValue) == "-3.2500 -"; }, seconds(10), pump));
  EXPECT_EQ(widget_->grid().CellTextColor(1, kColValue), kCellRed);
  // The picture is taken only after Redraw has returned true, and is saved in the working
  // directory.
  ASSERT_TRUE(WaitUntil([&] { return widget_->grid().Redraw(); }, seconds(10), pump));
  EXPECT_TRUE(widget_->grab().toImage().save("channel_table_valdock.png"));
}

}  // namespace
}  // namespace mv::testing
