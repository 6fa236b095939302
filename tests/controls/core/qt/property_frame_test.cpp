/*
 * Opens a property frame on one or more Box controls and edits them through a page of fields. The
 * page has to be registered under its id before a frame is built, because the frame finds its
 * pages through the ids the controls report. Edits stay in the page until they are applied; then
 * they go to the controls through Invoke, where a control may still refuse them.
 */
#include "common/language.h"
#include "controls/core/qt/property_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <map>

#include "controls/core/control_args.h"
#include "controls/core/qt/fields_page.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// A control with two properties, 1 (16-bit, 0..10) and 2 (text), that counts
// its writes.
class Box final : public ControlObject {
 public:
  std::string ControlName() const override { return "Box"; }
  // The second id is never registered here, so the frame must cope with a page it cannot make.
  std::vector<std::string> PropertyPageIds() const override { return {"test.box", "test.none"}; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    ControlArgs a(args);
    if (dispid != 1 && dispid != 2) return UnknownMember(ControlName(), dispid);
    if (a.IsGet()) return InvokeOk(values[dispid]);
    if (dispid == 1) {
      int16_t v = 0;
      // Short-circuit order matters: the range is checked once the conversion has filled v, and a
      // failure of either leaves the stored value alone.
      if (!a.Int16(0, &v) || !a.Check(0, v >= 0 && v <= 10, "outside 0..10")) return a.Failure();
      values[1] = Variant(v);
    } else {
      std::string t;
      if (!a.Text(0, &t)) return a.Failure();
      values[2] = Variant(t);
    }
    // Reached after a successful write; reads and refused writes return earlier.
    ++writes;
    return InvokeOk();
  }
  std::map<DispId, Variant> values = {{1, Variant(int16_t{3})}, {2, Variant("a")}};
  int writes = 0;
};

class PropertyFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt needs an application object before a widget is created, so this comes first.
    TestApplication();
    // The number field allows 0 to 20 while Box accepts 0 to 10. The gap lets a test enter a value
    // that the page takes and the control refuses.
    RegisterPropertyPage("test.box", [](QWidget* parent) {
      return new FieldsPage("Box",
                            {IntegerField("Number", 1, 0, 20), TextField("Text", 2)},
                            parent);
    });
  }
};

TEST_F(PropertyFrameTest, EditsSeveralControlsAndWritesOnlyWhatChanged) {
  auto first = std::make_shared<Box>();
  auto second = std::make_shared<Box>();
  // Gives the two boxes different texts, so writing the untouched text field to both would be
  // noticed.
  second->values[2] = Variant("b");
  PropertyFrame frame(nullptr, "Box, Box", {first, second}, kLanguageEnglish);
  ASSERT_EQ(1, frame.PageCount());  // the unknown page id is skipped
  // The cast relies on the factory registered above, which returns a FieldsPage.
  auto* page = static_cast<FieldsPage*>(frame.Page(0));
  auto* number = static_cast<QSpinBox*>(page->Editor(0));
  EXPECT_EQ(3, number->value());
  EXPECT_FALSE(page->IsDirty());
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());

  number->setValue(7);
  EXPECT_TRUE(frame.ApplyButton()->isEnabled());
  frame.ApplyButton()->click();
  EXPECT_EQ(Variant(int16_t{7}), first->values[1]);
  EXPECT_EQ(Variant(int16_t{7}), second->values[1]);
  EXPECT_EQ(Variant("b"), second->values[2]);  // untouched field stays the control's own
  // One write for a page with two fields shows that the unchanged text was not sent at all.
  EXPECT_EQ(1, second->writes);
  EXPECT_FALSE(frame.ApplyButton()->isEnabled());
  frame.grab().save("property_frame.png");
}

TEST_F(PropertyFrameTest, RefusedWriteKeepsThePageDirty) {
  auto box = std::make_shared<Box>();
  PropertyFrame frame(nullptr, "Box", {box}, kLanguageEnglish);
  auto* number = static_cast<QSpinBox*>(static_cast<FieldsPage*>(frame.Page(0))->Editor(0));
  // Fits the field's limit of 20, so the refusal has to come from the control itself.
  number->setValue(15);  // the control holds at most 10
  std::string error;
  EXPECT_FALSE(frame.ApplyPages(&error));
  // Looks for the control's own wording, which shows that its message reaches the caller of
  // ApplyPages.
  EXPECT_NE(std::string::npos, error.find("0..10")) << error;
  // The page stays dirty because its edit was not stored, and the box still holds its initial 3.
  EXPECT_TRUE(frame.Page(0)->IsDirty());
  EXPECT_EQ(Variant(int16_t{3}), box->values[1]);
}

}  // namespace
}  // namespace mv
