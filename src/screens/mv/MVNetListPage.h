#pragma once

#include "commonview/NetErrViewDelegate.h"
#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDNetListView.h"
#include "onlinelist/NetListReply.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <memory>

class HDNetListData;

// A page bound to one online list of the registry: initData binds it to the registry's current
// list and asks for the first page when the registry holds no good reply for it, a failure shows
// the in-place error view (and drops the list), and a tap on that view asks again. Pages are
// made with create(), which binds them once they are shared. Main thread only.
class MVNetListPage : public MubixHDViewController,
                      public HDNetListView,
                      public NetErrViewDelegate,
                      public std::enable_shared_from_this<MVNetListPage> {
    Q_OBJECT
public:
    template <class Page, class... Args> static std::shared_ptr<Page> create(Args&&... args)
    {
        auto page = std::make_shared<Page>(std::forward<Args>(args)...);
        page->initData();
        return page;
    }

    using MubixHDViewController::MubixHDViewController;

    void initData();
    virtual int pageSize() const { return 15; }
    NetErroViewBase* errorView() const { return m_errorView; }
    void didViewClick(const ui::Touch& touch) override;

protected:
    // A good reply the registry already held for the list, delivered without a request.
    virtual void didGotData(const NetListReplyPtr& reply) { Q_UNUSED(reply); }
    // Before a retry's request.
    virtual void errViewClick() {}
    // Shows (or makes) the error view over the page, which the caller adds, and drops the list.
    void onNetError(const QString& error);
    std::shared_ptr<HDNetListView> self() { return std::static_pointer_cast<HDNetListView>(shared_from_this()); }
    static std::shared_ptr<HDNetListData> registry();

    QPointer<NetErroViewBase> m_errorView;
};
