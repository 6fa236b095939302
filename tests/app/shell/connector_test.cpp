/*
 * Drives the automation entry point with argument lists as an outside program would send them and
 * checks the error codes that come back. ConnectorObject checks the member id and the arguments
 * first, then hands the work to a runner function, and the Connector behind it acts on the window.
 * The tests supply the runner themselves, so they can count its runs or let it refuse.
 */
#include "app/shell/connector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/connector_methods.h"

namespace mv {
namespace {

// Records the paths it is asked to load and succeeds for "@@@" alone; the other window calls do
// nothing.
class FakeWindow : public AutomationWindow {
 public:
  void SetAutoCloseAllowed(bool) override {}
  bool LoadFile(const std::string& path, bool) override {
    loads.push_back(path);
    return path == "@@@";
  }
  void CloseDocument() override {}
  bool Unload() override { return true; }
  std::vector<std::string> loads;
};

TEST(ConnectorObjectTest, ChecksItsArgumentsAndRunsOnTheUserInterfaceThread) {
  FakeWindow window;
  Connector connector(&window, nullptr, nullptr, nullptr);
  int ran = 0;
  // Runs the work at once on the calling thread; the counter shows whether a call got as far as
  // the runner.
  ConnectorObject object(&connector, [&](const std::function<void()>& work) {
    ++ran;
    work();
    return true;
  });
  ArgumentList args{{Variant(int32_t{1}), false}, {Variant("@@@"), false}};
  InvokeResult result = object.Invoke(kDispPerformFunction, args);
  EXPECT_EQ(S_OK, result.hr);
  EXPECT_EQ(0, result.value.I4());
  EXPECT_EQ(1, ran);
  EXPECT_EQ(std::vector<std::string>{"@@@"}, window.loads);

  ArgumentList short_args{{Variant(int32_t{7}), false}};
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, object.Invoke(kDispPerformFunction, short_args).hr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, object.Invoke(1, args).hr);
  ArgumentList bad{{Variant("seven"), false}, {Variant("x"), false}};
  EXPECT_EQ(DISP_E_TYPEMISMATCH, object.Invoke(kDispPerformFunction, bad).hr);
  // Still 1 from the good call: a missing argument, an unknown member and a wrong type are all
  // turned away before the runner is used.
  EXPECT_EQ(1, ran);

  // A program that takes no more calls answers with the error of a
  // released window.
  ConnectorObject closing(&connector, [](const std::function<void()>&) { return false; });
  EXPECT_EQ(kErrObjectNotSet, closing.Invoke(kDispPerformFunction, args).hr);
}

TEST(ConnectorObjectTest, AfterTheUserClosedTheWindowCallsFailOrDoNothing) {
  FakeWindow window;
  Connector connector(&window, nullptr, nullptr, nullptr);
  connector.WindowClosed();
  ConnectorObject object(&connector, [](const std::function<void()>& work) {
    work();
    return true;
  });
  // These codes need the window and report the error with a text; 4, 5 and 6 below succeed without
  // doing anything.
  for (int32_t code : {1, 2, 3, 7}) {
    ArgumentList args{{Variant(code), false}, {Variant("@@@"), false}};
    const InvokeResult result = object.Invoke(kDispPerformFunction, args);
    EXPECT_EQ(kErrObjectNotSet, result.hr) << code;
    EXPECT_FALSE(result.error_text.empty());
  }
  for (int32_t code : {4, 5, 6}) {
    ArgumentList args{{Variant(code), false}, {Variant("x"), false}};
    EXPECT_EQ(S_OK, object.Invoke(kDispPerformFunction, args).hr) << code;
  }
  EXPECT_TRUE(window.loads.empty());
}

}  // namespace
}  // namespace mv
