/*
 * Keeps the installed reporter behind a lock and hands out shared copies, so a replaced one lives
 * until its callers finish.
 */
#include "onlinelist/OlderListReporter.h"

#include "foundation/MXCommonTools.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::shared_ptr<OlderListReporter> g_reporter;

} // namespace

bool OlderListReporter::connectedToNetwork() { return MXCommonTools::connectedToNetwork(); }

void OlderListReporter::install(std::shared_ptr<OlderListReporter> reporter)
{
    std::lock_guard lock(g_lock);
    g_reporter = std::move(reporter);
}

std::shared_ptr<OlderListReporter> OlderListReporter::current()
{
    std::lock_guard lock(g_lock);
    // Also reached after install(nullptr); the default made here is kept for later calls.
    if (!g_reporter)
        g_reporter = std::make_shared<OlderListReporter>();
    return g_reporter;
}
