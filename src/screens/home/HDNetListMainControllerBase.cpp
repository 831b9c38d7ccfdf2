/*
 * Ties a screen to one list of the shared registry and keeps that tie through failure and retry.
 * Binding takes over a stored good reply or sends a request, and copies the list's parameters. An
 * error removes the registry item, so a retry restores those parameters, registers the screen
 * again and asks anew. The screen must already be owned by a shared_ptr, since asListView() relies
 * on shared_from_this().
 */
#include "screens/home/HDNetListMainControllerBase.h"

#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDNetListData.h"
#include "ui/View.h"

HDNetListMainControllerBase::HDNetListMainControllerBase(const QString& title)
    : MubixHDViewController(title)
{
}

// An error view that has a superview is left to it; a detached one has no other owner and is
// deleted here.
HDNetListMainControllerBase::~HDNetListMainControllerBase()
{
    // The registry holds the screen by weak pointer: a reply that arrives later finds no view
    // and calls nothing.
    if (m_errorView && !m_errorView->superview())
        delete m_errorView.data();
}

void HDNetListMainControllerBase::initData() { bind(true); }

void HDNetListMainControllerBase::initDataWithoutCDN() { bind(false); }

void HDNetListMainControllerBase::bind(bool cdn)
{
    // A missing item, or one whose stored reply has a status other than 1, leads to a new request;
    // a reply of status 1 is handed to the screen instead.
    auto registry = HDNetListData::shareNetListData();
    const auto self = asListView();
    HDDataItemPtr item = registry->findDataItemWithView(self);
    bool request = false;
    const int size = pageSize() > 0 ? pageSize() : 15;
    if (!item) {
        registry->addDataItem(self);
        registry->setPageSize(size);
        request = true;
        item = registry->findDataItemWithView(self);
    } else if (item->data && item->data->status() == 1) {
        didGotData(item->data);
        item->view = self;
    } else if (item->data) {
        item->view = self;
        item->data.reset();
        item->isDataFinish = false;
        registry->setPageSize(size);
        request = true;
    } else {
        item->view = self;
    }
    // Copied by value because onNetError() removes the item, and the retry still needs its
    // parameters.
    if (item)
        m_ownList = OwnList{item->uniqueCode, item->previousUniqueCode, item->protocolType,
                            item->tID,        item->tName,              item->ctype};
    // Catches an item that was registered but neither holds a reply nor is loading. One that is
    // loading gets no second request; its view now points to this screen.
    if (item && !item->isLoading && !item->data)
        request = true;
    if (!request)
        return;
    if (cdn)
        registry->requestData();
    else
        registry->requestDataWithoutCDN();
}

void HDNetListMainControllerBase::onNetError(const QString& error)
{
    onNetError(error, QRectF(0, 0, view()->width(), view()->height()));
}

void HDNetListMainControllerBase::onNetError(const QString& error, const QRectF& frame)
{
    if (!m_errorView) {
        m_errorView = NetErroViewBase::CreateTipView(frame, error);
        m_errorView->setAutoresizingMask(0x3F);
        m_errorView->setM_delegate(this);
    } else {
        m_errorView->setHidden(false);
    }
    auto registry = HDNetListData::shareNetListData();
    if (HDDataItemPtr item = registry->findDataItemWithView(static_cast<const HDNetListView*>(this)))
        registry->removeDataItem(item->uniqueCode);
}

void HDNetListMainControllerBase::didViewClick(const ui::Touch&)
{
    errViewClick();
    if (m_errorView)
        m_errorView->setHidden(true);
    // Must come before addDataItem(), which registers the screen under the list that is current.
    makeOwnListCurrent();
    auto registry = HDNetListData::shareNetListData();
    registry->addDataItem(asListView());
    registry->setPageSize(pageSize() > 0 ? pageSize() : 10);
    registry->requestData();
}

// Without it the retry would ask for whatever list was registered last: a grid of another tab
// retried after this screen's failure would get this screen's list, and this one the other's.
void HDNetListMainControllerBase::makeOwnListCurrent() const
{
    if (!m_ownList)
        return;
    auto registry = HDNetListData::shareNetListData();
    registry->setUinqueCode(m_ownList->uniqueCode, m_ownList->protocolType, nullptr);
    registry->setPreviousUniqueCode(m_ownList->previousUniqueCode);
    registry->setTID(m_ownList->tID, m_ownList->tName, m_ownList->ctype);
}
