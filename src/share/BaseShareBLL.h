#pragma once

#include "share/ShareLoginRestore.h"
#include "share/ShareResults.h"
#include "share/SharedInfo.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

// A share service of an outside platform: log in, share, send a message, fetch the user's
// information. Each operation takes a callback that the service keeps under the operation's name
// until the platform answers; a later registration under the same name replaces it. Operations a
// service does not implement throw ShareMethodMissing ("No method"). Main thread.
class BaseShareBLL {
public:
    using CallBack = std::function<void(const ResultRep& result)>;

    static constexpr const char* kLogin = "LOGIN";
    static constexpr const char* kSendContent = "SEND_CONTENT";
    static constexpr const char* kSendImageMessage = "SEND_IMAGE_MESSAGE";
    static constexpr const char* kGetUserInfo = "GET_USER_INFO";

    struct CallBackBlockItem {
        QString callBackName;
        CallBack callBackBlock;
    };

    // What an operation that a service lacks throws: named "No method".
    class ShareMethodMissing : public std::logic_error {
    public:
        explicit ShareMethodMissing(const std::string& reason)
            : std::logic_error(reason)
        {
        }
        static const char* name() { return "No method"; }
    };

    virtual ~BaseShareBLL() = default;

    void addCallBackBlock(CallBack block, const QString& name);
    QList<CallBackBlockItem> getCallBackBlockWithName(const QString& name) const;
    // Hands the result to the callbacks kept under name, each once, and forgets them.
    void deliver(const QString& name, const ResultRep& result);

    // A service restores its saved login when made; isAuthValid answers for it only once it
    // is read. Runs next then (at once when it is read already).
    void whenRestored(std::function<void()> next) { m_restore.whenRestored(std::move(next)); }
    bool restoring() const { return m_restore.pending(); }
    virtual bool isAuthValid() const { return false; }
    virtual bool loginWithCallBackBlock(CallBack block);
    virtual bool sendShared(const SharedInfo& info, CallBack block);
    virtual bool sendMessage(const SharedInfo& info, CallBack block);
    virtual QString modelTitle() const { return QStringLiteral("BaseShareBLL"); }
    virtual bool getUserInfoWithCallBackBlock(CallBack block);
    virtual bool handleOpenURL(const QUrl& url);
    virtual bool getMessageFromOtherAppWithSharedInfo(const SharedInfo& info);

protected:
    ShareLoginRestore m_restore;

private:
    QList<CallBackBlockItem> m_blockCallBackArray;
};
