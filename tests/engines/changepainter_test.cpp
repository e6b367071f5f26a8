// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "changepainter.h"
#include "recordingwindow.h"

namespace {

// A spin panel's pixels: each cell 5 x 5 pixels at a pitch of 4, every fill over
// whatever is there, as on the window's surface.
class TPixelWindow : public TRecordingWindow {
public:
    static constexpr int Size = 4 * PaintedSites + 5;
    std::vector<std::uint8_t> Pixels = std::vector<std::uint8_t>(Size * Size, 0);
    long Fills = 0;

    void PaintCell(TMapPanel, int i, int j, TCellColour colour) override {
        ++Fills;
        for (int x = 4 * i; x < 4 * i + 5; ++x) {
            for (int y = 4 * j; y < 4 * j + 5; ++y) {
                Pixels[y * Size + x] = static_cast<std::uint8_t>(static_cast<int>(colour) + 1);
            }
        }
    }
};

// As the visiting engine paints: every cell of the corner, in sweep order.
void PaintEveryCell(TPixelWindow& window, const TSiteMap& spins, int n) {
    for (int i = 1; i <= std::min(n, PaintedSites); ++i) {
        for (int j = 1; j <= std::min(n, PaintedSites); ++j) {
            if (spins(i, j) == 1.0) {
                window.PaintCell(TMapPanel::HMin, i, j, TCellColour::Black);
            } else if (spins(i, j) == -1.0) {
                window.PaintCell(TMapPanel::HMin, i, j, TCellColour::Yellow);
            }
        }
    }
}

TEST(ChangePainter, LeavesThePixelsOfPaintingEveryCell) {
    std::mt19937 random(13);
    for (const int n : {1, 2, 3, 7, 20, 69, 70, 71, 90}) {
        for (const int pattern : {0, 1, 2}) {
            TSiteMap spins(n + 1);
            // Random spins, domains, or a checkerboard; some zero spins, never painted.
            for (int i = 1; i <= n; ++i) {
                for (int j = 1; j <= n; ++j) {
                    const bool up = pattern == 0   ? random() % 2 == 0
                                    : pattern == 1 ? (i / 9 + j / 7) % 2 == 0
                                                   : (i + j) % 2 == 0;
                    spins(i, j) = random() % 17 == 0 ? 0.0 : up ? 1.0 : -1.0;
                }
            }
            TPixelWindow reference;
            TPixelWindow byChange;
            TChangePainter painter(spins, byChange, n);
            PaintEveryCell(reference, spins, n);
            painter.PaintAll(TMapPanel::HMin);
            ASSERT_EQ(byChange.Pixels, reference.Pixels);
            for (int step = 0; step < 40; ++step) {
                // Flip a few sites, in sweep order as a sweep does.
                const int flips = static_cast<int>(random() % (step % 5 == 0 ? 200 : 6));
                std::vector<bool> flip(static_cast<std::size_t>(n * n + 1), false);
                for (int k = 0; k < flips; ++k) {
                    flip[random() % (n * n)] = true;
                }
                for (int i = 1; i <= n; ++i) {
                    for (int j = 1; j <= n; ++j) {
                        if (!flip[static_cast<std::size_t>((i - 1) * n + (j - 1))]) {
                            continue;
                        }
                        spins(i, j) = -spins(i, j);
                        if (spins(i, j) != 0.0 && i <= PaintedSites && j <= PaintedSites) {
                            painter.NoteChange(i, j);
                        }
                    }
                }
                PaintEveryCell(reference, spins, n);
                painter.PaintChanges(TMapPanel::HMin);
                ASSERT_EQ(byChange.Pixels, reference.Pixels)
                    << "N = " << n << ", pattern " << pattern << ", step " << step;
            }
            // Never more fills than painting every cell.
            EXPECT_LE(byChange.Fills, reference.Fills);
        }
    }
}

}  // namespace
