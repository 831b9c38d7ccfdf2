#include "platform/MainCallCut.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

thread_local std::vector<const MainCallCut*> t_scopes;

} // namespace

// cut() is defined beside performOnMain's waits, which it wakes.

MainCallCut::Scope::Scope(const MainCallCut& cut) { t_scopes.push_back(&cut); }

MainCallCut::Scope::~Scope() { t_scopes.pop_back(); }

bool MainCallCut::cutHere()
{
    return std::any_of(t_scopes.begin(), t_scopes.end(), [](const MainCallCut* c) { return c->isCut(); });
}

} // namespace platform
