#include <QApplication>
#include <QIcon>

#include "tform1.h"

int main(int argc, char* argv[]) {
    // The layout is in fixed pixels: scale by whole factors only, never up by a fraction.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/exchange-bias.png")));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
