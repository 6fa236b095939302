#ifndef MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FIXTURE_H_
#define MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "app/views/display/channel_table_view.h"
#include "app/views/display/memory_channel_grid.h"
#include "platform/clock.h"
#include "table_fakes.h"
#include "tests/app/document/document_fixture.h"

namespace mv::testing {

// A document with simulated devices, and a channel table over an in-memory
// grid with its fake window, main window and server.
class TableFixture : public DocumentFixture {
 protected:
  // Opens the table (load and first fill); `with_server` false: the server
  // cannot be reached.
  ChannelTableView& Open(bool with_server = true) {
    ChannelTableServices services;
    services.document = document.get();
    services.grid = &grid;
    services.host = &window;
    services.clock = &clock;
    services.locale = locale;
    if (with_server) {
      services.make_server = [this](std::string*) {
        auto made = std::make_unique<FakeTableServer>();
        made->logged = logged;
        table_server = made.get();
        return std::unique_ptr<ChannelTableServer>(std::move(made));
      };
    } else {
      services.make_server = [](std::string* error) {
        *error = "-2147221164 the server cannot be started";
        return nullptr;
      };
    }
    view = std::make_unique<ChannelTableView>(std::move(services));
    return *view;
  }

  // A logger with a 4-channel card in slot 1 and a 2-channel card in slot 2.
  std::shared_ptr<TableLogger> AddTableLogger(const std::string& name, int16_t address = 1) {
    auto logger = std::make_shared<TableLogger>(name, -1, 0, address);
    document->SetAsDevs(logger->ConnectString(), logger);
    logger->PutCard(1, kCardTX4B);
    logger->PutCard(2, kCardTX2B);
    return logger;
  }

  int32_t RowOf(int32_t id) { return view->FindRow(id); }
  std::string Cell(int32_t id, int32_t column) { return grid.CellText(RowOf(id), column); }
  // The texts of columns 1..13 of a channel's row.
  std::vector<std::string> Cells(int32_t id) {
    std::vector<std::string> out;
    for (int32_t c = 1; c <= kChannelTableColumns; ++c) out.push_back(Cell(id, c));
    return out;
  }
  // Selects the cells of `ids` in `column` and makes the first the current one.
  void Select(const std::vector<int32_t>& ids, int32_t column) {
    grid.ClearSelection();
    for (int32_t id : ids) grid.SetCellSelected(RowOf(id), column, true);
    grid.SetCurrentCell(RowOf(ids.front()), column);
  }

  MemoryChannelGrid grid;
  FakeTableHost window;
  ManualClock clock;
  LocaleInfo locale;
  std::set<int32_t> logged;
  FakeTableServer* table_server = nullptr;
  std::unique_ptr<ChannelTableView> view;

  void TearDown() override {
    view.reset();
    DocumentFixture::TearDown();
  }
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_DISPLAY_TABLE_FIXTURE_H_
