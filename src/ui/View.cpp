/*
 * Keeps a tree of rectangular views on Qt's graphics items, each with model values (frame, alpha,
 * transform, background) that change at once and presented values that Qt paints. Setters store
 * the model value, then send the presented one through animateChange, which applies it directly or
 * hands it to the animator when an animation context is current. Autoresizing and hit-testing read
 * the model, while painting and point conversion follow what is presented. Inserting and removing
 * keep the subview list, the Qt parent item and the z-values in step. The scene holds the first
 * responder, which is dropped before its view leaves.
 */
#include "ui/View.h"

#include "ui/AnimationContext.h"
#include "ui/GestureRecognizer.h"
#include "ui/MainThreadCheck.h"
#include "ui/Scene.h"
#include "ui/Touch.h"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>

namespace ui {

namespace {

// One axis of autoresizing: the change of the superview's length is shared among the flexible
// parts (leading margin, length, trailing margin) in proportion to their present lengths, or
// evenly when those are all zero; fixed parts keep their lengths.
void resizeAxis(qreal& origin, qreal& length, qreal oldParent, qreal newParent, bool flexLead, bool flexLength,
                bool flexTrail)
{
    const qreal delta = newParent - oldParent;
    if (delta == 0 || !(flexLead || flexLength || flexTrail))
        return;
    const qreal lead = origin;
    // The trailing margin is not stored but follows from the other two lengths. It is negative
    // when the view sticks out past its superview, and then counts as zero in the sharing.
    const qreal trail = oldParent - origin - length;
    qreal total = 0;
    int parts = 0;
    if (flexLead)
        total += qMax<qreal>(0, lead), ++parts;
    if (flexLength)
        total += qMax<qreal>(0, length), ++parts;
    if (flexTrail)
        total += qMax<qreal>(0, trail), ++parts;
    // With the superview going from 100 to 150, a lead of 20, a length of 60 and both flexible,
    // the total is 80: the lead gains 12.5 and the length 37.5, so the fixed trailing margin stays
    // 20.
    auto share = [&](qreal part) { return total > 0 ? delta * qMax<qreal>(0, part) / total : delta / parts; };
    const qreal leadShare = flexLead ? share(lead) : 0;
    const qreal lengthShare = flexLength ? share(length) : 0;
    origin += leadShare;
    length = qMax<qreal>(0, length + lengthShare);
}

// Qt applies the leftmost factor first: the centre moves to the origin, the transform acts there,
// and the centre moves back. Without this a rotation would turn the view about its top-left
// corner.
QTransform aboutCentre(const QTransform& transform, const QSizeF& size)
{
    if (transform.isIdentity())
        return transform;
    const qreal cx = size.width() / 2, cy = size.height() / 2;
    return QTransform::fromTranslate(-cx, -cy) * transform * QTransform::fromTranslate(cx, cy);
}

// Subviews stack by z-value in the order of their list. The view placed at `at` takes a value
// between its neighbours', so that a build adding thousands of views one after another does not
// set every sibling's value on each insert. False when the neighbours leave no room between them:
// then all must be numbered again.
bool stackBetweenNeighbours(const QList<View*>& views, qsizetype at)
{
    const bool hasBelow = at > 0;
    const bool hasAbove = at + 1 < views.size();
    const qreal below = hasBelow ? views[at - 1]->zValue() : 0;
    const qreal above = hasAbove ? views[at + 1]->zValue() : 0;
    qreal z = 0;
    if (hasBelow && hasAbove) {
        z = below + (above - below) / 2;
        // Repeated inserts at one spot halve the gap (1.5, 1.25, 1.125 and so on) until the
        // midpoint rounds to a neighbour. Neighbours with equal values fail here too.
        if (!(below < z && z < above))
            return false;
    } else if (hasBelow) {
        z = below + 1;
    } else if (hasAbove) {
        // Going behind a sibling at 0 gives -1. Qt still paints a child with a negative value over
        // its parent unless a flag on the item says otherwise.
        z = above - 1;
    }
    views[at]->setZValue(z);
    return true;
}

// Brings a presented value to its new model value, and returns whether that is animated. The key
// names the property, so that a later change finds the track of the same property.
template <typename Value, typename Present>
bool animateChange(View* view, int key, const Value& from, const Value& to, Present present)
{
    const AnimationContext* context = AnimationContext::current();
    if (!context) {
        // A track still running would go on presenting its own values over the one set here, so it
        // has to end first.
        Animator::instance()->cancelTrack(view, key);
        present(to);
        return false;
    }
    Animator::instance()->addTrack(context->transaction, view, key, QVariant::fromValue(from), QVariant::fromValue(to),
                                   context->delayMs, context->durationMs, context->curve,
                                   [present](const QVariant& value) { present(value.value<Value>()); });
    return true;
}

} // namespace

View::View(const QRectF& frame)
{
    checkMainThread(Q_FUNC_INFO);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, false);
    setAcceptedMouseButtons(Qt::NoButton);
    m_frame = frame;
    // The first frame is presented directly, not through animateChange, so a view created inside
    // an animation does not grow from an empty rectangle.
    presentFrame(frame);
}

