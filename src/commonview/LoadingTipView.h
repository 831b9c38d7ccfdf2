#pragma once

#include "ui/View.h"

namespace ui {
class Label;
}
class ActivityIndicatorView;

// A loading notice: a grey spinner with a one-line text to its right, the pair kept centred in
// the view whatever the text's length.
class LoadingTipView : public ui::View {
    Q_OBJECT
public:
    explicit LoadingTipView(const QRectF& frame);
    ~LoadingTipView() override;

    QString tinText() const { return m_tinText; }
    void setTinText(const QString& text);
    bool animating() const { return m_animating; }
    void setAnimating(bool animating);
    // Fits the label to its text and centres the holder again.
    void ReViewPoint();

    ui::Label* tinLabel() const { return m_tinLabel; }
    ActivityIndicatorView* indicatorView() const { return m_indicatorView; }
    ui::View* tipBackView() const { return m_tipBackView; }

private:
    void LoadingTipViewInit();

    ui::View* m_tipBackView = nullptr;
    ui::Label* m_tinLabel = nullptr;
    ActivityIndicatorView* m_indicatorView = nullptr;
    QString m_tinText;
    bool m_animating = false;
};
