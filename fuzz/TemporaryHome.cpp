// Linked into the fuzz targets of the application's code: the code they reach reads its settings
// and keys from the application's home, which copies the settings files there on first use.
// Every such target has a temporary home of its own, made before the first input and removed at
// its end, so that neither a fuzzer nor a replay of the seeds writes into the user's home.
#include "platform/AppHome.h"

#include <QTemporaryDir>

namespace {

QTemporaryDir g_home;

const bool g_homeSet = [] {
    platform::AppHome::setOverride(g_home.path());
    return true;
}();

} // namespace
