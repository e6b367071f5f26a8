// SPDX-License-Identifier: MIT
#include "offscreenwindow.h"

#include <QApplication>
#include <QLineEdit>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "atomicfiles.h"
#include "tform1.h"

extern char** environ;

namespace {

constexpr const char* ProgramName = "exchange-bias";

// Qt's variables (scale factors, fonts' resolution, style, platform and its theme) would
// change the picture: none is read, and the platform is the offscreen one, which opens no
// window and needs no display.
void UseOffscreenPlatformOnly() {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("QT_", 0) == 0) {
            names.push_back(variable.substr(0, variable.find('=')));
        }
    }
    for (const std::string& name : names) {
        unsetenv(name.c_str());
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform's start-up notes (no runtime folder, no fonts database cache)
    // are no concern of whoever asked for the picture.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s: %s\n", ProgramName, text.toLocal8Bit().constData());
        }
    });
}

int Failed(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, message.c_str());
    return 1;
}

bool WriteToStandardOutput(const QByteArray& bytes) {
    const auto size = static_cast<std::size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0;
}

}  // namespace

int RenderWindowPng(const TProgramOptions& options, const char* program) {
    UseOffscreenPlatformOnly();
    int argumentCount = 1;
    char* arguments[] = {const_cast<char*>(program), nullptr};
    QApplication application(argumentCount, arguments);
    std::setlocale(LC_NUMERIC, "C");

    TForm1 form;
    form.SetDecimalSeparator(U'.');
    for (const auto& [parameter, text] : options.BoxTexts) {
        form.Box(parameter)->setText(QString::fromStdString(text));
    }
    if (options.Seed) {
        form.SeedClock = SeedSequence(*options.Seed);
    }
    std::optional<QString> failure;
    form.ErrorDisplay = [&failure](const QString& message) { failure = message; };
    form.Button1Click();
    form.Button2Click();
    form.Button3Click();
    if (failure) {
        return Failed(failure->toStdString());
    }

    const QByteArray png = form.WindowPng();
    if (options.RenderPath == "-") {
        return WriteToStandardOutput(png)
                   ? 0
                   : Failed(std::string("cannot write to standard output: ") +
                            std::strerror(errno));
    }
    const QString problem = WriteFilesWhole({{QString::fromStdString(options.RenderPath), png}});
    return problem.isEmpty() ? 0 : Failed(problem.toStdString());
}
