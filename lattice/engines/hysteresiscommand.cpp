// SPDX-License-Identifier: MIT
#include "hysteresiscommand.h"

#include <new>
#include <optional>

#include "branchfields.h"
#include "enginechoice.h"
#include "eventsweeper.h"
#include "hysteresisengines.h"
#include "hysteresissweep.h"
#include "skipsafety.h"

TSweepEngine RunHysteresisCommandWith(TEngineChoice choice, TLatticeState& state,
                                      TCommandPort& window, TSweepEngine* engineUsed) {
    const auto use = [&](TSweepEngine engine) {
        if (engineUsed != nullptr) {
            *engineUsed = engine;
        }
        return engine;
    };
    const TSweepInputs in = ReadSweepInputs(state, window);
    TSingleEntryRule rule;
    if (choice != TEngineChoice::Visiting) {
        // The event-driven engine needs the branch fields first; whatever it cannot
        // hold or be sure of, the visiting engine sweeps.
        std::optional<TBranchFields> fields;
        std::optional<TEventSweeper> sweeper;
        try {
            fields = ComputeBranchFields(in);
            const bool wanted =
                choice == TEngineChoice::EventDriven ||
                EventEngineIsCheaper(in.N, fields->Descending.size(), fields->Ascending.size());
            if (wanted && SkippingIsExact(state, in.N, *fields, in.FieldStep)) {
                sweeper.emplace(state, window, in.N, *fields, in.FieldStep);
            }
        } catch (const std::bad_alloc&) {
            sweeper.reset();
        }
        if (sweeper) {
            use(TSweepEngine::EventDriven);
            RunSweepSequence(state, window, in, rule, *sweeper);
            return TSweepEngine::EventDriven;
        }
    }
    use(TSweepEngine::Visiting);
    RunVisitingSweeps(state, window, in, rule);
    return TSweepEngine::Visiting;
}

void RunHysteresisCommand(TLatticeState& state, TCommandPort& window) {
    RunHysteresisCommandWith(TEngineChoice::ByCost, state, window);
}
