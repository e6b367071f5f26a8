// SPDX-License-Identifier: MIT
#include "mapfiles.h"

#include <bit>

#include "imagefiles.h"
#include "outputfiles.h"

namespace {

// Turns one realization's maps into files in a folder: PNG pictures, and NumPy arrays built here
// as byte strings. NpyHeader makes the start of an array, and NpyFloat64 or NpyInt8 appends the
// values. The header's shape comes from the row and column arguments, not from the vector, so the
// two have to agree. WriteRealizationMaps drives it all: it turns colour cells into spins for the
// arrays of the two spin panels, and goes the opposite way for snapshots, whose stored spins
// become cells for a picture.
std::string NpyHeader(const char* type, int rows, int columns) {
    std::string dictionary = std::string("{'descr': '") + type +
                             "', 'fortran_order': False, 'shape': (" + std::to_string(rows) +
                             ", " + std::to_string(columns) + "), }";
    // Magic (6), version (2) and length (2) come first; the whole header ends with a
    // newline at a multiple of 64 bytes.
    const std::size_t total = (10 + dictionary.size() + 1 + 63) / 64 * 64;
    // A 3 x 3 map of "<f8" has a dictionary of 59 characters, so total is 128 and 58 spaces are
    // added; with the newline the dictionary is then 118 bytes long.
    dictionary.append(total - 10 - dictionary.size() - 1, ' ');
    dictionary += '\n';
    std::string header = "\x93NUMPY";
    header += '\x01';
    // Appended as a single character, because a zero byte inside a string literal would end the
    // text there.
    header += '\x00';
    // The length counts the padded dictionary with its newline but not the ten bytes before it,
    // low byte first: 118 becomes 0x76, 0x00.
    header += static_cast<char>(dictionary.size() & 0xFF);
    header += static_cast<char>((dictionary.size() >> 8) & 0xFF);
    return header + dictionary;
}

}  // namespace

std::string NpyFloat64(const std::vector<double>& values, int rows, int columns) {
    std::string bytes = NpyHeader("<f8", rows, columns);
    bytes.reserve(bytes.size() + values.size() * 8);
    for (const double value : values) {
        // Shifting the bit pattern out from the low end gives the same file on a host of either
        // byte order; 1.0 ends in the bytes F0 3F.
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int k = 0; k < 8; ++k) {
            bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
        }
    }
    return bytes;
}

std::string NpyInt8(const std::vector<std::int8_t>& values, int rows, int columns) {
    std::string bytes = NpyHeader("|i1", rows, columns);
    // One-byte values have no byte order, so the vector's memory is copied as it is.
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size());
    return bytes;
}

std::vector<std::int8_t> SpinEntriesOf(const TWholeMap& map) {
    std::vector<std::int8_t> entries(map.Cells.size(), 0);
    for (std::size_t k = 0; k < map.Cells.size(); ++k) {
        // A cell holds its colour's number plus one, which keeps 0 for a cell without a colour;
        // that cell gives -1 here and ends as spin 0.
        const int colour = map.Cells[k] - 1;
        entries[k] = colour == static_cast<int>(TCellColour::Black)    ? std::int8_t{1}
                     : colour == static_cast<int>(TCellColour::Yellow) ? std::int8_t{-1}
                                                                       : std::int8_t{0};
    }
    return entries;
}

void WriteRealizationMaps(const std::filesystem::path& folder, const TRealizationResult& result,
                          const TNumericMaps& numbers) {
    WriteMapImages(folder, result.Maps);
    if (numbers.Size > 0) {
        WriteFileAtomically(folder / "random-fields.npy",
                            NpyFloat64(numbers.RandomFields, numbers.Size, numbers.Size));
        WriteFileAtomically(folder / "exchange-constants.npy",
                            NpyFloat64(numbers.ExchangeConstants, numbers.Size, numbers.Size));
    }
    const std::pair<TMapPanel, const char*> spins[] = {{TMapPanel::HMin, "spins-hmin.npy"},
                                                       {TMapPanel::HMax, "spins-hmax.npy"}};
    for (const auto& [panel, name] : spins) {
        const TWholeMap& map = result.Maps.Map(panel);
        // A panel without a map gets no array file, not an empty one.
        if (map.Size > 0) {
            WriteFileAtomically(folder / name, NpyInt8(SpinEntriesOf(map), map.Size, map.Size));
        }
    }
    for (const TSpinSnapshot& snapshot : result.Snapshots) {
        const std::string name = "spins-" + snapshot.Name;
        WriteFileAtomically(folder / (name + ".npy"),
                            NpyInt8(snapshot.Spins, snapshot.Size, snapshot.Size));
        // The picture needs colour cells, so this inverts SpinEntriesOf: the sign picks the
        // colour, and spin 0 stays cell 0.
        TWholeMap map;
        map.Size = snapshot.Size;
        map.Cells.resize(snapshot.Spins.size());
        for (std::size_t k = 0; k < snapshot.Spins.size(); ++k) {
            const std::int8_t spin = snapshot.Spins[k];
            map.Cells[k] = spin == 0 ? std::uint8_t{0}
                                     : static_cast<std::uint8_t>(
                                           static_cast<int>(spin > 0 ? TCellColour::Black
                                                                     : TCellColour::Yellow) +
                                           1);
        }
        WriteMapImage(folder / (name + ".png"), map, TMapPanel::HMin);
    }
}

std::string RealizationMapFolder(long long realization) {
    std::string number = std::to_string(realization);
    // Pads but does not cut: 7 gives r-0007 and 12345 gives r-12345. The size is tested first
    // because the subtraction is unsigned and would wrap for longer numbers.
    return "r-" + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
}
