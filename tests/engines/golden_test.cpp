// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "hysteresisengines.h"
#include "latticefixture.h"
#include "recordingwindow.h"

// Whole sessions (exchange constants, random fields, one run) from fixed seeds, pinned
// bit for bit. Any change to the arithmetic or the order of operations, however
// small, changes a digest here; a deliberate change must re-pin them knowingly.

namespace {

class TDigest {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t k = 0; k < size; ++k) {
            Hash = (Hash ^ bytes[k]) * 0x100000001b3ULL;
        }
    }
    void Add(const std::string& text) { Add(text.data(), text.size() + 1); }
    void Add(double value) { Add(&value, sizeof value); }
    void AddBlock(const TSiteMap& map, int n) {
        for (int i = 1; i <= n; ++i)
            Add(&map.Values[map.Index(i, 1)], sizeof(double) * n);
    }
    std::string Hex() const {
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Hash));
        return text;
    }

private:
    std::uint64_t Hash = 0xcbf29ce484222325ULL;
};

struct TGoldenCase {
    std::uint32_t Seed;
    int N;
    const char* Dilution;
    const char* Enhancement;
    const char* Deviation;
    const char* H0;
    const char* Hmin;
    const char* Steps;
    const char* Digest;  // everything but the cell paints
    // The cell paints in call order, logged only for N <= 20; the event-driven engine
    // paints by change, so each engine has its own.
    const char* VisitingPaints;
    const char* EventDrivenPaints;
};

struct TSessionDigests {
    std::string Session;
    std::string Paint;
};

bool IsPaint(const std::string& entry) {
    return entry.rfind("PaintCell", 0) == 0;
}

TSessionDigests RunSession(const TGoldenCase& c, TRecordingWindow& window, TEngineChoice choice,
                           TSweepEngine& engine) {
    auto state = FreshLattice();
    TUniformGenerator generator;
    window.LogCells = c.N <= 20;
    window.SetText(TParameter::LatticeSize, std::to_string(c.N));
    window.SetText(TParameter::DilutionLevel, c.Dilution);
    window.SetText(TParameter::EnhancementConstant, c.Enhancement);
    window.SetText(TParameter::StandardDeviation, c.Deviation);
    window.SetText(TParameter::InitialField, c.H0);
    window.SetText(TParameter::MinimumField, c.Hmin);
    window.SetText(TParameter::FieldSteps, c.Steps);
    RunLeeCommand(*state, window, generator, c.Seed);
    RunQrfCommand(*state, window, generator);
    engine = RunHysteresisCommandWith(choice, *state, window);

    // The paints are digested apart: an engine may paint only the cells whose spin
    // changed, as long as the picture after every step is the same.
    TDigest digest;
    TDigest paints;
    for (const std::string& entry : window.Log)
        (IsPaint(entry) ? paints : digest).Add(entry);
    for (const auto& point : window.Points) {
        digest.Add(point.H);
        digest.Add(point.M);
    }
    digest.Add(window.ProgressValues.data(), window.ProgressValues.size() * sizeof(int));
    for (const auto& [box, value] : window.Written)
        digest.Add(&value, 10);
    for (const auto& panel : window.Cells) {
        for (const auto& column : panel) {
            for (const auto& cell : column) {
                const int colour = cell ? static_cast<int>(*cell) : -1;
                digest.Add(&colour, sizeof colour);
            }
        }
    }
    for (const TSiteMap* map : {&state->Exchange, &state->ExchangeEnergy, &state->RandomField,
                                &state->PrevLocalField, &state->LocalField, &state->Spin}) {
        digest.AddBlock(*map, c.N);
    }
    for (double scalar : {state->AppliedField, state->MinMagnetization, state->MaxMagnetization,
                          state->CoerciveFieldDown, state->CoerciveFieldUp}) {
        digest.Add(scalar);
    }
    return {digest.Hex(), paints.Hex()};
}

const TGoldenCase GoldenCases[] = {
    {1, 20, "0.04", "10", "2", "3", "-3", "300", "63bdfff6c71dc02d", "078ab17f995249c7",
     "83a6a1f34e498260"},
    {2, 71, "0.2", "0.3", "1.5", "2.5", "-3.5", "137", "2f1e927264179188", nullptr, nullptr},
    {3, 300, "0.04", "10", "2", "3", "-3", "300", "1b5ffac6b7644a3d", nullptr, nullptr},
};

void ExpectPaints(const TGoldenCase& c, TSweepEngine engine, const std::string& paints) {
    const char* expected =
        engine == TSweepEngine::Visiting ? c.VisitingPaints : c.EventDrivenPaints;
    if (expected != nullptr) {
        EXPECT_EQ(paints, expected) << "N = " << c.N;
    }
}

// The program's own choice of engine.
TEST(GoldenSessions, ReproduceBitForBit) {
    for (const TGoldenCase& c : GoldenCases) {
        TRecordingWindow window;
        TSweepEngine engine;
        const TSessionDigests digests = RunSession(c, window, TEngineChoice::ByCost, engine);
        EXPECT_EQ(digests.Session, c.Digest) << "N = " << c.N;
        ExpectPaints(c, engine, digests.Paint);
        ASSERT_FALSE(window.Points.empty());
        std::printf("N = %d: %s %s %s %s\n", c.N, window.Shown[TReadout::ExchangeBiasShift].c_str(),
                    window.Shown[TReadout::Coercivity].c_str(),
                    window.Shown[TReadout::OpenEnd].c_str(),
                    window.Shown[TReadout::UpFractionAtHmin].c_str());
    }
}

// Each engine by itself: the same sessions, each with its own cell paints.
TEST(GoldenSessions, BothEnginesReproduceThem) {
    for (const TGoldenCase& c : GoldenCases) {
        for (const TEngineChoice choice : {TEngineChoice::Visiting, TEngineChoice::EventDriven}) {
            TRecordingWindow window;
            TSweepEngine engine;
            const TSessionDigests digests = RunSession(c, window, choice, engine);
            EXPECT_EQ(engine, choice == TEngineChoice::Visiting ? TSweepEngine::Visiting
                                                                : TSweepEngine::EventDriven);
            EXPECT_EQ(digests.Session, c.Digest) << "N = " << c.N;
            ExpectPaints(c, engine, digests.Paint);
        }
    }
}

}  // namespace
