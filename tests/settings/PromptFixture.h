/*
 * Lets a test drive update prompts as a user would: put a configuration in the home, find the
 * alerts in the window's scene, tap a button and read what the prompt reported. The clock, the URL
 * opener and the report hook are process-wide, so SetUp installs them before a test body runs.
 * TearDown clears the hook and the prompts while the window still exists, and leaves the base
 * fixture's teardown for last.
 */
#pragma once

#include "ServiceFixture.h"

#include "platform/ManualClock.h"
#include "platform/ManualUrlOpener.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "settings/VersionUpdatePopWin.h"
#include "ui/AlertView.h"
#include "ui/Animator.h"
#include "ui/Button.h"
#include "ui/Scene.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>

// The service fixture with a shown window to put alerts on, a manual clock for their animations,
// a recording opener of web pages and a record of the prompt's reports.
class PromptTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        platform::Clock::setInstance(clock);
        platform::UrlOpener::setInstance(opener);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
        // The hook captures this fixture, so it must not outlive it; TearDown clears it first,
        // which also keeps the resets there out of the reports.
        VersionUpdatePopWin::setReportHook([this](bool refused) { reports << refused; });
    }
    void TearDown() override
    {
        VersionUpdatePopWin::setReportHook(nullptr);
        VersionUpdatePopWin::reset();
        EnforceVersionUpdatePopWin::reset();
        window.reset();
        ui::Animator::instance()->reset();
        platform::UrlOpener::setInstance(nullptr);
        ServiceTest::TearDown();
    }

    // The alerts on the window that are still shown.
    QList<ui::AlertView*> alerts() const
    {
        // items() also lists nested items and other kinds, hence the cast; an alert can be in the
        // scene without being shown, hence isShown().
        QList<ui::AlertView*> shown;
        for (QGraphicsItem* item : window->viewScene()->items()) {
            auto* alert = dynamic_cast<ui::AlertView*>(item);
            if (alert && alert->isShown())
                shown << alert;
        }
        return shown;
    }

    QStringList buttonTitles(const ui::AlertView* alert) const
    {
        QStringList titles;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            titles << alert->buttonTitleAtIndex(i);
        return titles;
    }

    // A finger's tap on the button, through the window, and the dismissal's animation.
    void tapButton(ui::AlertView* alert, int index)
    {
        ui::Button* button = alert->buttonAtIndex(index);
        // A failed assertion leaves only this helper, so the calling test goes on.
        ASSERT_TRUE(button);
        // The button's centre goes from its own coordinates to the scene's, then to the
        // viewport's, where the events are sent.
        const QPointF at = window->mapFromScene(button->convertPoint(button->bounds().center(), nullptr));
        // Qt's buttons value is the state after the event: left held on the press, none on the
        // release.
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(window->viewport(), &event);
        }
        // The manual clock moves only when told to, so without this step the dismissal's animation
        // would not advance.
        clock->advance(250);
    }

    void cacheConfig(const QByteArray& extra)
    {
        ASSERT_TRUE(ServiceRoutes::writeFile(home.file("Documents/config.xml"), ServiceRoutes::document(3, extra)));
        // The reset comes after the write, so that state held from before does not stand in for
        // the new file.
        CdnProtocol::reset();
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::ManualUrlOpener> opener = std::make_shared<platform::ManualUrlOpener>();
    std::unique_ptr<ui::Window> window;
    // One entry for each call of the hook, in call order; true means refused.
    QList<bool> reports;
};