View::~View()
{
    checkMainThread(Q_FUNC_INFO);
    // The tracks' callbacks hold a bare pointer to this view, so they must be gone before it is.
    Animator::instance()->cancelTracksOf(this);
    dropFirstResponderWithin(false);
    // Children go first, while this view is still whole, so that they can leave its list.
    const QList<View*> children = m_subviews;
    for (View* child : children)
        delete child;
    if (m_superview)
        m_superview->m_subviews.removeOne(this);
    else if (auto* owner = viewScene())
        owner->forgetRoot(this);
}

void View::setFrame(const QRectF& frame)
{
    checkMainThread(Q_FUNC_INFO);
    const QSizeF oldSize = m_frame.size();
    m_frame = frame;
    // The animation starts from the presented frame, so a change made halfway through another one
    // continues from where the view is seen.
    animateChange(this, FrameKey, m_presentedFrame, frame, [this](const QRectF& f) { presentFrame(f); });
    // A mere move needs no layout. After a resize the subviews are first autoresized, then
    // layoutSubviews has the last word on their frames.
    if (oldSize != frame.size()) {
        resizeSubviews(oldSize);
        // Cleared before the layout, so that a queued layoutIfNeeded finds nothing to do while a
        // request made during layoutSubviews still counts.
        m_layoutPending = false;
        layoutSubviews();
    }
}

void View::setCenter(const QPointF& center)
{
    QRectF frame = m_frame;
    frame.moveCenter(center);
    setFrame(frame);
}

void View::setBoundsOrigin(const QPointF& origin)
{
    checkMainThread(Q_FUNC_INFO);
    if (origin == m_boundsOrigin)
        return;
    m_boundsOrigin = origin;
    // The subviews' frames stay as they are; only their item positions shift. This takes effect at
    // once, even inside an animation.
    for (View* child : std::as_const(m_subviews))
        child->placeInSuperview();
}

void View::setAlpha(qreal alpha)
{
    checkMainThread(Q_FUNC_INFO);
    alpha = qBound<qreal>(0, alpha, 1);
    m_alpha = alpha;
    animateChange(this, AlphaKey, opacity(), alpha, [this](qreal a) { setOpacity(a); });
}

void View::setAffineTransform(const QTransform& transform)
{
    checkMainThread(Q_FUNC_INFO);
    m_transform = transform;
    animateChange(this, TransformKey, m_presentedTransform, transform,
                  [this](const QTransform& t) { presentTransform(t); });
}

void View::setBackgroundColor(const QColor& color)
{
    checkMainThread(Q_FUNC_INFO);
    // An invalid colour means no background.
    m_background = color.isValid() ? color : QColor(Qt::transparent);
    // Animating from clear fades the colour in rather than passing through black.
    QColor from = m_presentedBackground;
    // Going from clear to red starts at red with alpha 0, so only the alpha changes on the way.
    if (from.alpha() == 0) {
        from = m_background;
        from.setAlpha(0);
    }
    animateChange(this, BackgroundKey, from, m_background, [this](const QColor& c) {
        m_presentedBackground = c;
        update();
    });
}

void View::setHidden(bool hidden)
{
    checkMainThread(Q_FUNC_INFO);
    m_hidden = hidden;
    setVisible(!hidden);
    // A hidden view, or one inside it, must not keep receiving keys.
    if (hidden)
        dropFirstResponderWithin();
}

