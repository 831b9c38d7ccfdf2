#pragma once

#include "ui/View.h"

#include <functional>

// The video player's own view: the bars follow its size by their resizing rules, and it asks its
// controller to place again what stands at fixed shares of the size (the end screen's buttons,
// the logo, the spinner, the toast) each time the size changed.
class MVPlayerRootView : public ui::View {
    Q_OBJECT
public:
    using ui::View::View;

    void setLayoutHandler(std::function<void()> handler) { m_layout = std::move(handler); }

protected:
    void layoutSubviews() override;

private:
    std::function<void()> m_layout;
};
