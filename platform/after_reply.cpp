#include "platform/after_reply.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mv {
namespace {

struct PutOff {
  std::shared_ptr<void> subject;
  void (*work)(void*);
};

// The innermost open scope of this thread, and the work put off in its open
// scopes, the outer scopes' first.
thread_local AfterReply* t_scope = nullptr;
thread_local std::vector<PutOff> t_put_off;

}  // namespace

AfterReply::AfterReply() : outer_(t_scope), first_(t_put_off.size()) { t_scope = this; }

AfterReply::~AfterReply() {
  t_scope = outer_;
  // Work that this work puts off goes to the outer scope (behind this
  // scope's entries until they are gone), or runs at once.
  const size_t end = t_put_off.size();
  for (size_t i = first_; i < end; ++i) {
    PutOff entry = std::move(t_put_off[i]);
    entry.work(entry.subject.get());
  }
  t_put_off.erase(t_put_off.begin() + static_cast<std::ptrdiff_t>(first_),
                  t_put_off.begin() + static_cast<std::ptrdiff_t>(end));
}

void AfterReply::Run(std::shared_ptr<void> subject, void (*work)(void*)) {
  if (t_scope == nullptr) {
    work(subject.get());
    return;
  }
  const auto begin = t_put_off.begin() + static_cast<std::ptrdiff_t>(t_scope->first_);
  const bool waiting = std::any_of(begin, t_put_off.end(), [&](const PutOff& entry) {
    return entry.work == work && entry.subject.get() == subject.get();
  });
  if (!waiting) t_put_off.push_back(PutOff{std::move(subject), work});
}

}  // namespace mv
