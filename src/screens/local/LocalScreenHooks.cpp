#include "screens/local/LocalScreenHooks.h"

#include "screens/local/LocalScreensLog.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/MubixHDRootViewController.h"

#include <QMutex>

namespace {

struct Hooks {
    std::function<void(const LocalScreenHooks::Page&)> push;
    std::function<void()> pop;
    std::function<ui::View*(const LocalScreenHooks::Songs&)> addToList;
    std::function<void(const LocalScreenHooks::Songs&)> cache;
    std::function<int()> finishedCount;
    std::function<int()> allTaskCount;
    std::function<void(const QStringList&)> removeFinished;
};

QMutex g_lock;
Hooks g_hooks;

template <class F> F hook(F Hooks::*member)
{
    QMutexLocker lock(&g_lock);
    return g_hooks.*member;
}

template <class F> void setHook(F Hooks::*member, F value)
{
    QMutexLocker lock(&g_lock);
    g_hooks.*member = std::move(value);
}

MubixHDRootViewController* rootController()
{
    AppDelegate* app = AppDelegate::App();
    return app ? app->rootViewController() : nullptr;
}

} // namespace

void LocalScreenHooks::setPush(std::function<void(const Page&)> push) { setHook(&Hooks::push, std::move(push)); }

void LocalScreenHooks::push(const Page& page)
{
    if (const auto custom = hook(&Hooks::push)) {
        custom(page);
        return;
    }
    if (auto* root = rootController())
        root->pushViewController(page, true);
    else
        qCWarning(lcLocalScreens) << "no page stack to open" << (page ? page->title() : QString());
}

void LocalScreenHooks::setPop(std::function<void()> pop) { setHook(&Hooks::pop, std::move(pop)); }

void LocalScreenHooks::pop()
{
    if (const auto custom = hook(&Hooks::pop)) {
        custom();
        return;
    }
    if (auto* root = rootController())
        root->popViewController(true);
    else
        qCWarning(lcLocalScreens) << "no page stack to close a page of";
}

void LocalScreenHooks::setAddToListSheet(std::function<ui::View*(const Songs&)> sheet)
{
    setHook(&Hooks::addToList, std::move(sheet));
}

ui::View* LocalScreenHooks::showAddToListSheet(const Songs& songs)
{
    if (const auto sheet = hook(&Hooks::addToList))
        return sheet(songs);
    qCInfo(lcLocalScreens) << "no add-to-list sheet installed;" << songs.size() << "songs not added";
    return nullptr;
}

void LocalScreenHooks::setCacheSongs(std::function<void(const Songs&)> cache) { setHook(&Hooks::cache, std::move(cache)); }

void LocalScreenHooks::cacheSongs(const Songs& songs)
{
    if (const auto cache = hook(&Hooks::cache))
        cache(songs);
    else
        qCInfo(lcLocalScreens) << "no download manager installed;" << songs.size() << "songs not cached";
}

void LocalScreenHooks::setFinishedDownloadCount(std::function<int()> count)
{
    setHook(&Hooks::finishedCount, std::move(count));
}

int LocalScreenHooks::finishedDownloadCount()
{
    const auto count = hook(&Hooks::finishedCount);
    return count ? count() : 0;
}

void LocalScreenHooks::setAllDownloadTaskCount(std::function<int()> count)
{
    setHook(&Hooks::allTaskCount, std::move(count));
}

int LocalScreenHooks::allDownloadTaskCount()
{
    const auto count = hook(&Hooks::allTaskCount);
    return count ? count() : 0;
}

void LocalScreenHooks::setFinishedDownloadRemover(std::function<void(const QStringList&)> remover)
{
    setHook(&Hooks::removeFinished, std::move(remover));
}

void LocalScreenHooks::removeFinishedDownloads(const QStringList& fileHashes)
{
    if (const auto remover = hook(&Hooks::removeFinished))
        remover(fileHashes);
}

void LocalScreenHooks::reset()
{
    QMutexLocker lock(&g_lock);
    g_hooks = Hooks();
}
