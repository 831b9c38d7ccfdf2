#include "ui/EscapeKey.h"

#include "ui/Control.h"
#include "ui/Scene.h"
#include "ui/View.h"

#include <algorithm>

namespace ui {

namespace {
constexpr char kAnswersEscape[] = "answersEscape";
} // namespace

void EscapeKey::answerWith(Control* control, bool on) { control->setProperty(kAnswersEscape, on); }

bool EscapeKey::answers(const Control* control) { return control->property(kAnswersEscape).toBool(); }

Control* EscapeKey::frontmostControl(const Scene& scene)
{
    // Front to back, as the scene hit-tests: higher levels first, later additions first.
    QList<View*> roots = scene.rootViews();
    std::stable_sort(roots.begin(), roots.end(), [](View* a, View* b) { return a->zValue() < b->zValue(); });
    for (qsizetype i = roots.size(); i-- > 0;) {
        if (Control* found = frontmostIn(roots[i], scene))
            return found;
    }
    return nullptr;
}

// Depth first from the last subview: what lies in front is met first.
Control* EscapeKey::frontmostIn(View* view, const Scene& scene)
{
    if (view->isHidden())
        return nullptr;
    const QList<View*> subviews = view->subviews();
    for (qsizetype i = subviews.size(); i-- > 0;) {
        if (Control* found = frontmostIn(subviews[i], scene))
            return found;
    }
    auto* control = qobject_cast<Control*>(view);
    return control && answers(control) && reachable(control, scene) ? control : nullptr;
}

// Nothing covers its centre: a tap there lands on it, or, where it is faded out of sight (a
// screen's buttons in its simplified look), falls through it to the views it lies on. The
// centre is found where the views' model values put it, as touches find views: a panel still
// on its way in answers where it is going.
bool EscapeKey::reachable(Control* control, const Scene& scene)
{
    if (!control->isEnabled())
        return false;
    View* hit = scene.hitTest(modelPointInScene(control, control->bounds().center()));
    return hit && (hit->isDescendantOf(control) || control->isDescendantOf(hit));
}

QPointF EscapeKey::modelPointInScene(const View* view, QPointF point)
{
    for (const View* v = view; v; v = v->superview()) {
        point -= v->boundsOrigin();
        const QTransform transform = v->affineTransform();
        if (!transform.isIdentity()) {
            const qreal cx = v->width() / 2, cy = v->height() / 2;
            point = (QTransform::fromTranslate(-cx, -cy) * transform * QTransform::fromTranslate(cx, cy)).map(point);
        }
        point += v->frame().topLeft();
    }
    return point;
}

} // namespace ui