void View::setClipsToBounds(bool clips)
{
    checkMainThread(Q_FUNC_INFO);
    m_clips = clips;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
}

void View::presentFrame(const QRectF& frame)
{
    if (frame.size() != m_presentedFrame.size()) {
        // Qt must hear of the change while boundingRect still gives the old size, so this comes
        // before m_presentedFrame is set.
        prepareGeometryChange();
        m_presentedFrame = frame;
        // The centre moves with the size, so the item's transform has to be built again.
        presentTransform(m_presentedTransform);
    } else {
        m_presentedFrame = frame;
    }
    placeInSuperview();
}

void View::presentTransform(const QTransform& transform)
{
    // Stored without the centring, so that presentFrame can centre it again for another size.
    m_presentedTransform = transform;
    setTransform(aboutCentre(transform, m_presentedFrame.size()));
}

void View::placeInSuperview()
{
    // A subview at y 300 in a superview whose bounds origin is at y 250 gets item position 50.
    const QPointF origin = m_superview ? m_superview->m_boundsOrigin : QPointF();
    setPos(m_presentedFrame.topLeft() - origin);
}

void View::resizeSubviews(const QSizeF& oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    const QSizeF newSize = m_frame.size();
    // A copy, because setFrame runs the child's layoutSubviews, which is free to change the tree.
    const QList<View*> children = m_subviews;
    for (View* child : children) {
        const int mask = child->m_autoresizing;
        if (mask == AutoresizingNone)
            continue;
        QRectF f = child->m_frame;
        qreal x = f.x(), w = f.width(), y = f.y(), h = f.height();
        resizeAxis(x, w, oldSize.width(), newSize.width(), mask & FlexibleLeftMargin, mask & FlexibleWidth,
                   mask & FlexibleRightMargin);
        resizeAxis(y, h, oldSize.height(), newSize.height(), mask & FlexibleTopMargin, mask & FlexibleHeight,
                   mask & FlexibleBottomMargin);
        // Going through setFrame carries the resize down to the child's own subviews and lets it
        // join a current animation.
        child->setFrame(QRectF(x, y, w, h));
    }
}

void View::addSubview(View* view) { insertSubview(view, m_subviews.size()); }

void View::insertSubview(View* view, qsizetype index)
{
    checkMainThread(Q_FUNC_INFO);
    // Inserting a view into itself or into one of its own descendants would make a cycle, so the
    // call does nothing.
    if (!view || view == this || isDescendantOf(view))
        return;
    if (view->m_superview == this) {
        // The view is taken out first, so the index counts the list without it.
        m_subviews.removeOne(view);
    } else {
        view->detachFromSuperview();
        view->setParentItem(this);
        view->m_superview = this;
    }
    const qsizetype at = qBound<qsizetype>(0, index, m_subviews.size());
    m_subviews.insert(at, view);
    if (!stackBetweenNeighbours(m_subviews, at))
        restack();
    view->placeInSuperview();
    // A view kept from painting under a cover (CoveredViews) shows again wherever it is put.
    view->setVisible(!view->m_hidden);
    view->didMoveToSuperview();
}

void View::insertSubviewBelow(View* view, View* sibling)
{
    const qsizetype at = m_subviews.indexOf(sibling);
    if (at < 0) {
        addSubview(view);
        return;
    }
    // Moving a view that already sits below the sibling shifts the sibling down by one.
    const qsizetype own = m_subviews.indexOf(view);
    // In [A, B, C], putting A below C finds C at 2 and passes 1, as C moves to 1 once A is out;
    // the result is [B, A, C].
    insertSubview(view, own >= 0 && own < at ? at - 1 : at);
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    const qsizetype at = m_subviews.indexOf(sibling);
    if (at < 0) {
        addSubview(view);
        return;
    }
    // Moving a view that already sits below the sibling shifts the sibling down by one.
    const bool below = m_subviews.indexOf(view) >= 0 && m_subviews.indexOf(view) < at;
    // In [A, B, C], putting A above B passes 1, B's old place, which gives [B, A, C].
    insertSubview(view, below ? at : at + 1);
}

void View::bringSubviewToFront(View* view)
{
    if (view && view->m_superview == this)
        insertSubview(view, m_subviews.size());
}

void View::sendSubviewToBack(View* view)
{
    if (view && view->m_superview == this)
        insertSubview(view, 0);
}

