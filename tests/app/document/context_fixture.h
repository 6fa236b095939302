#ifndef MV_TESTS_APP_DOCUMENT_CONTEXT_FIXTURE_H_
#define MV_TESTS_APP_DOCUMENT_CONTEXT_FIXTURE_H_

#include <gtest/gtest.h>

#include "app/document/document_context.h"
#include "common/channel_id.h"

namespace mv::testing {

// Every test starts from fresh program-wide values: English, the program's
// source on computer 1 in slot 1 (150994944), not embedded.
class ContextFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kSource = static_cast<int32_t>(MakeSourceId(1, 1));
  void SetUp() override {
    ResetDocumentContext();
    Program().source_id = kSource;
  }
  void TearDown() override { ResetDocumentContext(); }
};

}  // namespace mv::testing

#endif  // MV_TESTS_APP_DOCUMENT_CONTEXT_FIXTURE_H_
