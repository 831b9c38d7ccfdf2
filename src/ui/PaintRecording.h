#pragma once

#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace ui {

// Painting kept as a list of painter steps, so that the pixels can be made on another thread than
// the one that painted. Recording walks what paints (views live on the main thread) and is cheap:
// images are kept shared, text as its outlines; playing does the blending. A copy shares the steps.
class PaintRecording {
public:
    using Paint = std::function<void(QPainter*)>;

    PaintRecording() = default;

    // The painting of paint on a device of that size. Called where paint may run.
    static PaintRecording record(const QSize& size, const Paint& paint);

    QSize size() const { return m_size; }
    bool isEmpty() const { return !m_steps || m_steps->empty(); }
    // Paints the steps into painter, the recorded device mapped by base. Any thread.
    void play(QPainter* painter, const QTransform& base = QTransform()) const;

    using Step = std::function<void(QPainter*, const QTransform& base)>;

private:
    QSize m_size;
    std::shared_ptr<const std::vector<Step>> m_steps;
};

} // namespace ui
