/*
 * Sets up and tears down a window for account screen tests and gives them user-like input: taps,
 * typing and the passing of time. Taps enter as Qt mouse events at the window's viewport, so they
 * pass through its normal event handling. Time on the manual clock moves only when a test advances
 * it, so a screen must be given time to finish opening before it is used.
 */
#pragma once

#include "account/AccountFixture.h"
#include "platform/ManualClock.h"
#include "screens/account/AccountEntry.h"
#include "screens/account/HDloginViewController.h"
#include "screens/account/HDregisteView.h"
#include "screens/account/HDuserLoginView.h"
#include "screens/account/HDuserMessageViewController.h"
#include "screens/collect/HDNeCollectionHeadImageData.h"
#include "support/RenderOutput.h"
#include "ui/Animator.h"
#include "ui/Button.h"
#include "ui/Renderer.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>

// The account screens over a shown window, against the demo's user service on a loopback port,
// with a manual clock for animations and tip delays.
class AccountScreenTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        // The manual clock is installed before the window is made, so nothing in the window starts
        // on another clock.
        platform::Clock::setInstance(clock);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The login screen goes while the window it was shown over still exists.
        AccountEntry::removeHdloginViewController();
        HDNeCollectionHeadImageData::resetInstance();
        window.reset();
        // Objects given to deleteLater are destroyed here, before the animator is reset and the
        // base fixture goes, instead of lingering into the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::Animator::instance()->reset();
        AccountTest::TearDown();
    }

    ui::View* root() const { return window->rootView(); }
    HDloginViewController* screen() const { return AccountEntry::hdloginViewController(); }

    // The buttons argument is the state after the event: left for a press, none for a release.
    void mouse(QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
    {
        const QPointF at = window->mapFromScene(scenePos);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    }
    void tap(const QPointF& p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    void tap(const ui::View* view) { tap(view->convertRect(view->bounds(), nullptr).center()); }
    // Lets the clock run on by ms, so animations and timers reach their ends.
    void advance(qint64 ms)
    {
        // Time moves in steps of at most 50 ms, so 120 becomes 50, 50 and 20, and a timer started
        // in one step can end in a later one.
        for (qint64 step = 0; step < ms; step += 50)
            clock->advance(qMin<qint64>(50, ms - step));
        QApplication::processEvents();
    }
    void type(ui::TextField* field, const QString& text)
    {
        field->becomeFirstResponder();
        field->insertText(text);
    }
    void savePng(const QString& name)
    {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(window->savePng(renderPath(QStringLiteral("screens"), name + QStringLiteral(".png"))));
    }
    // The screen opened from the root, as the shell's user button does.
    HDloginViewController* openLoginScreen()
    {
        AccountEntry::userButtonClicked(root());
        advance(600);
        return screen();
    }

    // Also held by the platform as its current clock; this typed pointer is what lets tests
    // advance it.
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<ui::Window> window;
};
