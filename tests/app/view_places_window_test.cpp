// Every view keeps a damaged place out: what its record asks is brought into
// the main window's area, and a place no window can take leaves the window
// where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/main_window/mdi_view.h"
#include "app/program/program_views.h"
#include "app/view_adapters/channel_table_window.h"
#include "app/view_adapters/device_tree_adapter.h"
#include "app/views/display/display_mdi_window.h"
#include "app/views/tree_settings/qt/frm_overview.h"
#include "app/views/tree_settings/qt/frm_settings.h"
#include "tests/app/document_window_fixture.h"
#include "tests/controls/display/fake_display_server.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A view record of `section` with the four place keys.
PropertyBag PlaceRecord(const char* section, Variant left, Variant top, Variant width,
                        Variant height) {
  PropertyBag bag;
  (void)bag.WriteProperty("Section", Variant(section));
  (void)bag.WriteProperty("Left", left);
  (void)bag.WriteProperty("Top", top);
  (void)bag.WriteProperty("Width", width);
  (void)bag.WriteProperty("Height", height);
  return bag;
}

// The resident memory of this process.
long ResidentBytes() {
  // The second number in statm is the resident size in pages, counted here at 4096 bytes each. The
  // result is 0 if the file cannot be opened or two numbers cannot be read.
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * 4096;
}

// Opens a document window with six kinds of view, the display ones on a shared fake server, and
// loads single view records into it.
class ViewPlacesWindowTest : public DocumentWindowTest {
 protected:
  ViewPlacesWindowTest() : DocumentWindowTest("vp") {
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
    // Sized before the document opens, so that the area the places are checked against is settled
    // first.
    window_.resize(1000, 700);
    Open();
    QApplication::processEvents();
  }

  // Starts at the origin because child windows have their geometry in the viewport's own
  // coordinates.
  QRect Area() const { return QRect(QPoint(0, 0), window_.mdi_area()->viewport()->size()); }

  // The child window of the view last loaded from a record of `type`.
  QMdiSubWindow* Load(const char* type, ViewOpening how, const PropertyBag& record) {
    EXPECT_EQ(S_OK, host_->LoadViewRecord(type, how, record)) << type;
    QApplication::processEvents();
    QMdiSubWindow* last = nullptr;
    // In creation order the last match is the newest window of the type. For a kind that is
    // activated again, it is the window already there.
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList(QMdiArea::CreationOrder)) {
      QWidget* w = sub->widget();
      // Not each kind of view is itself the widget in the child window, so the helpers for the
      // other kinds are tried in turn until one finds its view.
      DocumentView* view = dynamic_cast<MdiView*>(w);
      if (view == nullptr) view = DisplayViewOf(w);
      if (view == nullptr) view = SettingsViewOf(w);
      if (view == nullptr) view = DeviceTreeViewOf(w);
      if (view != nullptr && view->TypeName() == type) last = sub;
    }
    return last;
  }

  ScopedSuiteHome suite_home_;
  std::shared_ptr<FakeServerState> server_ = std::make_shared<FakeServerState>();
};

// A view type, the section its record carries and the way it is opened. The kinds with kCreateNew
// get another window with each load, while the others reuse the one they have.
struct Kind {
  const char* type;
  const char* section;
  ViewOpening how;
};
constexpr Kind kKinds[] = {
    {kDeviceTreeView, "WindowDeviceView", ViewOpening::kCreateOrActivate},
    {kChannelTableView, "WindowChannelView", ViewOpening::kCreateOrActivate},
    {kParameterGridView, "WindowSettings", ViewOpening::kCreateOrActivate},
    {kLedView, "WindowLEDs", ViewOpening::kCreateOrActivate},
    {kGraphicsView, "WindowGfxView", ViewOpening::kCreateNew},
    {kNumericView, "WindowNumView", ViewOpening::kCreateNew},
};

