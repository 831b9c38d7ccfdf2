#pragma once

#include "commonview/HDTipsView.h"
#include "commonview/HDtipsViewController.h"
#include "screens/collect/HDaddMusicData.h"
#include "ui/View.h"

#include <QStringList>

// The text of the add worker's overlay while it is on a view; empty otherwise, and when no worker
// was made.
inline QString addWorkerTip()
{
    HDaddMusicData* worker = HDaddMusicData::madeInstance();
    HDtipsViewController* tips = worker ? worker->tips() : nullptr;
    return tips && tips->view() && tips->view()->superview() ? tips->_tipLayer()->tipContent() : QString();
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
