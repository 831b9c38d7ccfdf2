#pragma once

#include "platform/Clock.h"
#include "platform/ManualClock.h"
#include "ui/AlertView.h"
#include "ui/Animator.h"
#include "ui/Scene.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

// A shown window on the offscreen platform, a manual clock, and a finger made of mouse events
// sent to the window, so that touches travel the whole way: widget, scene, views.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setInstance(clock);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        window.reset();
        ui::Animator::instance()->reset();
        platform::Clock::setInstance(nullptr);
    }

    ui::View* root() const { return window->rootView(); }

    void mouse(QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons)
    {
        const QPointF at = window->mapFromScene(scenePos);
        QMouseEvent event(type, at, window->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(window->viewport(), &event);
    }
    void press(const QPointF& p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void move(const QPointF& p) { mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(const QPointF& p) { mouse(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void tap(const QPointF& p)
    {
        press(p);
        release(p);
    }
    // Moves in steps, stepMs of clock time apart, and lifts the finger at the end.
    void drag(const QPointF& from, const QPointF& to, int steps = 10, qint64 stepMs = 16, bool lift = true)
    {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            clock->advance(stepMs);
            move(from + (to - from) * (qreal(i) / steps));
        }
        if (lift)
            release(to);
    }

    // The alerts shown over the window, oldest first.
    QList<ui::AlertView*> alerts() const
    {
        QList<ui::AlertView*> found;
        for (ui::View* v : window->overlayView()->subviews()) {
            if (auto* alert = qobject_cast<ui::AlertView*>(v))
                found.append(alert);
        }
        return found;
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<ui::Window> window;
};
