#include "app/shell/connector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>

#include "app/shell/main_form.h"
#include "interfaces/connector_methods.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/unique_temp.h"

namespace mv {
namespace {

class FakeTarget : public ConnectorTarget {
 public:
  MainForm* main_form() override { return closed ? nullptr : form; }
  int32_t GetChannelByName(const std::string& name) override {
    return name == "Strain" ? 0x09000041 : -1;
  }
  void StartManualLog(const std::string& name, bool loadstep) override {
    calls.push_back("start " + name + (loadstep ? " loadstep" : ""));
  }
  void StopManualLog() override { calls.push_back("stop"); }
  bool CloseMainWindow() override {
    auto_close_seen = form->auto_close_allowed();
    if (refuse_close) return false;
    closed = true;
    return true;
  }

  MainForm* form = nullptr;
  bool closed = false;
  bool refuse_close = false;
  bool auto_close_seen = false;
  std::vector<std::string> calls;
};

class ConnectorTest : public ::testing::Test {
 protected:
  ConnectorTest() : home_(UniqueTempPath("cn")), settings_(home_) {
    std::filesystem::create_directories(home_);
    state_.start.embedded = true;
    form_ = std::make_unique<MainForm>(MainFormServices{
        &state_, &document_, &silent_, &settings_, &hub_, &surface_,
        [this](const std::string& type) {
          views_.emplace_back(type, &form_->views(), &journal_);
          return ViewCreation{&views_.back(), false};
        },
        [] {}});
    form_->Load();
    target_.form = form_.get();
  }
  ~ConnectorTest() override {
    form_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  int32_t Perform(int32_t code, const std::string& parameter) {
    const ConnectorResult result = PerformFunction(target_, code, parameter);
    EXPECT_EQ(S_OK, result.hr) << code;
    return result.value;
  }

  std::string home_;
  UserSettings settings_;
  StartState state_;
  FakeDocument document_;
  SilentPrompter silent_;
  FakeHub hub_;
  FakeSurface surface_;
  std::list<FakeView> views_;
  std::vector<std::string> journal_;
  std::unique_ptr<MainForm> form_;
  FakeTarget target_;
};

TEST_F(ConnectorTest, CodesReachTheWindowTheDocumentAndManualLogging) {
  EXPECT_EQ(1, Perform(tvfcLoadConfig, ""));
  EXPECT_EQ(0, Perform(tvfcLoadConfig, "/data/bridge.tvs"));
  EXPECT_EQ(std::vector<std::string>{"/data/bridge.tvs"}, document_.loads);
  EXPECT_TRUE(form_->document_open());
  EXPECT_FALSE(form_->auto_close_allowed());

  EXPECT_EQ(0x09000041, Perform(tvfcGetChannelByName, "Strain"));
  EXPECT_EQ(-1, Perform(tvfcGetChannelByName, "strain"));
  EXPECT_EQ(0, Perform(tvfcStartManualLog, "Run"));
  EXPECT_EQ(0, Perform(tvfcStartManualLoadstep, "Step"));
  EXPECT_EQ(0, Perform(tvfcStopManualLog, "ignored"));
  EXPECT_EQ((std::vector<std::string>{"start Run", "start Step loadstep", "stop"}), target_.calls);

  // A changed document closes without the save question while the client
  // closes it.
  document_.changed = true;
  EXPECT_EQ(0, Perform(tvfcCloseConfig, ""));
  EXPECT_FALSE(form_->document_open());
  EXPECT_FALSE(form_->auto_close_allowed());

  for (int32_t code : {0, 8, -1, 0x7fffffff}) EXPECT_EQ(0, Perform(code, "x")) << code;
}

TEST_F(ConnectorTest, AfterTheWindowClosedCallsFailOrDoNothing) {
  EXPECT_EQ(0, Perform(tvfcCloseApplication, ""));
  EXPECT_TRUE(target_.auto_close_seen);
  for (int32_t code : {tvfcLoadConfig, tvfcCloseConfig, tvfcCloseApplication,
                       tvfcGetChannelByName}) {
    EXPECT_EQ(kErrObjectNotSet, PerformFunction(target_, code, "@@@").hr) << code;
  }
  for (int32_t code : {tvfcStartManualLog, tvfcStartManualLoadstep, tvfcStopManualLog}) {
    EXPECT_EQ(0, Perform(code, "x"));
  }
  EXPECT_TRUE(target_.calls.empty());
}

TEST_F(ConnectorTest, RefusedCloseKeepsTheWindowAskingItsQuestions) {
  target_.refuse_close = true;
  EXPECT_EQ(0, Perform(tvfcCloseApplication, ""));
  EXPECT_TRUE(target_.auto_close_seen);
  EXPECT_FALSE(form_->auto_close_allowed());
  EXPECT_EQ(-1, Perform(tvfcGetChannelByName, "x"));
}

TEST(ConnectorObjectTest, ChecksItsArgumentsAndRunsOnTheUserInterfaceThread) {
  FakeTarget target;
  target.closed = true;
  int ran = 0;
  ConnectorObject object(&target, [&](const std::function<void()>& work) {
    ++ran;
    work();
    return true;
  });
  ArgumentList args{{Variant(int32_t{6}), false}, {Variant("x"), false}};
  InvokeResult result = object.Invoke(kDispPerformFunction, args);
  EXPECT_EQ(S_OK, result.hr);
  EXPECT_EQ(0, result.value.I4());
  EXPECT_EQ(1, ran);

  ArgumentList short_args{{Variant(int32_t{7}), false}};
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, object.Invoke(kDispPerformFunction, short_args).hr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, object.Invoke(1, args).hr);
  ArgumentList bad{{Variant("seven"), false}, {Variant("x"), false}};
  EXPECT_EQ(DISP_E_TYPEMISMATCH, object.Invoke(kDispPerformFunction, bad).hr);
  EXPECT_EQ(1, ran);

  // A program that takes no more calls answers with the error of a
  // released window.
  ConnectorObject closing(&target, [](const std::function<void()>&) { return false; });
  EXPECT_EQ(kErrObjectNotSet, closing.Invoke(kDispPerformFunction, args).hr);
}

}  // namespace
}  // namespace mv