void View::restack()
{
    for (qsizetype i = 0; i < m_subviews.size(); ++i)
        m_subviews[i]->setZValue(qreal(i));
}

void View::detachFromSuperview()
{
    // This has to come first: the responder is looked up through the scene, which the view is
    // about to leave.
    dropFirstResponderWithin();
    if (m_superview) {
        m_superview->m_subviews.removeOne(this);
        m_superview = nullptr;
        setParentItem(nullptr);
    }
    // Clearing the parent item leaves the view in the scene as a top-level item, so it must be
    // removed from there as well. The view is not deleted.
    if (QGraphicsScene* s = scene()) {
        if (auto* owner = qobject_cast<Scene*>(s))
            owner->forgetRoot(this);
        s->removeItem(this);
    }
}

void View::removeFromSuperview()
{
    checkMainThread(Q_FUNC_INFO);
    // Read before detaching, so that a view which was nowhere gets no didMoveToSuperview.
    const bool had = m_superview || scene();
    detachFromSuperview();
    // With no superview left, its bounds origin no longer counts and the frame alone gives the
    // position.
    placeInSuperview();
    if (had)
        didMoveToSuperview();
}

// A view on its way out holds no first responder, and tells nobody (tell = false): its own class
// and those of the views that hold it are already gone when the base destructor runs, and a
// field's delegate is often such a view, which an end-of-editing call would reach half destroyed.
void View::dropFirstResponderWithin(bool tell)
{
    Scene* owner = viewScene();
    if (!owner)
        return;
    View* responder = owner->firstResponder();
    if (!responder || !(responder == this || responder->isDescendantOf(this)))
        return;
    if (tell)
        owner->setFirstResponder(nullptr);
    else
        owner->forgetFirstResponder();
}

bool View::isDescendantOf(const View* view) const
{
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->m_superview) {
        if (v == view)
            return true;
    }
    return false;
}

