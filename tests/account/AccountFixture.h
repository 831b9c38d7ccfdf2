#pragma once

#include "DemoAccounts.h"
#include "account/LoginFlags.h"
#include "account/LoginOutcome.h"
#include "account/RegisterListData.h"
#include "account/UserLoginListData.h"
#include "account/UserOpBLL.h"
#include "account/VIPFlag.h"
#include "catalogue/CatalogueConfig.h"
#include "onlinelist/SingerMessageViewHeadImageData.h"
#include "platform/FileSecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretQueue.h"
#include "settings/HttpException.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceFixture.h"
#include "support/OffMain.h"
#include "support/Unshared.h"

#include <QThreadPool>

#include <QThread>

#include <future>
#include <mutex>

// The header the account clients send their requests with.
inline const QVariantMap kHeader{{"UserAgent", "User"}};

// The code and reason of the exception of type E the call raised; code -1 when it raised none.
template <typename E = HttpException, typename Call> std::pair<qint64, QString> raised(Call call)
{
    return offMain([call]() -> std::pair<qint64, QString> {
        try {
            call();
        } catch (const E& e) {
            return {e.errorCode(), e.reason()};
        }
        return {-1, QString()};
    });
}

// A loopback user service that answers as the demo service does, a fresh home, fresh login
// state and a secret store in the home's private folder.
class AccountTest : public ServiceTest {
protected:
    static constexpr const char* kUserPath = "/new/app/i/user.php";

    void SetUp() override
    {
        ServiceTest::SetUp();
        CatalogueConfig::reset();
        CatalogueConfig::setServiceHost(service.baseUrl());
        useConfiguration(true);
        secrets = std::make_shared<platform::FileSecretStore>();
        platform::SecretStore::setInstance(secrets);
        UserOpBLL::reset();
        LoginFlags::reset();
        VIPFlag::reset();
        accounts = std::make_unique<DemoAccounts>(std::string(), service.baseUrl().toStdString());
        serveDemoAccounts();
        for (const char* name : {"nofication_for_hdloginsuccess", "nofication_for_hdloginsfail",
                                 "nofication_for_hdRegistefail", "login_erron_message"})
            observe(QLatin1String(name));
    }
    void TearDown() override
    {
        // Replies still being handled (a head image on its way) finish before the home goes, and
        // so do the secrets they handed over.
        waitForReplies();
        platform::SecretQueue::run([](platform::SecretStore&) {});
        platform::NotificationCenter::defaultCenter()->reset();
        UserLoginListData::reset();
        RegisterListData::reset();
        SingerMessageViewHeadImageData::reset();
        platform::SecretStore::setInstance(nullptr);
        UserOpBLL::reset();
        LoginFlags::reset();
        VIPFlag::reset();
        CatalogueConfig::reset();
        ServiceTest::TearDown();
    }

    // The server configuration names the fake as user service, or is not available at all.
    void useConfiguration(bool available)
    {
        const QString user = service.url(kUserPath);
        CatalogueConfig::setServerConfig({[available] { return available; },
                                          [user](const QString& k) {
                                              return k == QLatin1String("userlogin") || k == QLatin1String("userregister")
                                                  ? user
                                                  : QString();
                                          },
                                          {}, {}});
    }

    // The user service answers as the demo's accounts do; head images are served too.
    void serveDemoAccounts()
    {
        service.route("POST", kUserPath, [this](const FakeService::Request& r) {
            const auto a = accounts->answer(r.query.value("cmd").toStdString(), r.body.toStdString());
            return FakeService::Reply{a.status, QByteArray::fromStdString(a.body), "application/json", {}};
        });
        for (const auto& account : accounts->accounts())
            serveHeadImage(account.uid);
    }
    void serveHeadImage(const std::string& uid)
    {
        const QString path = QString::fromLatin1(DemoAccounts::kHeadImagePath) + QString::fromStdString(uid);
        service.route("GET", path, [this, uid](const FakeService::Request&) {
            return FakeService::Reply{200, QByteArray::fromStdString(accounts->headImage(uid)), "image/bmp", {}};
        });
    }
    // Every reply in hand handled whole: a login's goes on after its notice (the head image).
    bool waitForReplies()
    {
        return processEventsUntil([] { return OperationQueue::globalQueue()->activeThreadCount() == 0; });
    }
    // The user service answers every request with this reply.
    void answerAlways(const FakeService::Reply& reply) { service.route("POST", kUserPath, reply); }

    // Notices of the login flow, with their "object" text, in the order posted.
    struct Notice {
        QString name;
        QString text;
        bool onMain;
    };
    void observe(const QString& name)
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            name, this, [this](const QString& n, const QVariantMap& info) {
                std::lock_guard lock(m_noticeLock);
                m_notices.append({n, info.value("object").toString(), QThread::currentThread() == qApp->thread()});
            });
    }
    QList<Notice> notices() const
    {
        std::lock_guard lock(m_noticeLock);
        return unshared(m_notices);
    }
    QList<Notice> noticesNamed(const QString& name) const
    {
        QList<Notice> found;
        for (const Notice& n : notices()) {
            if (n.name == name)
                found << n;
        }
        return found;
    }
    // A password login from the panel, waited for.
    bool logIn(const QString& name, const QString& password)
    {
        const qsizetype before = notices().size();
        UserLoginListData::getInstanceLogindata()->doLoginName(name, password, QString(""), true, true);
        // The outcome was announced and the reply's handling has ended the request.
        return processEventsUntil([&] {
            for (qsizetype i = before; i < notices().size(); ++i) {
                if (notices()[i].name != LoginOutcome::kLoginError)
                    return !isStartLogin;
            }
            return false;
        });
    }

    std::shared_ptr<platform::FileSecretStore> secrets;
    std::unique_ptr<DemoAccounts> accounts;

private:
    mutable std::mutex m_noticeLock;
    QList<Notice> m_notices;
};
