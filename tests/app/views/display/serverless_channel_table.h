#ifndef MV_TESTS_APP_VIEWS_DISPLAY_SERVERLESS_CHANNEL_TABLE_H_
#define MV_TESTS_APP_VIEWS_DISPLAY_SERVERLESS_CHANNEL_TABLE_H_

#include "app/views/display/channel_table_view.h"
#include "app/views/display/memory_channel_grid.h"
#include "platform/clock.h"
#include "tests/app/views/display/table_fakes.h"

namespace mv::testing {

// The channel table over `document`'s devices in an in-memory grid and a
// fake window, without a server: what it shows of each family's channels.
class ServerlessChannelTable {
 public:
  ServerlessChannelTable(clsSettings* document, const Clock* clock)
      : view(Services(document, clock)) {}

  MemoryChannelGrid grid;
  FakeTableHost window;
  ChannelTableView view;

 private:
  ChannelTableServices Services(clsSettings* document, const Clock* clock) {
    ChannelTableServices services;
    services.document = document;
    services.grid = &grid;
    services.host = &window;
    services.clock = clock;
    return services;
  }
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_VIEWS_DISPLAY_SERVERLESS_CHANNEL_TABLE_H_
