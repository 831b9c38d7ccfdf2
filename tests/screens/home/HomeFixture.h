#pragma once

#include "../ShownTips.h"
#include "DemoService.h"
#include "catalogue/CatalogueConfig.h"
#include "commonview/NetErroViewBase.h"
#include "foundation/fileengine.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/HDSingerListData.h"
#include "onlinelist/MXImageDownLoadBLLManager.h"
#include "onlinelist/RadioData.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "platform/ManualReachability.h"
#include "platform/Reachability.h"
#include "playback/FakePlayEngine.h"
#include "playback/PlayEngine.h"
#include "playback/PlayFlags.h"
#include "playback/PlayQueueMgr.h"
#include "screens/home/HDVivIrViewController.h"
#include "screens/home/HomeNavigation.h"
#include "screens/singer/HDSingerListViewController.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "support/ConnectedEnvironment.h"
#include "support/RenderOutput.h"
#include "support/SettleWork.h"
#include "support/TempHome.h"
#include "ui/Animator.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// A network the test can take away: the HTTP jobs' gate and the reachability agree.
class SwitchableEnvironment : public ConnectedEnvironment {
public:
    bool isNetConnected() const override { return connected; }
    std::atomic<bool> connected{true};
};

// The library, singer and radio screens in a shown window, against the demo service's catalogue
// served in process on a loopback port (or, for the failure roads, a scripted service given by
// the test), with a manual clock, a connected network that a test may take away, and a fake
// engine that records what it is asked to play. Pushed pages are kept and shown over the root.
class HomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        fileengine::InitPath();
        DataPersistenceFactory::dataPersistence()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        resetShared();
        reachability = std::make_shared<platform::ManualReachability>();
        reachability->setWifi();
        platform::Reachability::setInstance(reachability);
        environment = std::make_shared<SwitchableEnvironment>();
        ServiceEnvironment::setInstance(environment);
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setInstance(clock);
        PlayEngine::setInstance(&engine);
        HomeNavigation::setPusher([this](const HomeNavigation::Page& next) {
            pushed.push_back(next);
            root()->addSubview(next->view());
        });
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        pushed.clear();
        page.reset();
        // A screen's tip made the add worker; its overlay lay on this test's window.
        HDaddMusicData::resetInstance();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::Animator::instance()->reset();
        // A request waiting on the manual clock would never time out: it ends here, and the region
        // question waiting for it reads this test's settings, not the next test's.
        endWork();
        HomeNavigation::setPusher(nullptr);
        PlayEngine::setInstance(nullptr);
        resetShared();
        if (demo)
            demo->router().stop();
        demo.reset();
        ServiceHost::setOverride(QString());
        ServiceEnvironment::setInstance(nullptr);
        platform::Reachability::setInstance(nullptr);
        platform::Clock::setInstance(nullptr);
        DataPersistenceFactory::reset();
        home.reset();
    }

    static void resetShared()
    {
        HDNetListData::reset();
        HDSingerListData::reset();
        RadioData::reset();
        MXImageDownLoadBLLManager::reset();
        PlayQueueMgr::reset();
        ConfigProtocol::resetCache();
        CatalogueConfig::reset();
        CdnProtocol::reset();
        MXConfigure::reset();
        g_playListType = 0;
        g_isFirstPlayLocalMusic = false;
        HDVivIrViewController::VivIrCanClick = false;
        HDSingerListViewController::SingerCanClick = false;
    }

    // The demo service's catalogue at the service host; observer, when given, sees each request
    // before it is answered, on the service's threads.
    void serveDemo(DemoRouter::Handler observer = nullptr)
    {
        demo = std::make_unique<DemoService>(DemoCatalogue::standard());
        demo->router().setObserver(std::move(observer));
        const int port = demo->bind(0);
        ASSERT_GT(port, 0);
        demo->router().start();
        ServiceHost::setOverride(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

    void setOnline(bool online)
    {
        environment->connected = online;
        if (online)
            reachability->setWifi();
        else
            reachability->setOffline();
    }
    ui::View* root() const { return window->rootView(); }
    // Lets the clock run on by ms and the replies arrive.
    void advance(qint64 ms)
    {
        ASSERT_TRUE(settleWork());
        for (qint64 step = 0; step < ms; step += 50) {
            clock->advance(qMin<qint64>(50, ms - step));
            ASSERT_TRUE(settleWork());
        }
    }
    // Lets the clock run on by ms while the main loop runs, without waiting for quiet.
    void pump(qint64 ms)
    {
        for (qint64 step = 0; step < ms; step += 50) {
            clock->advance(qMin<qint64>(50, ms - step));
            QApplication::processEvents();
        }
    }
    void mouse(QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
    {
        const QPointF at = window->mapFromScene(scenePos);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    }
    void tap(const ui::View* view)
    {
        const QPointF p = view->convertRect(view->bounds(), nullptr).center();
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        QApplication::processEvents();
    }
    void savePng(const QString& name)
    {
        ASSERT_TRUE(window->savePng(renderPath(QStringLiteral("screens"), name + QStringLiteral(".png"))));
    }
    template <class T> std::shared_ptr<T> lastPushed() const
    {
        return pushed.empty() ? nullptr : std::dynamic_pointer_cast<T>(pushed.back());
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<DemoService> demo;
    std::shared_ptr<platform::ManualClock> clock;
    std::shared_ptr<platform::ManualReachability> reachability;
    std::shared_ptr<SwitchableEnvironment> environment;
    FakePlayEngine engine;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<MubixHDViewController> page;
    std::vector<HomeNavigation::Page> pushed;
};
