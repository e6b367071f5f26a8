// SPDX-License-Identifier: MIT
#include "imagefiles.h"

#include <utility>

#include "outputfiles.h"
#include "pngencoder.h"
#include "wholemappixels.h"

void WriteMapImage(const std::filesystem::path& path, const TWholeMap& map, TMapPanel panel) {
    // An empty map returns before any file is touched, so an image already at that path stays as
    // it is.
    if (map.Size <= 0) {
        return;
    }
    // The encoder asks for rows counted from 0, while WholeMapRow is given rows counted from 1.
    WriteFileAtomically(path, RgbPng(map.Size, map.Size, [&](int y, std::uint32_t* pixels) {
                            WholeMapRow(map, panel, y + 1, pixels);
                        }));
}

void WriteMapImages(const std::filesystem::path& folder, const TWholeMaps& maps) {
    const std::pair<TMapPanel, const char*> files[] = {
        {TMapPanel::Lee, "exchange-constants.png"},
        {TMapPanel::Energy, "exchange-energy.png"},
        {TMapPanel::HMin, "spins-hmin.png"},
        {TMapPanel::HMax, "spins-hmax.png"},
    };
    // Creates missing parent folders too and accepts a folder that already exists.
    std::filesystem::create_directories(folder);
    for (const auto& [panel, name] : files) {
        WriteMapImage(folder / name, maps.Map(panel), panel);
    }
}
