/*
 * Turns live painting into a list of closures that can be run later on another painter. record
 * points a QPainter at a device without pixels, whose engine appends steps for the state changes
 * and draw calls it receives; play runs them on a real painter. Steps hold their own copies of
 * what they need, since the caller's arrays and the recording painter are gone by then. Only
 * changes of state are recorded, so a step relies on those before it and the list has to run whole
 * and in order.
 */
#include "ui/PaintRecording.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

using Steps = std::vector<PaintRecording::Step>;

// The integer shapes a painter hands over, as the floating ones the steps repeat.
template <class To, class From>
QList<To> widened(const From* items, int count)
{
    QList<To> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(To(items[i]));
    return list;
}

// Turns each painter call into a step that repeats it. Claims every feature, so the painter
// hands over paths, images and clips as they are; text comes through the base class as outlines,
// so the steps need no font.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Steps& steps)
        : QPaintEngine(AllFeatures)
        , m_steps(steps)
    {
    }

    // A false here would leave the QPainter inactive, and nothing would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& current) override;

    void drawRects(const QRectF* rects, int count) override
    {
        // The array is the caller's and may be gone after this call, so the step keeps a list of
        // its own. Drawing steps ignore the base transform: by the time they run, it is already in
        // the painter's transform.
        const QList<QRectF> list(rects, rects + count);
        add([list](QPainter* p, const QTransform&) { p->drawRects(list); });
    }
    void drawRects(const QRect* rects, int count) override
    {
        const auto list = widened<QRectF>(rects, count);
        // The floating overload does the recording, so both kinds of call leave the same kind of
        // step.
        drawRects(list.constData(), int(list.size()));
    }
    void drawLines(const QLineF* lines, int count) override
    {
        const QList<QLineF> list(lines, lines + count);
        add([list](QPainter* p, const QTransform&) { p->drawLines(list); });
    }
    void drawLines(const QLine* lines, int count) override
    {
        const auto list = widened<QLineF>(lines, count);
        drawLines(list.constData(), int(list.size()));
    }
    void drawEllipse(const QRectF& rect) override
    {
        add([rect](QPainter* p, const QTransform&) { p->drawEllipse(rect); });
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    void drawPath(const QPainterPath& path) override
    {
        add([path](QPainter* p, const QTransform&) { p->drawPath(path); });
    }
    void drawPoints(const QPointF* points, int count) override
    {
        const QPolygonF list(QList<QPointF>(points, points + count));
        add([list](QPainter* p, const QTransform&) { p->drawPoints(list); });
    }
    void drawPoints(const QPoint* points, int count) override
    {
        const auto list = widened<QPointF>(points, count);
        drawPoints(list.constData(), int(list.size()));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        const auto list = widened<QPointF>(points, count);
        drawPolygon(list.constData(), int(list.size()), mode);
    }
    // Pixmaps belong to the thread that paints the window: the steps keep them as images.
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        // QImage shares its pixels until one side writes, so keeping it copies nothing, and
        // painting into the original later leaves the step as it was.
        add([rect, image, source, flags](QPainter* p, const QTransform&) { p->drawImage(rect, image, source, flags); });
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        const QBrush tiles(pixmap.toImage());
        add([rect, tiles, offset](QPainter* p, const QTransform&) {
            p->save();
            // The brush origin moves back by the offset, so that the pixel at offset lands on the
            // corner of rect: with rect at (10, 10) and offset (3, 0) the tiles start at (7, 10),
            // and column 3 shows at x = 10. The save and restore around it keep the recorded brush
            // origin for later steps.
            p->setBrushOrigin(rect.topLeft() - offset);
            p->fillRect(rect, tiles);
            p->restore();
        });
    }

private:
    void add(PaintRecording::Step step) { m_steps.push_back(std::move(step)); }
    void recordClip(const QPaintEngineState& current, DirtyFlags flags);

    // Owned by whoever made the device; it has to outlive the engine.
    Steps& m_steps;
};

