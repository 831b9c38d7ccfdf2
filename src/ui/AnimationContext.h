#pragma once

#include "ui/Animator.h"

#include <QEasingCurve>
#include <memory>

namespace ui {

// The animation block being recorded, as the views' setters see it; null outside any block.
struct AnimationContext {
    std::shared_ptr<Animator::Transaction> transaction;
    qint64 delayMs = 0;
    qint64 durationMs = 0;
    QEasingCurve curve;

    static const AnimationContext* current();
};

} // namespace ui
