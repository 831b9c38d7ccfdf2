#pragma once

#include "platform/UrlOpener.h"

#include <QStringList>

#include <mutex>

namespace platform {

// Records the addresses the program asks to open, instead of starting a browser.
class ManualUrlOpener : public UrlOpener {
public:
    QStringList opened() const;

protected:
    bool openUrl(const QUrl& url) override;

private:
    mutable std::mutex m_mutex;
    QStringList m_opened;
};

} // namespace platform
