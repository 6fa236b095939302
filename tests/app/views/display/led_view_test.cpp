/*
 * Tests the bar graph view between a fake channel server, the control that draws the bars and the
 * host. Adding a channel reads its description from the server, registers it there and gives the
 * control a bar; removing it undoes both. Tests edit the server's shared state, then fire a change
 * event or deliver values, and read the result from the control, whose bars are numbered from 1.
 * Several views can be built over the same server state, which is how loading and refused
 * connections are tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/views/display/led_view.h"
#include "tests/app/views/display/display_view_fakes.h"
#include "tests/controls/display/fake_display_server.h"

namespace mv {
namespace {

// `document_ids` is what a view shows when its record has no channel count. Errors are recorded
// without regard to embedding, so suppressing them is up to the view.
struct LedHost : FakeDisplayHost {
  std::vector<int32_t> document_ids;
  std::vector<std::string> errors;
  std::vector<int32_t> AllChannelIds() const override { return document_ids; }
  void ShowError(const std::string& text) override { errors.push_back(text); }
};

// Starts at -99, which no test expects, so a conversion that writes nothing shows up as a wrong
// value.
int32_t ReadInt(const PropertyBag& bag, const std::string& key) {
  int32_t value = -99;
  (void)bag.ReadProperty(key).ToInt32(&value);
  return value;
}

// `bag` without `key`.
PropertyBag Without(const PropertyBag& bag, const std::string& key) {
  PropertyBag copy;
  for (const std::string& name : bag.Names()) {
    if (name != key) (void)copy.WriteProperty(name, bag.ReadProperty(name));
  }
  return copy;
}

DisplayChannelInfo Channel(const std::string& name, double low, double high) {
  return {name, "", "kN", 3, low, high};
}

class LedViewTest : public ::testing::Test {
 protected:
  // The top byte of an identifier decides the grouping of the bars. "Flat" has equal limits and
  // cannot be shown; it is also in the document's list, so loading from that list has to drop it.
  LedViewTest() {
    server->channels[0x05000001] = Channel("A", 0, 10);
    server->channels[0x05000002] = Channel("B", -5, 5);
    server->channels[0x06000001] = Channel("C", 0, 100);
    server->channels[0x07000001] = Channel("Flat", 0, 0);
    // A channel of a computer with ComputerID 16 or more: negative as signed.
    server->channels[static_cast<int32_t>(0x91000001u)] = Channel("Far", 0, 1);
    host.document_ids = {0x06000001, 0x05000001, 0x07000001};
  }

  std::vector<int32_t> Shown() const {
    std::vector<int32_t> ids;
    for (int k = 1; k <= control.LedCount(); ++k) ids.push_back(control.Led(k).channel_id);
    return ids;
  }

  std::shared_ptr<FakeServerState> server = std::make_shared<FakeServerState>();
  LedHost host;
  GlowrowModel control;
  FakeDisplayWindow window;
  // Built before the constructor body fills the server, so construction connects the sink but
  // finds no channels yet. As the last member it is destroyed before the control, window and host
  // it uses.
  std::unique_ptr<LedView> view =
      std::make_unique<LedView>(&control, &window, &host, FakeServerFactory(server));
};

TEST_F(LedViewTest, LoadingRegistersItsSinkAndPlacesTheWindow) {
  EXPECT_EQ(server->mask, 73);
  EXPECT_EQ(server->min_interval_ms, 100);
  EXPECT_EQ(window.title, "Bargraph View");
  EXPECT_EQ(window.place, (TwipsRect{80, 6390, 3000, 2000}));
  EXPECT_TRUE(host.errors.empty());

  // 6390 + 2000 = 8390, so a window placed at 6390 would end exactly at the bottom edge. The view
  // keeps its old left and top here, unlike at the larger inner size above.
  host.inner = {9000, 8390};
  GlowrowModel small_control;
  FakeDisplayWindow small;
  LedView low(&small_control, &small, &host, FakeServerFactory(server));
  EXPECT_EQ(small.place, (TwipsRect{100, 200, 3000, 2000})) << "only resized";
}

TEST_F(LedViewTest, AnUnreachableServerIsReportedUnlessEmbedded) {
  // The fixture's own view is already connected, so the refusal affects just the two views built
  // below.
  server->refuse = true;
  GlowrowModel other;
  LedView refused(&other, &window, &host, FakeServerFactory(server));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Error on DataShare (LED): refused");
  host.embedded = true;
  LedView quiet(&other, &window, &host, FakeServerFactory(server));
  EXPECT_EQ(host.errors.size(), 1u);
}

// The second argument names the channel to insert before, and -1 appends.
TEST_F(LedViewTest, ChannelsAreDescribedRegisteredAndGrouped) {
  view->AddLedChannel(0x05000001, -1);
  view->AddLedChannel(0x06000001, -1);
  view->AddLedChannel(0x05000002, 0x06000001);
  view->AddLedChannel(0x07000001, -1);  // limits 0 and 0
  view->AddLedChannel(0x12345678, -1);  // unknown
  // A channel already shown is taken out before it is put back. 0x7777 is not shown, so 0x05000001
  // finds no place: it disappears from the bars and is unregistered too, leaving two channels.
  view->AddLedChannel(0x05000001, 0x7777);  // before a channel not shown
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x05000002, 0x06000001}));
  EXPECT_EQ(server->registered, (std::set<int32_t>{0x05000002, 0x06000001}));
  EXPECT_EQ(control.Led(1).name, "B");
  EXPECT_EQ(control.Led(1).minimum, -5);
  EXPECT_EQ(control.Led(1).maximum, 5);
  EXPECT_EQ(control.Led(1).units, "kN");
  EXPECT_EQ(control.Led(1).exponent, 3);

  // Top bytes 5, 5, 6: groups start at the first and the third.
  view->AddLedChannel(0x05000001, 0x06000001);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x05000002, 0x05000001, 0x06000001}));
  EXPECT_TRUE(control.Led(1).group_start);
  EXPECT_FALSE(control.Led(2).group_start);
  EXPECT_TRUE(control.Led(3).group_start);
  // The vector counts from 0 and `number` from 1, so the third bar is at index 2.
  EXPECT_EQ(view->bars()[2].number, 3);
}

TEST_F(LedViewTest, AFirstChannelWithTopByte255StartsNoGroup) {
  server->channels[static_cast<int32_t>(0xFF000001u)] = Channel("Top", 0, 1);
  view->AddLedChannel(static_cast<int32_t>(0xFF000001u), -1);
  ASSERT_EQ(control.LedCount(), 1);
  // In the other tests the first bar starts a group, with top bytes 5 and 0x91; 255 is the
  // exception.
  EXPECT_FALSE(control.Led(1).group_start);
}

TEST_F(LedViewTest, MovingAShownChannelKeepsItsDescription) {
  view->AddLedChannel(0x05000001, -1);
  view->AddLedChannel(0x06000001, -1);
  server->channels[0x05000001].name = "Renamed";
  // Adding a shown channel again only moves it to the end. The bar keeps the description it has,
  // so the new name at the server is not seen yet.
  view->AddLedChannel(0x05000001, -1);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x06000001, 0x05000001}));
  EXPECT_EQ(control.Led(2).name, "A");
  // A change event reads the description again.
  server->events->OnChannelChanged(0x05000001);
  EXPECT_EQ(control.Led(2).name, "Renamed");
}

TEST_F(LedViewTest, AChannelThatLosesItsLimitsGoesAtItsNextChange) {
  view->AddLedChannel(0x05000001, -1);
  view->AddLedChannel(0x06000001, -1);
  // Equal limits count as none even when they are not zero.
  server->channels[0x05000001] = Channel("A", 3, 3);
  server->events->OnChannelChanged(0x06000001);
  EXPECT_EQ(control.LedCount(), 2) << "only the changed channel is read";
  // The description is read again, the limits prove unusable, and the channel loses both its bar
  // and its registration.
  server->events->OnChannelChanged(0x05000001);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x06000001}));
  EXPECT_EQ(server->registered, (std::set<int32_t>{0x06000001}));
  server->events->OnChannelChanged(0x05000002);  // not shown: ignored
  EXPECT_EQ(control.LedCount(), 1);
}

TEST_F(LedViewTest, EachRunOfABatchGivesItsLastValue) {
  view->AddLedChannel(0x05000001, -1);
  view->AddLedChannel(0x05000002, -1);
  const int32_t a = 0x05000001;
  const int32_t b = 0x05000002;
  // The runs are a, a, a then b then a, with last values 3, 4 and 5. The later run of the same
  // channel overrides the earlier one, so bar 1 ends at 5 and bar 2 at 4.
  server->Deliver({a, a, a, b, a}, {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
  EXPECT_EQ(control.Led(1).value, 5);
  EXPECT_EQ(control.Led(2).value, 4);
  // The run of three ends at 3. 0x12 has no bar, so its value is dropped without disturbing the
  // others.
  server->Deliver({a, a, a, 0x12}, {1, 2, 3, 9}, {0, 0, 0, 0}, {0, 0, 0, 0});
  EXPECT_EQ(control.Led(1).value, 3);
  server->Deliver({}, {}, {}, {});
  EXPECT_EQ(control.Led(1).value, 3);
}

TEST_F(LedViewTest, ChannelsOfComputersAbove15CanBeRemoved) {
  // As a signed number this identifier is negative, so a negative value must not be taken to mean
  // that no channel was found.
  const auto far = static_cast<int32_t>(0x91000001u);
  view->AddLedChannel(far, -1);
  view->AddLedChannel(0x05000001, -1);
  ASSERT_EQ(control.LedCount(), 2);
  EXPECT_TRUE(control.Led(1).group_start);
  // The control speaks in bar numbers. The view turns bar 1 into its channel identifier before
  // calling the host or removing it.
  control.RequestConfigure(1);
  EXPECT_EQ(host.configured, (std::vector<int32_t>{far}));
  control.RequestRemove(1);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x05000001}));
  EXPECT_EQ(server->registered.count(far), 0u);
  // Neither identifier is shown, so the bars and the host's list of configured channels stay as
  // they are.
  view->RemoveLedChannel(0);
  view->ConfigureLedChannel(0x06000001);  // not shown
  EXPECT_EQ(control.LedCount(), 1);
  EXPECT_EQ(host.configured.size(), 1u);
}

TEST_F(LedViewTest, TheControlAsksToAddBeforeAnLed) {
  view->AddLedChannel(0x05000001, -1);
  // The 1 is a bar number, which the view translates to 0x05000001 as the channel to insert
  // before.
  control.RequestAdd(0x06000001, 1);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{0x06000001, 0x05000001}));
}

// ChCount: missing -> every channel of the document, 0 -> none, n -> the
// stored identifiers, a missing one skipped.
TEST_F(LedViewTest, TheRecordRoundTrips) {
  view->AddLedChannel(0x06000001, -1);
  view->AddLedChannel(0x05000002, -1);
  control.SetVertical(true);
  window.state = kWindowNormal;
  window.place = {10, 20, 4000, 2500};
  PropertyBag bag;
  view->StoreProperties(bag);
  EXPECT_EQ(bag.ReadProperty("Section").String().Text(), std::string("WindowLEDs"));
  EXPECT_TRUE(bag.ReadProperty("WindowState").IsEmpty());
  EXPECT_EQ(ReadInt(bag, "ChCount"), 2);
  // The identifier keys are numbered from 1 in the order of the bars.
  EXPECT_EQ(ReadInt(bag, "ChID_2"), 0x05000002);

  struct Case {
    const char* what;
    std::function<PropertyBag(const PropertyBag&)> edit;
    std::vector<int32_t> shown;
  };
  // Without ChCount the document's three channels are tried and the flat one is dropped, leaving
  // two. A count of 1 << 30 must end at the two stored identifiers and not loop through missing
  // keys.
  const Case cases[] = {
      {"as stored", [](const PropertyBag& b) { return b; }, {0x06000001, 0x05000002}},
      {"no ChCount", [](const PropertyBag& b) { return Without(b, "ChCount"); },
       {0x06000001, 0x05000001}},
      {"ChCount 0",
       [](const PropertyBag& b) {
         PropertyBag c = b;
         (void)c.WriteProperty("ChCount", Variant(int32_t{0}));
         return c;
       },
       {}},
      {"ChID_1 missing", [](const PropertyBag& b) { return Without(b, "ChID_1"); },
       {0x05000002}},
      {"ChCount too large",
       [](const PropertyBag& b) {
         PropertyBag c = b;
         (void)c.WriteProperty("ChCount", Variant(int32_t{1 << 30}));
         return c;
       },
       {0x06000001, 0x05000002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyBag stored;
    // Each case edits its own bag, filled through Contents and SetContents, so no edit reaches the
    // next case.
    ASSERT_EQ(stored.SetContents(bag.Contents()), S_OK);
    const PropertyBag copy = c.edit(stored);
    GlowrowModel loaded_control;
    FakeDisplayWindow loaded_window;
    LedView loaded(&loaded_control, &loaded_window, &host, FakeServerFactory(server));
    // Taken after construction, so the difference covers LoadProperties alone. The limit of 3 is
    // the length of the document's list, the longest one tried.
    const int requests = server->information_requests;
    loaded.LoadProperties(copy);
    // Each stored or document channel is asked about once at most; a count
    // beyond the stored identifiers adds no request.
    EXPECT_LE(server->information_requests - requests, 3);
    std::vector<int32_t> ids;
    // The identifiers come from the view's own bars, while the orientation below is read from the
    // control.
    for (const LedBar& bar : loaded.bars()) ids.push_back(bar.id);
    EXPECT_EQ(ids, c.shown);
    EXPECT_EQ(loaded_window.place, (TwipsRect{10, 20, 4000, 2500}));
    EXPECT_TRUE(loaded_control.Vertical());
  }

  // With no channels "ChCount" is still written.
  GlowrowModel empty_control;
  LedView empty(&empty_control, &window, &host, FakeServerFactory(server));
  PropertyBag none;
  empty.StoreProperties(none);
  EXPECT_EQ(ReadInt(none, "ChCount"), 0);
}

}  // namespace
}  // namespace mv
