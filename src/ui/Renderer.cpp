/*
 * Paints a view and its subviews by walking the graphics items directly, without a scene's own
 * drawing. render and record share that walk and differ only in where it paints: into an image, or
 * into a list of steps. Transforms and clips build up in the painter on the way down, opacity in
 * an argument.
 */
#include "ui/Renderer.h"

#include "ui/View.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

namespace ui {

namespace {

// Children are clipped to their view's shape, as the window clips them: a round view's to its
// circle. A plain rectangle stays a rectangle clip, as the window keeps it.
void clipToShape(QPainter* painter, const QGraphicsItem* item)
{
    const QPainterPath shape = item->shape();
    QPainterPath box;
    box.addRect(item->boundingRect());
    if (shape == box)
        painter->setClipRect(item->boundingRect(), Qt::IntersectClip);
    else
        painter->setClipPath(shape, Qt::IntersectClip);
}

void paintTree(QPainter* painter, QGraphicsItem* item, qreal opacity)
{
    if (!item->isVisible())
        return;
    // setOpacity replaces the painter's value, so the product is carried down by hand: 0.5 inside
    // 0.5 paints at 0.25. At zero the whole subtree is skipped.
    opacity *= item->opacity();
    if (opacity <= 0)
        return;
    painter->setOpacity(opacity);
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    item->paint(painter, &option, nullptr);

    QList<QGraphicsItem*> children = item->childItems();
    // Stable, so children of equal z keep the order childItems gave them.
    std::stable_sort(children.begin(), children.end(),
                     [](QGraphicsItem* a, QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    const bool clips = item->flags() & QGraphicsItem::ItemClipsChildrenToShape;
    painter->save();
    if (clips)
        clipToShape(painter, item);
    for (QGraphicsItem* child : std::as_const(children)) {
        painter->save();
        // Added to the parent's transform; the restore after each child keeps it from reaching the
        // next one.
        painter->setTransform(child->itemTransform(item), true);
        paintTree(painter, child, opacity);
        painter->restore();
    }
    painter->restore();
}

// Its own alpha counts, its place in the superview does not.
void paintView(QPainter* painter, const View* view, qreal scale)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter->scale(scale, scale);
    paintTree(painter, const_cast<View*>(view), 1.0);
}

} // namespace

QImage Renderer::render(const View* view, qreal scale)
{
    if (!view)
        return {};
    const QSize size = (view->presentedFrame().size() * scale).toSize();
    // At least one pixel each way, as a QPainter cannot paint on an empty image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintView(&painter, view, scale);
    return image;
}

PaintRecording Renderer::record(const View* view)
{
    if (!view)
        return {};
    const QSize size = view->presentedFrame().size().toSize().expandedTo(QSize(1, 1));
    // The view is used only until record returns; playing the steps does not touch it.
    return PaintRecording::record(size, [view](QPainter* painter) { paintView(painter, view, 1.0); });
}

bool Renderer::savePng(const View* view, const QString& path, qreal scale)
{
    // A null view gives a null image, whose save returns false.
    return render(view, scale).save(path, "PNG");
}

} // namespace ui
