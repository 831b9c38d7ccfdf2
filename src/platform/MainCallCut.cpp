#include "platform/MainCallCut.h"

namespace platform {

namespace {

// The innermost scope open on the thread; each scope links to the one it opened inside. A plain
// pointer: a thread-local with a destructor (a vector) registers an exit handler at the thread's
// first scope, under the loader's lock, and so waited for whatever library another thread was
// loading (the main thread's first scope at start waited for libcurl's load, 10-80 ms).
thread_local const MainCallCut::Scope* t_innermostScope = nullptr;

} // namespace

// cut() is defined beside performOnMain's waits, which it wakes.

MainCallCut::Scope::Scope(const MainCallCut& cut)
    : m_cut(cut)
    , m_outer(t_innermostScope)
{
    t_innermostScope = this;
}

MainCallCut::Scope::~Scope() { t_innermostScope = m_outer; }

bool MainCallCut::cutHere()
{
    for (const Scope* scope = t_innermostScope; scope; scope = scope->m_outer) {
        if (scope->m_cut.isCut())
            return true;
    }
    return false;
}

} // namespace platform
