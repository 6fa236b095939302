#include "platform/after_reply.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace mv {
namespace {

// What the work below did, in order: the names of its subjects.
std::vector<std::string> g_done;

void Note(void* subject) { g_done.push_back(*static_cast<std::string*>(subject)); }
void NoteTwice(void* subject) {
  Note(subject);
  Note(subject);
}
// Puts off noting "late" from within work (for the nesting case).
void PutOffLate(void*) { AfterReply::Run(std::make_shared<std::string>("late"), &Note); }

std::shared_ptr<std::string> Subject(const char* name) { return std::make_shared<std::string>(name); }

TEST(AfterReplyTest, WorkOutsideAScopeRunsAtOnce) {
  g_done.clear();
  AfterReply::Run(Subject("a"), &Note);
  EXPECT_EQ(std::vector<std::string>{"a"}, g_done);
}

TEST(AfterReplyTest, WorkWaitsForItsScopeAndRunsInOrderOncePerWorkAndSubject) {
  g_done.clear();
  const auto a = Subject("a");
  const auto b = Subject("b");
  std::weak_ptr<std::string> kept;
  {
    AfterReply scope;
    AfterReply::Run(a, &Note);
    AfterReply::Run(b, &Note);
    AfterReply::Run(a, &Note);       // waits already
    AfterReply::Run(a, &NoteTwice);  // other work on the same subject
    {
      // The scope keeps its subject alive until the work has run.
      auto c = Subject("c");
      kept = c;
      AfterReply::Run(std::move(c), &Note);
    }
    EXPECT_FALSE(kept.expired());
    EXPECT_TRUE(g_done.empty());
  }
  EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "a", "c"}), g_done);
  EXPECT_TRUE(kept.expired()) << "the scope let go of its subjects";
}

TEST(AfterReplyTest, TheInnermostScopeCollectsAndWorkItPutsOffGoesOutward) {
  g_done.clear();
  {
    AfterReply outer;
    AfterReply::Run(Subject("outer"), &Note);
    {
      AfterReply inner;
      AfterReply::Run(Subject("inner"), &Note);
      AfterReply::Run(Subject("x"), &PutOffLate);
    }
    EXPECT_EQ(std::vector<std::string>{"inner"}, g_done);
    // A scope closed: the next one starts afresh (the outer one's work stays).
    {
      AfterReply again;
      AfterReply::Run(Subject("again"), &Note);
    }
    EXPECT_EQ((std::vector<std::string>{"inner", "again"}), g_done);
  }
  EXPECT_EQ((std::vector<std::string>{"inner", "again", "outer", "late"}), g_done);
  // Outside every scope again.
  AfterReply::Run(Subject("now"), &Note);
  EXPECT_EQ("now", g_done.back());
}

}  // namespace
}  // namespace mv
