#pragma once

#include "ui/View.h"

#include <functional>

// A plain view that takes the keyboard while it is the first responder and hands each pressed
// key to its handler (the video player's Escape). Keys go to what lies on top: while a view from
// outside its superview covers it (an alert over the player), the catcher leaves each key to the
// scene, which gives Escape to that view's cancel button.
class KeyCatcherView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    void setKeyHandler(std::function<void(int key)> handler) { m_handler = std::move(handler); }
    bool canBecomeFirstResponder() const override { return true; }
    void keyPressed(QKeyEvent* event) override;

private:
    bool isCovered() const;

    std::function<void(int)> m_handler;
};
