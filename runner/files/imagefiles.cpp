// SPDX-License-Identifier: MIT
#include "imagefiles.h"

#include <QBuffer>
#include <QLineEdit>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "outputfiles.h"
#include "scanvalues.h"
#include "textconversion.h"
#include "tform1.h"
#include "wholemapimage.h"

void WritePngAtomically(const std::filesystem::path& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error(path.string() + ": cannot encode the image");
    }
    WriteFileAtomically(path, bytes.toStdString());
}

void WriteMapImages(const std::filesystem::path& folder, const TWholeMaps& maps) {
    const std::pair<TMapPanel, const char*> files[] = {
        {TMapPanel::Lee, "exchange-constants.png"},
        {TMapPanel::Energy, "exchange-energy.png"},
        {TMapPanel::HMin, "spins-hmin.png"},
        {TMapPanel::HMax, "spins-hmax.png"},
    };
    std::filesystem::create_directories(folder);
    for (const auto& [panel, name] : files) {
        const QImage image = WholeMapImage(maps.Map(panel), panel);
        if (!image.isNull()) {
            WritePngAtomically(folder / name, image);
        }
    }
}

namespace {

// A text the window's conversion reads as exactly this value: the shortest one that
// reads back with strtold, else one with more digits; nothing if none does.
std::optional<std::string> TextReadAs(long double value) {
    std::optional<std::string> text = ShortestExtendedText(value);
    for (int digits = 18; digits <= 24; ++digits) {
        if (TextToReal(ToUtf32(*text), U'.') == value) {
            return text;
        }
        char buffer[64];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                std::chars_format::general, digits);
        text = std::string(buffer, end);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QImage> RenderWindowAfterRealization(const TRunParameters& parameters,
                                                   std::uint32_t seed) {
    TForm1 form;
    form.SetDecimalSeparator(U'.');
    for (int k = 0; k < ParameterCount; ++k) {
        std::optional<std::string> text = parameters.Texts[k];
        if (parameters.Exact[k]) {
            text = TextReadAs(*parameters.Exact[k]);
            if (!text) {
                return std::nullopt;
            }
        }
        form.Box(ParameterOptions[k].Parameter)->setText(QString::fromStdString(*text));
    }
    form.SeedClock = [seed] { return seed; };
    std::optional<QString> failure;
    form.ErrorDisplay = [&failure](const QString& message) { failure = message; };
    form.Button1Click();
    form.Button2Click();
    form.Button3Click();
    if (failure) {
        throw std::runtime_error("window.png: " + failure->toStdString());
    }
    QImage image(form.size(), QImage::Format_RGB32);
    form.render(&image);
    return image;
}
