/*
 * Counts and starts the downloads of one item's icon, and passes success or failure on to the
 * matching callback with the item's index.
 */
#include "onlinelist/GridIconLoader.h"

#include "onlinelist/OnlineListLog.h"

GridIconLoader::GridIconLoader(const QString& address, int index, Done done)
    : m_address(address)
    , m_index(index)
    , m_done(std::move(done))
{
}

std::shared_ptr<GridIconLoader> GridIconLoader::create(const QString& address, int index, Done done)
{
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<GridIconLoader>(new GridIconLoader(address, index, std::move(done)));
}

void GridIconLoader::start()
{
    ++m_tryTimes;
    startDownload();
}

void GridIconLoader::iconsToMain()
{
    if (m_done)
        m_done(m_index);
}

void GridIconLoader::didFail()
{
    qCWarning(lcOnlineList) << "icon" << m_address << "not loaded, try" << m_tryTimes;
    if (m_failed)
        m_failed(m_index);
}
