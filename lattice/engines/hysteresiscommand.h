// SPDX-License-Identifier: MIT
#pragma once

#include <new>
#include <optional>

#include "branchfields.h"
#include "commandport.h"
#include "enginechoice.h"
#include "hysteresisengines.h"
#include "hysteresissweep.h"
#include "latticestate.h"
#include "singleentryrule.h"

// "Run": sweeps the applied field down and up, painting the spin maps, plotting the
// loop and writing the loop's figures; ends with every spin back at +1. Sweeps with
// the engine the program chooses by cost; RunHysteresisCommandWith (hysteresisengines.h)
// sweeps with the one asked for.
void RunHysteresisCommand(TLatticeState& state, TCommandPort& window);

// The steps after the command's reads on any lattice storage, with the engine `choice`
// asks for: the event-driven engine needs the branch fields first; whatever it cannot hold
// or be sure of, or costs more by the measured crossovers, the visiting engine sweeps.
// `engineUsed`, when given, learns the engine as soon as it is chosen.
template <LatticeStorage Lattice>
TSweepEngine RunSweepsWith(TEngineChoice choice, Lattice& lattice, TCommandPort& window,
                           const TSweepInputs& in,
                           typename TEventEngine<Lattice>::Options options = {},
                           TSweepEngine* engineUsed = nullptr) {
    using TEvent = TEventEngine<Lattice>;
    const auto use = [&](TSweepEngine engine) {
        if (engineUsed != nullptr) {
            *engineUsed = engine;
        }
        return engine;
    };
    TSingleEntryRule rule;
    if (choice != TEngineChoice::Visiting) {
        std::optional<TBranchFields> fields;
        std::optional<typename TEvent::Sweeper> sweeper;
        try {
            fields = ComputeBranchFields(in);
            const bool wanted =
                choice == TEngineChoice::EventDriven ||
                fields->Descending.size() + fields->Ascending.size() >= TEvent::MinimumSweeps(in.N);
            if (wanted && TEvent::IsExact(lattice, in, *fields)) {
                TEvent::Emplace(sweeper, lattice, window, in, *fields, options);
            }
        } catch (const std::bad_alloc&) {
            sweeper.reset();
        }
        if (sweeper) {
            use(TSweepEngine::EventDriven);
            RunSweepSequence(lattice, window, in, rule, *sweeper);
            return TSweepEngine::EventDriven;
        }
    }
    use(TSweepEngine::Visiting);
    RunVisitingSweeps(lattice, window, in, rule);
    return TSweepEngine::Visiting;
}
