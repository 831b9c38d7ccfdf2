/*
 * Keeps the callbacks of a share service by operation name and supplies the operations a service
 * may override. A service registers a callback with addCallBackBlock(), and deliver() later takes
 * it out and runs it with the result. The default operations throw without storing or calling the
 * callback they were given.
 */
#include "share/BaseShareBLL.h"

void BaseShareBLL::addCallBackBlock(CallBack block, const QString& name)
{
    // An empty std::function would throw when deliver() called it, and an entry without a name
    // could never be found again.
    if (!block || name.isEmpty())
        return;
    // The callback being replaced is dropped without being called.
    m_blockCallBackArray.removeIf([&](const CallBackBlockItem& item) { return item.callBackName == name; });
    m_blockCallBackArray.append({name, std::move(block)});
}

QList<BaseShareBLL::CallBackBlockItem> BaseShareBLL::getCallBackBlockWithName(const QString& name) const
{
    QList<CallBackBlockItem> items;
    for (const CallBackBlockItem& item : m_blockCallBackArray)
        if (!name.isEmpty() && item.callBackName == name)
            items.append(item);
    return items;
}

void BaseShareBLL::deliver(const QString& name, const ResultRep& result)
{
    const QList<CallBackBlockItem> items = getCallBackBlockWithName(name);
    // Removed before the calls, so a callback that registers again under the same name keeps its
    // new entry, and the list is not being walked while it changes.
    m_blockCallBackArray.removeIf([&](const CallBackBlockItem& item) { return item.callBackName == name; });
    for (const CallBackBlockItem& item : items)
        item.callBackBlock(result);
}

bool BaseShareBLL::loginWithCallBackBlock(CallBack)
{
    throw ShareMethodMissing("This class does not implement loginWithCallBackBlock method");
}

bool BaseShareBLL::sendShared(const SharedInfo&, CallBack)
{
    throw ShareMethodMissing("This class does not implement sendShared method");
}

bool BaseShareBLL::sendMessage(const SharedInfo&, CallBack)
{
    throw ShareMethodMissing("This class does not implement sendMessage method");
}

bool BaseShareBLL::getUserInfoWithCallBackBlock(CallBack)
{
    throw ShareMethodMissing("This class does not implement getUserInfo method");
}

bool BaseShareBLL::handleOpenURL(const QUrl&)
{
    throw ShareMethodMissing("This class does not implement handleOpenURL method");
}

bool BaseShareBLL::getMessageFromOtherAppWithSharedInfo(const SharedInfo&)
{
    throw ShareMethodMissing("This class does not implement getMessageFromOtherAppWith method");
}