void RecordingEngine::updateState(const QPaintEngineState& current)
{
    // Only the flagged parts are recorded; the rest still stands from earlier steps.
    const DirtyFlags flags = current.state();
    // The transform first: a clip that comes with it was given in its coordinates.
    if (flags & DirtyTransform) {
        // setTransform replaces what the painter had, so base has to be multiplied in each time.
        // The recorded transform applies first, then base: with a move by 10 and a base that
        // doubles, x = 5 becomes 15, then 30.
        const QTransform transform = current.transform();
        add([transform](QPainter* p, const QTransform& base) { p->setTransform(transform * base); });
    }
    if (flags & DirtyPen)
        add([pen = current.pen()](QPainter* p, const QTransform&) { p->setPen(pen); });
    if (flags & DirtyBrush)
        add([brush = current.brush()](QPainter* p, const QTransform&) { p->setBrush(brush); });
    if (flags & DirtyBrushOrigin)
        add([origin = current.brushOrigin()](QPainter* p, const QTransform&) { p->setBrushOrigin(origin); });
    if (flags & DirtyBackground)
        add([brush = current.backgroundBrush()](QPainter* p, const QTransform&) { p->setBackground(brush); });
    if (flags & DirtyBackgroundMode)
        add([mode = current.backgroundMode()](QPainter* p, const QTransform&) { p->setBackgroundMode(mode); });
    if (flags & DirtyOpacity)
        add([opacity = current.opacity()](QPainter* p, const QTransform&) { p->setOpacity(opacity); });
    if (flags & DirtyCompositionMode)
        add([mode = current.compositionMode()](QPainter* p, const QTransform&) { p->setCompositionMode(mode); });
    if (flags & DirtyHints)
        add([hints = current.renderHints()](QPainter* p, const QTransform&) {
            // Turning hints on only adds to those already on, so all are cleared first; otherwise
            // a hint switched off while recording would stay on in playback.
            p->setRenderHints(p->renderHints(), false);
            p->setRenderHints(hints, true);
        });
    recordClip(current, flags);
}

void RecordingEngine::recordClip(const QPaintEngineState& current, DirtyFlags flags)
{
    if (flags & (DirtyClipPath | DirtyClipRegion)) {
        // The operation is kept with the shape, because an intersecting clip means something only
        // on top of the clips played before it.
        const Qt::ClipOperation op = current.clipOperation();
        // A painter turns a clip that is merely switched off on again; one replaced by no clip
        // it does not.
        if (op == Qt::NoClip)
            add([](QPainter* p, const QTransform&) { p->setClipRegion(QRegion(), Qt::NoClip); });
        else if (flags & DirtyClipPath)
            add([path = current.clipPath(), op](QPainter* p, const QTransform&) { p->setClipPath(path, op); });
        else
            add([region = current.clipRegion(), op](QPainter* p, const QTransform&) { p->setClipRegion(region, op); });
    }
    // Comes after the shape, since setting a clip also switches clipping on; the other way round,
    // a clip recorded as off would end up on.
    if (flags & DirtyClipEnabled)
        add([on = current.isClipEnabled()](QPainter* p, const QTransform&) { p->setClipping(on); });
}

void RecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    const QPolygonF polygon(QList<QPointF>(points, points + count));
    add([polygon, mode](QPainter* p, const QTransform&) {
        // The last two modes differ where an outline crosses itself: the middle of a five-pointed
        // star drawn in one line is wound twice, so winding fills it and odd-even leaves it empty.
        switch (mode) {
        case PolylineMode: p->drawPolyline(polygon); break;
        case ConvexMode: p->drawConvexPolygon(polygon); break;
        case WindingMode: p->drawPolygon(polygon, Qt::WindingFill); break;
        case OddEvenMode: p->drawPolygon(polygon, Qt::OddEvenFill); break;
        }
    });
}

// A device of the given size that paints nowhere; its resolution is an image's, so that text
// sized in points takes the same pixels as in an image.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(const QSize& size, Steps& steps)
        : m_size(size)
        , m_engine(steps)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // Made once and only asked for its resolution; its own size plays no part.
        static const QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Pixels to millimetres at 25.4 to the inch: 960 pixels at 96 dpi give 254.
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / reference.logicalDpiX());
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / reference.logicalDpiY());
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return reference.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return reference.logicalDpiY();
        // One unit is one pixel here; a larger scale comes in through base when the steps are
        // played.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine is const but has to hand out an engine the painter can change.
    mutable RecordingEngine m_engine;
};

} // namespace

PaintRecording PaintRecording::record(const QSize& size, const Paint& paint)
{
    auto steps = std::make_shared<Steps>();
    {
        // The inner scope ends the painter before its device, and both before the steps are handed
        // on. paint must hold a function, as calling an empty std::function throws.
        RecordingDevice device(size, *steps);
        QPainter painter(&device);
        paint(&painter);
    }
    PaintRecording recording;
    recording.m_size = size;
    // From here the list is const, which lets copies of the recording share it and play it on
    // several threads.
    recording.m_steps = std::move(steps);
    return recording;
}

void PaintRecording::play(QPainter* painter, const QTransform& base) const
{
    if (!m_steps)
        return;
    painter->save();
    // Replaces the painter's own transform instead of adding to it; a caller who wants that one
    // kept passes it as base. The save and restore around the steps undo their pens, clips and
    // other state.
    painter->setTransform(base);
    for (const Step& step : *m_steps)
        step(painter, base);
    painter->restore();
}

} // namespace ui
