#pragma once

#include <QPointer>
#include <QWidget>

// The window a web page shows in: frameless, of its own, kept over its anchor (a plain child
// widget of the application's window that the platform places, shows and hides) and shown
// exactly while the anchor shows. The page draws through OpenGL; were it a child widget of the
// application's window, Qt would switch that whole window to OpenGL composition by destroying
// and making it anew, black until the engine had started and drawn, seconds on a busy machine.
// In a window of its own only the page's area waits for it. A child of the anchor, so it goes
// with it.
class PageWindow : public QWidget {
    Q_OBJECT
public:
    explicit PageWindow(QWidget* anchor);
    ~PageWindow() override;

    // The widget the page lies in; it fills the window.
    void setContent(QWidget* content);
    // Stops following the anchor and leaves it, hidden: the anchor's going no longer takes the
    // window and the page with it.
    void leaveAnchor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void watchTopLevel();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_topLevel;
    QPointer<QWidget> m_content;
};