TEST_F(ViewPlacesWindowTest, APlaceNoWindowCanTakeLeavesEveryViewWhereItWas) {
  struct Damage {
    const char* what;
    double left, top, width, height;
  };
  // Each row spoils one or two values and leaves the others usable. The numbers are cast to float
  // when the record is built; 3.0e38 is still below the float limit of about 3.4e38, so it arrives
  // finite and not as infinity.
  const Damage damages[] = {
      {"Left NaN", kNaN, 0, 3000, 2000},    {"Top -1e30", 0, -1e30, 3000, 2000},
      {"Width 1e30", 0, 0, 1e30, 2000},     {"Height -5", 0, 0, 3000, -5},
      {"Height 3.0e38", 80, 80, 3000, 3.0e38}, {"Left +inf", kInf, 0, 3000, 2000},
      {"Width -inf", 0, 0, -kInf, 2000},
  };
  const QRect area = Area();
  ASSERT_FALSE(area.isEmpty());
  for (const Kind& kind : kKinds) {
    // Where a good record puts the window first.
    QMdiSubWindow* sub = Load(kind.type, kind.how,
                              PlaceRecord(kind.section, Variant(600.0f), Variant(450.0f),
                                          Variant(4500.0f), Variant(3000.0f)));
    ASSERT_NE(sub, nullptr) << kind.type;
    const QRect before = sub->geometry();
    // A pixel is 15 twips here: 600, 450, 4500 and 3000 twips become 40, 30, 300 and 200 pixels.
    EXPECT_EQ(before, QRect(40, 30, 300, 200)) << kind.type;
    for (const Damage& d : damages) {
      const PropertyBag record = PlaceRecord(kind.section, Variant(float(d.left)),
                                             Variant(float(d.top)), Variant(float(d.width)),
                                             Variant(float(d.height)));
      QMdiSubWindow* loaded = Load(kind.type, kind.how, record);
      const QRect after = loaded->geometry();
      // Only a reused window has an earlier place to keep. A newly created one has none, so for it
      // the test asks only that it lies within the area.
      if (kind.how == ViewOpening::kCreateOrActivate) {
        EXPECT_EQ(loaded, sub) << kind.type;
        EXPECT_EQ(after, before) << kind.type << ", " << d.what;
      }
      EXPECT_TRUE(area.contains(after)) << kind.type << ", " << d.what << ": " << after.x()
                                        << "," << after.y() << " " << after.width() << "x"
                                        << after.height();
    }
  }
}

TEST_F(ViewPlacesWindowTest, EveryViewOpensWithinTheMainWindowsArea) {
  const QRect area = Area();
  // Places a window can take, but outside the area or larger than it; the
  // graph's first record as files of earlier versions wrote it (Longs).
  const std::vector<PropertyBag> records = {
      PlaceRecord("", Variant(1.0e8f), Variant(-3000.0f), Variant(900000.0f), Variant(2000.0f)),
      PlaceRecord("", Variant(int32_t{-90000}), Variant(int32_t{2000000000}),
                  Variant(int32_t{60000}), Variant(int32_t{2147483647})),
  };
  // Both records go to each kind. In pixels the first asks for a width of 900000 / 15 = 60000 and
  // the second for a left edge of -90000 / 15 = -6000, far outside a main window 1000 pixels wide.
  for (const Kind& kind : kKinds) {
    for (const PropertyBag& record : records) {
      QMdiSubWindow* sub = Load(kind.type, kind.how, record);
      const QRect place = sub->geometry();
      // The window must lie wholly inside the area, so both its position and its size have to be
      // brought in.
      EXPECT_TRUE(area.contains(place))
          << kind.type << ": " << place.x() << "," << place.y() << " " << place.width() << "x"
          << place.height();
    }
  }
}

TEST_F(ViewPlacesWindowTest, AGraphStoredThreeE38TwipsHighStaysSmallInMemory) {
  // Measured before the load, so the difference covers creating, showing and painting the graph.
  const long before = ResidentBytes();
  QMdiSubWindow* sub =
      Load(kGraphicsView, ViewOpening::kCreateNew,
           PlaceRecord("WindowGfxView", Variant(0.0f), Variant(0.0f), Variant(3000.0f),
                       Variant(3.0e38f)));
  // The window is shown and then grabbed so that painting really happens; a drawing buffer sized
  // from the stored height would only be needed then.
  sub->show();
  // Painted once, as a user would see it.
  (void)window_.grab();
  QApplication::processEvents();
  EXPECT_LE(sub->height(), Area().height());
  // 100 shifted left by 20 is 100 MiB, the most the process may grow. The stored height would be
  // about 2e37 pixels.
  EXPECT_LT(ResidentBytes() - before, 100L << 20);
}

}  // namespace
}  // namespace mv
