/*
 * Keeps the living scopes as a stack linked through outer_, with innermost as its top; they must
 * therefore end in reverse order of creation.
 */
#include "platform/child_wait_scope.h"

#include <utility>

namespace {

ChildWaitScope* innermost = nullptr;

} // namespace

ChildWaitScope::ChildWaitScope(WhileWaiting whileWaiting) : whileWaiting_(std::move(whileWaiting)), outer_(innermost)
{
    innermost = this;
}

ChildWaitScope::~ChildWaitScope()
{
    innermost = outer_;
}

std::shared_ptr<void> enterChildWait()
{
    return innermost != nullptr && innermost->whileWaiting_ ? innermost->whileWaiting_() : nullptr;
}