View* View::viewWithTag(int tag)
{
    // Depth first, in list order: the view itself comes before its subviews, and the first match
    // wins.
    if (m_tag == tag)
        return this;
    for (View* child : std::as_const(m_subviews)) {
        if (View* found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

Scene* View::viewScene() const { return qobject_cast<Scene*>(scene()); }

Window* View::viewWindow() const
{
    Scene* owner = viewScene();
    return owner ? owner->window() : nullptr;
}

QPointF View::convertPoint(const QPointF& point, const View* to) const
{
    // Item coordinates start at (0, 0) while a view's start at its bounds origin. With an origin
    // of (0, 100), the point (10, 120) is item point (10, 20).
    const QPointF scenePoint = mapToScene(point - m_boundsOrigin);
    if (!to)
        return scenePoint;
    return to->mapFromScene(scenePoint) + to->m_boundsOrigin;
}

QPointF View::convertPointFrom(const QPointF& point, const View* from) const
{
    const QPointF scenePoint = from ? from->mapToScene(point - from->m_boundsOrigin) : point;
    return mapFromScene(scenePoint) + m_boundsOrigin;
}

QRectF View::convertRect(const QRectF& rect, const View* to) const
{
    // Under a rotation the mapped rectangle is tilted, and the result is the upright rectangle
    // around it.
    const QPolygonF scenePoly = mapToScene(rect.translated(-m_boundsOrigin));
    if (!to)
        return scenePoly.boundingRect();
    return to->mapFromScene(scenePoly).boundingRect().translated(to->m_boundsOrigin);
}

bool View::pointInside(const QPointF& point) const { return QRectF(m_boundsOrigin, m_frame.size()).contains(point); }

QPointF View::fromSuperviewModel(const QPointF& point) const
{
    // The point and the frame share the superview's coordinates, so the superview's bounds origin
    // needs no correction here. The steps undo the position, then the transform, then add this
    // view's own origin.
    QPointF local = point - m_frame.topLeft();
    if (!m_transform.isIdentity())
        local = aboutCentre(m_transform, m_frame.size()).inverted().map(local);
    return local + m_boundsOrigin;
}

// Touches find views where their model values put them, not where an animation shows them.
View* View::hitTest(const QPointF& point)
{
    // A refusal covers the whole subtree: a subview reaching outside its superview gets no touches
    // there.
    if (m_hidden || !m_interaction || (m_alpha < 0.01 && !m_touchesWhenClear) || !pointInside(point))
        return nullptr;
    // Later subviews lie in front, so the search runs from the end of the list.
    for (qsizetype i = m_subviews.size(); i-- > 0;) {
        View* child = m_subviews[i];
        if (View* hit = child->hitTest(child->fromSuperviewModel(point)))
            return hit;
    }
    return this;
}

void View::setNeedsLayout()
{
    checkMainThread(Q_FUNC_INFO);
    if (m_layoutPending)
        return;
    // The flag merges repeated requests into one queued layout. With this view as the call's
    // context, Qt drops the call if the view is deleted before it runs.
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    checkMainThread(Q_FUNC_INFO);
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    layoutSubviews();
}

void View::setNeedsDisplay()
{
    checkMainThread(Q_FUNC_INFO);
    update();
}

QSizeF View::sizeThatFits(const QSizeF&) const { return m_frame.size(); }

void View::sizeToFit() { setFrame(QRectF(m_frame.topLeft(), sizeThatFits(m_frame.size()))); }

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    // The view becomes the recognizer's owner, and gestureRecognizers finds it through this parent
    // link.
    recognizer->setParent(this);
    recognizer->attach(this);
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    // A recognizer of another view is left alone; one of this view is deleted, so the caller's
    // pointer is dead afterwards.
    if (recognizer && recognizer->view() == this)
        delete recognizer;
}

QList<GestureRecognizer*> View::gestureRecognizers() const
{
    return findChildren<GestureRecognizer*>(QString(), Qt::FindDirectChildrenOnly);
}

void View::touchesBegan(const Touch& touch)
{
    // A touch nobody overrides climbs from superview to superview and ends without effect at the
    // root. The other three touch methods do the same.
    if (m_superview)
        m_superview->touchesBegan(touch);
}

void View::touchesMoved(const Touch& touch)
{
    if (m_superview)
        m_superview->touchesMoved(touch);
}

void View::touchesEnded(const Touch& touch)
{
    if (m_superview)
        m_superview->touchesEnded(touch);
}

void View::touchesCancelled(const Touch& touch)
{
    if (m_superview)
        m_superview->touchesCancelled(touch);
}

bool View::becomeFirstResponder()
{
    checkMainThread(Q_FUNC_INFO);
    Scene* owner = viewScene();
    if (!canBecomeFirstResponder() || !owner || m_hidden)
        return false;
    // The view that has the keys is asked to give them up, as a tap on another field asks it: one
    // that may not end its editing keeps the keys, one that may hears that it ends.
    if (View* current = owner->firstResponder(); current && current != this && !current->resignFirstResponder())
        return false;
    owner->setFirstResponder(this);
    // The scene is asked again, so the answer reflects who really holds the keys after the change.
    return owner->firstResponder() == this;
}

bool View::resignFirstResponder()
{
    checkMainThread(Q_FUNC_INFO);
    Scene* owner = viewScene();
    if (owner && owner->firstResponder() == this)
        owner->setFirstResponder(nullptr);
    // True also when the view held no keys. An override returns false to refuse, which stops
    // another view's becomeFirstResponder.
    return true;
}

bool View::isFirstResponder() const
{
    Scene* owner = viewScene();
    return owner && owner->firstResponder() == this;
}

void View::keyPressed(QKeyEvent* event) { event->ignore(); }

void View::inputMethodInput(QInputMethodEvent*) {}

// Uses the presented size, so that Qt repaints the right area while a resize is animated.
QRectF View::boundingRect() const { return QRectF(QPointF(0, 0), m_presentedFrame.size()); }

void View::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF rect = boundingRect();
    if (m_presentedBackground.alpha() > 0)
        painter->fillRect(rect, m_presentedBackground);
    // Subclasses draw over the background, and Qt then paints the subviews on top.
    draw(painter, rect);
}

void View::draw(QPainter*, const QRectF&) {}

QPointF Touch::locationIn(const View* target) const
{
    // A null source means the point is already in window coordinates.
    return target ? target->convertPointFrom(scenePos, nullptr) : scenePos;
}

QPointF Touch::previousLocationIn(const View* target) const
{
    return target ? target->convertPointFrom(previousScenePos, nullptr) : previousScenePos;
}

} // namespace ui
