// The anchor of the start-up benchmark: an empty window of the application's size, a program of
// Qt Widgets alone, that quits at its first paint.
#include "ui/FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    ui::FirstPaintProbe::installIfAsked(&window);
    window.show();
    return app.exec();
}
