#pragma once

#include "commonview/HDTipsView.h"
#include "platform/ManualClock.h"
#include "commonview/HDtipsViewController.h"
#include "screens/collect/HDaddMusicData.h"
#include "ui/View.h"

#include <QStringList>

#include <string>

// The text of the add worker's overlay while it is on a view; empty otherwise, and when no worker
// was made.
inline QString addWorkerTip()
{
    HDaddMusicData* worker = HDaddMusicData::madeInstance();
    HDtipsViewController* tips = worker ? worker->tips() : nullptr;
    return tips && tips->view() && tips->view()->superview() ? tips->_tipLayer()->tipContent() : QString();
}

// Empty when the add worker's overlay shows text now and goes exactly a second later on clock;
// else what was seen instead.
inline std::string workerTipForASecond(platform::ManualClock& clock, const QString& text)
{
    if (addWorkerTip() != text)
        return "shown: \"" + addWorkerTip().toStdString() + "\"";
    clock.advance(HDaddMusicData::kTipMs - 1);
    if (addWorkerTip() != text)
        return "went early";
    clock.advance(1);
    return addWorkerTip().isEmpty() ? std::string() : "stayed past a second";
}

// The texts of the tip bubbles shown under view, in tree order: what the user sees of every
// overlay and bubble laid over it.
inline QStringList shownTipTexts(const ui::View* view)
{
    QStringList texts;
    if (view->isHidden() || view->alpha() <= 0)
        return texts;
    if (const auto* tip = qobject_cast<const HDTipsView*>(view))
        texts << tip->tipContent();
    for (const ui::View* sub : view->subviews())
        texts << shownTipTexts(sub);
    return texts;
}
