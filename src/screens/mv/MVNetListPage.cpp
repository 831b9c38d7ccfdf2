/*
 * Binds a page to its entry in the shared list registry and starts the request for its first page.
 * A held reply with status 1 is delivered at once; a reply with another status is dropped and
 * asked for again, and a load still running is left alone. After a failure the entry is removed,
 * so a retry has to register the page anew.
 */
#include "screens/mv/MVNetListPage.h"

#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDNetListData.h"

std::shared_ptr<HDNetListData> MVNetListPage::registry() { return HDNetListData::shareNetListData(); }

void MVNetListPage::initData()
{
    auto reg = registry();
    HDDataItemPtr item = reg->findDataItemWithView(this);
    if (!item) {
        reg->addDataItem(self());
        reg->setPageSize(pageSize());
        reg->requestData();
        return;
    }
    if (item->data && item->data->status() == 1) {
        didGotData(item->data);
        item->view = self();
        return;
    }
    item->view = self();
    if (item->data) {
        item->data.reset();
        item->isDataFinish = false;
        item->pageSize = pageSize();
        // requestData() takes no argument, so the entry's code is made current before the call.
        reg->setCurrenUniqueCode(item->uniqueCode);
        reg->requestData();
    } else if (!item->isLoading) {
        reg->setCurrenUniqueCode(item->uniqueCode);
        reg->requestData();
    }
}

void MVNetListPage::onNetError(const QString& error)
{
    if (!m_errorView) {
        m_errorView = NetErroViewBase::CreateTipView(QRectF(0, 0, view()->width(), view()->height()), error);
        m_errorView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
        m_errorView->setDelegate(this);
    } else {
        m_errorView->setHidden(false);
    }
    // With the entry gone, a later initData() also starts from a fresh one.
    if (HDDataItemPtr item = registry()->findDataItemWithView(this))
        registry()->removeDataItem(item->uniqueCode);
}

void MVNetListPage::didViewClick(const ui::Touch&)
{
    errViewClick();
    if (m_errorView)
        m_errorView->setHidden(true);
    auto reg = registry();
    reg->addDataItem(self());
    reg->setPageSize(pageSize());
    reg->requestData();
}
