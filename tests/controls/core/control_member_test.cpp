/*
 * Binds a small Counter struct to a constant table of rows and calls it as an Automation client
 * would. Call looks up the row for a dispatch id, and InvokeMember matches the arguments against
 * the row's binding before its handler touches the Counter. The tests cover lookup by id and by
 * name, out arguments, and the rule that a refused call changes nothing.
 */
#include "controls/core/control_member.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// A small control on rows: a property, a read-only and a write-only one, and
// a method with an optional argument and an out argument.
struct Counter {
  int16_t step = 1;
  int32_t total = 0;
  int32_t limit = 0;
};

using Member = ControlMember<Counter>;

constexpr Member kRows[] = {
    {"Step", 1, kProperty,
     [](Counter& c, ControlArgs& a) {
       // One handler serves both directions: a call without arguments reads, a call with one
       // writes.
       if (a.IsGet()) return InvokeOk(Variant(c.step));
       // Converts into a local first, so that a failed conversion leaves step as it was.
       int16_t step = 0;
       if (!a.Int16(0, &step)) return a.Failure();
       c.step = step;
       return InvokeOk();
     }},
    {"Total", 2, kReadOnly, [](Counter& c, ControlArgs&) { return InvokeOk(Variant(c.total)); }},
    {"Limit", 3, kWriteOnly,
     [](Counter& c, ControlArgs& a) {
       return a.Int32(0, &c.limit) ? InvokeOk() : a.Failure();
     }},
    // Add(times[, out before]): adds the step `times` times (once when left out).
    {"Add", 4, Args(0, 2),
     [](Counter& c, ControlArgs& a) {
       int32_t times = 1;
       // The size is tested first because a call without arguments is valid and keeps the default
       // of one.
       if (a.size() > 0 && !a.Int32(0, &times)) return a.Failure();
       // Has to come before the addition, as the caller expects the old total. The call without
       // arguments passes here too and still succeeds.
       a.Put(1, Variant(c.total));
       c.total += times * c.step;
       return InvokeOk(Variant(c.total));
     }},
};

// Takes the list by reference so that the caller can read out arguments afterwards.
InvokeResult Call(Counter& c, DispId dispid, ArgumentList& args) {
  const Member* row = FindMember<Counter>(kRows, dispid);
  if (row == nullptr) return UnknownMember("Counter", dispid);
  return InvokeMember(*row, c, args);
}
// For calls whose arguments nobody looks at again; inside, args is an lvalue and so selects the
// overload above.
InvokeResult Call(Counter& c, DispId dispid, ArgumentList&& args = {}) {
  return Call(c, dispid, args);
}

TEST(ControlMemberTest, RowsAnswerByDispatchIdAndByName) {
  Counter c;
  EXPECT_EQ(S_OK, Call(c, 1, {{Variant(int32_t{5}), false}}).hr);
  EXPECT_EQ(Variant(int16_t{5}), Call(c, 1).value);
  ArgumentList add = {{Variant(int32_t{2}), false}, {Variant(), true}};
  // With a step of 5, two times adds 10 and hands back the old total of 0. The next call has no
  // arguments, adds 5 once and returns 15.
  ASSERT_EQ(S_OK, Call(c, 4, add).hr);
  EXPECT_EQ(Variant(int32_t{0}), add[1].value);  // the total before
  EXPECT_EQ(Variant(int32_t{15}), Call(c, 4).value);
  EXPECT_EQ(Variant(int32_t{15}), Call(c, 2).value);
  EXPECT_EQ(S_OK, Call(c, 3, {{Variant(int32_t{9}), false}}).hr);
  EXPECT_EQ(9, c.limit);

  DispId id = 0;
  EXPECT_EQ(S_OK, MemberIdOfName<Counter>(kRows, "Add", &id));
  EXPECT_EQ(4, id);
  // Names are matched with their case, so "add" is not "Add".
  EXPECT_EQ(DISP_E_UNKNOWNNAME, MemberIdOfName<Counter>(kRows, "add", &id));
  EXPECT_EQ(nullptr, FindMember<Counter>(kRows, 5));
}

TEST(ControlMemberTest, CallsThatDoNotFitTheBindingLeaveTheControlAlone) {
  struct Case {
    DispId dispid;
    ArgumentList args;
    HRESULT hr;
  };
  // Covers too many arguments, text that is no number, a write to the read-only row, a read of the
  // write-only row, and 1e12, which does not fit 32 bits.
  Case cases[] = {
      {1, {{Variant(int16_t{2}), false}, {Variant(int16_t{3}), false}}, DISP_E_BADPARAMCOUNT},
      {1, {{Variant("two"), false}}, DISP_E_TYPEMISMATCH},
      {2, {{Variant(int32_t{1}), false}}, DISP_E_BADPARAMCOUNT},
      {3, {}, DISP_E_MEMBERNOTFOUND},
      {3, {{Variant(int32_t{1}), false}, {Variant(int32_t{1}), false}}, DISP_E_BADPARAMCOUNT},
      {4, {{Variant(int32_t{1}), false}, {Variant(), true}, {Variant(), true}},
       DISP_E_BADPARAMCOUNT},
      {4, {{Variant(1e12), false}}, DISP_E_OVERFLOW},
  };
  for (Case& k : cases) {
    // A fresh Counter for each case, so the checks below can compare with the initial values.
    Counter c;
    const InvokeResult r = Call(c, k.dispid, k.args);
    EXPECT_EQ(k.hr, r.hr) << k.dispid << " " << r.error_text;
    EXPECT_FALSE(r.error_text.empty()) << k.dispid;
    EXPECT_EQ(1, c.step);
    EXPECT_EQ(0, c.total);
    EXPECT_EQ(0, c.limit);
  }
}

}  // namespace
}  // namespace mv
