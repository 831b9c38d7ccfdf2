/*
 * Keeps each requested URL, fully encoded, in a mutex-guarded list in call order and always
 * reports success.
 */
#include "platform/ManualUrlOpener.h"

namespace platform {

QStringList ManualUrlOpener::opened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

bool ManualUrlOpener::openUrl(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_opened << url.toString(QUrl::FullyEncoded);
    return true;
}

} // namespace platform
