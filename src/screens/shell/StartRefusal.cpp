#include "screens/shell/StartRefusal.h"

#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Window.h"

#include <QEvent>
#include <QEventLoop>

namespace {

// Ends the wait when the box is dismissed or its window closed. The application's main loop has
// not started, so its signal that the last window closed never comes.
class EndOfWait : public QObject, public ui::AlertViewDelegate {
public:
    explicit EndOfWait(QEventLoop& loop)
        : m_loop(loop)
    {
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView*, int) override { m_loop.quit(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void StartRefusal::show(const QString& message)
{
    ui::Window window;
    window.makeKeyAndVisible();
    QEventLoop loop;
    EndOfWait ending(loop);
    window.installEventFilter(&ending);
    // The title and button of the application's one-button message box.
    auto* alert = new ui::AlertView(QStringLiteral("..."), message, &ending, QStringLiteral("收到"));
    if (!alert->show()) {
        delete alert;
        return;
    }
    loop.exec();
}
