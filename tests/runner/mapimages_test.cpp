// SPDX-License-Identifier: MIT
// The runner writes its map images with libpng; the files must be the bytes Qt's image
// writer made of the same pixels, which is how the maps have always been written (and
// how the window still saves them). No application object exists in this process, as
// none exists in the runner.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "imagefiles.h"
#include "pngencoder.h"
#include "wholemapimage.h"

namespace {

std::string QtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A map whose cells come in runs of random length, as domains do, with uncoloured
// sites among them; `runs` 1 gives independent cells.
TWholeMap RandomMap(int size, int runs, std::mt19937& random) {
    TWholeMap map;
    map.Size = size;
    map.Cells.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    std::uniform_int_distribution<int> cell(0, 4);
    std::uniform_int_distribution<int> length(1, runs);
    for (std::size_t k = 0; k < map.Cells.size();) {
        const auto value = static_cast<std::uint8_t>(cell(random));
        for (int n = length(random); n > 0 && k < map.Cells.size(); --n) {
            map.Cells[k++] = value;
        }
    }
    return map;
}

TEST(MapImages, AreTheBytesQtsWriterMakesOfTheSamePixels) {
    std::mt19937 random(20240611);
    const auto folder =
        std::filesystem::temp_directory_path() / ("eb-map-images-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const int size : {1, 2, 3, 17, 70, 301, 700}) {
        for (const int runs : {1, 40}) {
            for (const TMapPanel panel :
                 {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin, TMapPanel::HMax}) {
                const TWholeMap map = RandomMap(size, runs, random);
                const std::filesystem::path path = folder / "map.png";
                WriteMapImage(path, map, panel);
                ASSERT_EQ(FileBytes(path), QtPng(WholeMapImage(map, panel)))
                    << "size " << size << ", runs " << runs << ", panel "
                    << static_cast<int>(panel);
            }
        }
    }
    std::filesystem::remove_all(folder);
}

// Any colour, any shape: the encoder, not only the maps' five colours.
TEST(PngEncoder, MakesQtsBytesOfAnyOpaqueImage) {
    std::mt19937 random(7);
    const struct {
        int Width;
        int Height;
        std::uint32_t Mask;  // few colours compress differently from noise
    } cases[] = {{1, 1, 0xFFFFFF},   {5, 3, 0xFFFFFF},     {640, 2, 0x808080},
                 {3, 500, 0xFFFFFF}, {400, 300, 0xFFFFFF}, {400, 300, 0x000101}};
    for (const auto& c : cases) {
        QImage image(c.Width, c.Height, QImage::Format_RGB32);
        for (int y = 0; y < c.Height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < c.Width; ++x) {
                line[x] = 0xFF000000u | (static_cast<std::uint32_t>(random()) & c.Mask);
            }
        }
        const std::string png = RgbPng(c.Width, c.Height, [&](int y, std::uint32_t* pixels) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < c.Width; ++x) {
                pixels[x] = line[x] & 0xFFFFFFu;
            }
        });
        EXPECT_EQ(png, QtPng(image)) << c.Width << " x " << c.Height;
    }
}

TEST(MapImages, AnEmptyMapWritesNoFile) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("eb-empty-map-" + std::to_string(getpid()) + ".png");
    WriteMapImage(path, TWholeMap{}, TMapPanel::Lee);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
