/*
 * Checks that a known code gives its fixed text, an unknown one falls back to its hex form, and
 * severity separates failure from success.
 */
#include <gtest/gtest.h>

#include "platform/hresult.h"

namespace mv {
namespace {

TEST(HResultTest, TextAndHex) {
  EXPECT_EQ(HResultText(E_INVALIDARG), "The parameter is incorrect.");
  EXPECT_EQ(HResultHex(E_INVALIDARG), "0x80070057");
  EXPECT_EQ(HResultText(static_cast<HRESULT>(0x80001234u)), "Unknown error 0x80001234.");
  EXPECT_TRUE(FAILED(RPC_E_SERVERFAULT));
  // S_FALSE is not zero yet counts as success, so comparing with S_OK is no substitute for the
  // macro.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

}  // namespace
}  // namespace mv
