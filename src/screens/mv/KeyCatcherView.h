#pragma once

#include "ui/View.h"

#include <functional>

// A plain view that takes the keyboard while it is the first responder and hands each pressed
// key to its handler (the video player's Escape).
class KeyCatcherView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    void setKeyHandler(std::function<void(int key)> handler) { m_handler = std::move(handler); }
    bool canBecomeFirstResponder() const override { return true; }
    void keyPressed(QKeyEvent* event) override;

private:
    std::function<void(int)> m_handler;
};
