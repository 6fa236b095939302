/*
 * Registers a tiny control, Echo, under a ProgID and a class id, then creates it and calls it the
 * way late-bound clients do. Creation goes through the registry's factory function; after that the
 * tests talk to the object itself through Invoke, Advise and Unadvise. They pin down which error
 * code belongs to which mistake, and in what order event sinks are called.
 */
#include "controls/core/control_registry.h"

#include <gtest/gtest.h>

#include "controls/core/control_args.h"

namespace mv {
namespace {

class Echo final : public ControlObject {
 public:
  std::string ControlName() const override { return "Echo"; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    if (dispid != 1) return UnknownMember(ControlName(), dispid);
    ControlArgs a(args);
    int16_t v = 0;
    // Expect and Int16 share one failure path: whichever fails first decides what Failure returns.
    if (!a.Expect(1) || !a.Int16(0, &v)) return a.Failure();
    // The event carries the value as received and goes out before Invoke returns, so sinks have
    // seen it when the caller gets the value plus one.
    RaiseEvent(7, {{Variant(v), false}});
    return InvokeOk(Variant(int16_t(v + 1)));
  }
};

class ControlRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class id is registered in lower case, which the creation test relies on when it asks for
    // the upper-case form.
    ASSERT_EQ(S_OK, registry_.Register("Test.Echo.1", "{0a1b2c3d-0000-0000-0000-000000000001}",
                                       [](std::shared_ptr<ControlObject>* out, std::string*) {
                                         *out = std::make_shared<Echo>();
                                         return S_OK;
                                       }));
  }
  ControlRegistry registry_;
};

TEST_F(ControlRegistryTest, CreatesByProgIdAndByClassIdInAnySpelling) {
  for (const char* name : {"Test.Echo.1", "{0A1B2C3D-0000-0000-0000-000000000001}",
                           "{0a1b2c3d-0000-0000-0000-000000000001}"}) {
    std::shared_ptr<ControlObject> object;
    ASSERT_EQ(S_OK, registry_.Create(name, &object)) << name;
    ASSERT_NE(nullptr, object);
    ArgumentList args = {{Variant(int16_t{41}), false}};
    EXPECT_EQ(Variant(int16_t{42}), object->Invoke(1, args).value);
  }
}

TEST_F(ControlRegistryTest, UnknownNamesAndTheFailureHookReachTheCaller) {
  std::shared_ptr<ControlObject> object;
  std::string error;
  EXPECT_EQ(CO_E_CLASSSTRING, registry_.Create("Test.Nothing.1", &object, &error));
  EXPECT_FALSE(error.empty());
  // A name written as a class id gets a different code from an unknown ProgID, although neither is
  // registered.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, registry_.Create("{00000000-0000-0000-0000-000000000000}", &object));

  // The failure is set by class id but hits creation by ProgID, and it is cleared by ProgID again:
  // both names lead to the same entry.
  registry_.FailCreation("{0A1B2C3D-0000-0000-0000-000000000001}", E_OUTOFMEMORY);
  EXPECT_EQ(E_OUTOFMEMORY, registry_.Create("Test.Echo.1", &object, &error));
  EXPECT_EQ(nullptr, object);
  registry_.ClearCreationFailure("Test.Echo.1");
  EXPECT_EQ(S_OK, registry_.Create("Test.Echo.1", &object));

  EXPECT_EQ(E_INVALIDARG, registry_.Register("", "", nullptr));
  // After removal the ProgID is answered like one that was never registered.
  registry_.Unregister("Test.Echo.1");
  EXPECT_EQ(CO_E_CLASSSTRING, registry_.Create("Test.Echo.1", &object));
}

TEST_F(ControlRegistryTest, LateBoundCallsCheckMembersTypesAndCounts) {
  std::shared_ptr<ControlObject> object;
  ASSERT_EQ(S_OK, registry_.Create("Test.Echo.1", &object));
  struct Case {
    DispId dispid;
    ArgumentList args;
    HRESULT hr;
  };
  // 70000 is too large for 16 bits, a missing argument counts as none given although the list has
  // one entry, and the text "12" is accepted because it converts to a number.
  Case cases[] = {
      {2, {{Variant(int16_t{1}), false}}, DISP_E_MEMBERNOTFOUND},
      {1, {{Variant("seven"), false}}, DISP_E_TYPEMISMATCH},
      {1, {{Variant(int32_t{70000}), false}}, DISP_E_OVERFLOW},
      {1, {}, DISP_E_BADPARAMCOUNT},
      {1, {{Variant::Missing(), false}}, DISP_E_BADPARAMCOUNT},
      {1, {{Variant("12"), false}}, S_OK},
  };
  for (Case& c : cases) {
    const InvokeResult r = object->Invoke(c.dispid, c.args);
    EXPECT_EQ(c.hr, r.hr) << c.dispid << " " << r.error_text;
    if (FAILED(r.hr)) {
      EXPECT_FALSE(r.error_text.empty());
    }
  }
}

TEST_F(ControlRegistryTest, EventsReachEveryAdvisedSinkUntilUnadvised) {
  std::shared_ptr<ControlObject> object;
  ASSERT_EQ(S_OK, registry_.Create("Test.Echo.1", &object));
  std::vector<int> seen;
  // Captured by reference, since the cookie is not known until the other sink has been advised,
  // after the handler was made.
  uint32_t second = 0;
  // The first sink unadvises the second from inside its handler: the raise
  // in progress still reaches it, the next one does not.
  auto first = std::make_shared<FunctionEventSink>([&](DispId id, const ArgumentList& args) {
    // Packs event id and argument into one number: event 7 with value 5 becomes 705.
    seen.push_back(id * 100 + args[0].value.I2());
    (void)object->Unadvise(second);
    return S_OK;
  });
  auto other = std::make_shared<FunctionEventSink>([&](DispId, const ArgumentList&) {
    seen.push_back(-1);
    return S_OK;
  });
  uint32_t cookie = 0;
  // The order of these two calls is the order in which the sinks are expected to be called.
  ASSERT_EQ(S_OK, object->Advise(first, &cookie));
  ASSERT_EQ(S_OK, object->Advise(other, &second));
  ArgumentList args = {{Variant(int16_t{5}), false}};
  (void)object->Invoke(1, args);
  (void)object->Invoke(1, args);
  // The first raise gives 705 and -1, the second 705 alone. In the second round the handler's
  // Unadvise finds nothing, and its result is ignored.
  EXPECT_EQ((std::vector<int>{705, -1, 705}), seen);
  EXPECT_EQ(CONNECT_E_NOCONNECTION, object->Unadvise(second));
  EXPECT_EQ(E_POINTER, object->Advise(nullptr, &cookie));
}

}  // namespace
}  // namespace mv
