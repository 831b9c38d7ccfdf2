#pragma once

#include "commonview/NetErrViewDelegate.h"
#include "commonview/NetErroViewBase.h"
#include "onlinelist/HDNetListView.h"
#include "onlinelist/NetListReply.h"
#include "screens/shell/MubixHDViewController.h"

#include <QPointer>

#include <memory>
#include <optional>

// The base of every screen that shows one online list of the registry (HDNetListData): binds
// the screen to the registry's current list and asks for page 1, shows the in-place error view
// when a request fails (dropping the list's item), and retries when that view is tapped.
// Screens are made with make<T>(...), since the registry holds them by weak pointer and the
// first request goes out as the screen is created. Main thread only.
class HDNetListMainControllerBase : public MubixHDViewController,
                                    public HDNetListView,
                                    public NetErrViewDelegate,
                                    public std::enable_shared_from_this<HDNetListMainControllerBase> {
    Q_OBJECT
public:
    explicit HDNetListMainControllerBase(const QString& title = QString());
    ~HDNetListMainControllerBase() override;

    // Makes the screen and binds it to the registry's current list (initWithTitle:).
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        auto screen = std::make_shared<T>(std::forward<Args>(args)...);
        screen->initData();
        return screen;
    }

    void initData();
    void initDataWithoutCDN();
    void onNetError(const QString& error);
    void onNetError(const QString& error, const QRectF& frame);
    void didViewClick(const ui::Touch& touch) override;

    NetErroViewBase* errorView() const { return m_errorView; }
    std::shared_ptr<HDNetListView> asListView() { return std::static_pointer_cast<HDNetListView>(shared_from_this()); }

protected:
    // Rows per page; 0 for none (15 on the first request, 10 on a retry).
    virtual int pageSize() const { return 0; }
    // The registry already held a good reply; true when the screen takes it.
    virtual bool didGotData(const NetListReplyPtr& reply)
    {
        Q_UNUSED(reply);
        return false;
    }
    // What to show while a retry from the error view runs.
    virtual void errViewClick() {}

    // Goes with the view it was added to, which may be deleted before the screen.
    QPointer<NetErroViewBase> m_errorView;

private:
    void bind(bool cdn);
    // Makes the list this screen was bound to the registry's current list again.
    void makeOwnListCurrent() const;

    // The request parameters of the list this screen was bound to: a retry asks for that list
    // again even when another screen has registered its own since.
    struct OwnList {
        QString uniqueCode;
        QString previousUniqueCode;
        qint32 protocolType = 0;
        qint32 tID = 0;
        QString tName;
        qint32 ctype = 0;
    };
    std::optional<OwnList> m_ownList;
};
