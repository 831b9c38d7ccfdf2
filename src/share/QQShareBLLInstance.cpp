/*
 * Makes the QQ share service on first use and keeps it until reset() destroys it.
 */
#include "share/QQShareBLLInstance.h"

#include "share/QQShareBLL.h"

#include <memory>

namespace {

std::unique_ptr<QQShareBLL>& g_instance()
{
    static std::unique_ptr<QQShareBLL> instance;
    return instance;
}

} // namespace

QQShareBLL* QQShareBLLInstance::instance()
{
    if (!g_instance())
        g_instance() = std::make_unique<QQShareBLL>();
    return g_instance().get();
}

// Pointers handed out earlier dangle after this.
void QQShareBLLInstance::reset() { g_instance().reset(); }
