// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <string>
#include <vector>

#include "offscreenwindow.h"
#include "programoptions.h"
#include "tform1.h"

int main(int argc, char* argv[]) {
    // Options first, so that --help and --version work without a display.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const TProgramOptions options = ParseProgramOptions(arguments);
    switch (options.Action) {
        case TProgramOptions::TAction::PrintHelp:
            std::fputs(HelpText("exchange-bias").c_str(), stdout);
            return 0;
        case TProgramOptions::TAction::PrintVersion:
            std::fputs(VersionText("exchange-bias", EB_VERSION).c_str(), stdout);
            return 0;
        case TProgramOptions::TAction::Refuse:
            std::fprintf(stderr, "exchange-bias: %s\nTry 'exchange-bias --help'.\n",
                         options.Problem.c_str());
            return 2;
        case TProgramOptions::TAction::RenderPng:
            return RenderWindowPng(options, argv[0]);
        case TProgramOptions::TAction::OpenWindow:
            break;
    }

    // The layout is in fixed pixels: scale by whole factors only, never up by a fraction.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/exchange-bias.png")));
    TForm1 Form1;
    if (options.Seed) {
        Form1.SeedClock = SeedSequence(*options.Seed);
    }
    Form1.show();
    return app.exec();
}
