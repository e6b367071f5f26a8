// SPDX-License-Identifier: MIT
#include "latticeorigin.h"

#include "textconversion.h"

namespace {

// Tracks whether the lattice can be made again from the texts now in the boxes. Each command
// reports its end here, and an exchange command starts the history afresh. WhyNotRepeatable then
// checks that history, compares the remembered texts with the current ones and lastly checks that
// they convert. It returns the first obstacle as a sentence, or an empty string when there is
// none.
std::string Quoted(const std::u32string& text, const char* label, const char* problem) {
    std::string message = "'";
    message += ToUtf8(text);
    message += "' in ";
    message += label;
    message += problem;
    return message;
}

// Every box text must convert as the window converts it, so that the runner reads
// the same values.
std::string WhyNotConverted(const TRunnerParameters& p, char32_t separator) {
    // The first text that fails, in this order, is the one reported, for example "'abc' in
    // Dilution Level is not a number".
    const std::pair<const char*, const std::u32string*> reals[] = {
        {"Enhancement Constant", &p.Enhancement},
        {"Dilution Level", &p.Dilution},
        {"Stardard Deviation (SD)", &p.Sd},
        {"Init. Mag. Field", &p.H0},
        {"Min. Mag. Field", &p.Hmin}};
    for (const auto& [label, text] : reals) {
        if (!TextToReal(*text, separator)) {
            return Quoted(*text, label, " is not a number");
        }
    }
    const std::pair<const char*, const std::u32string*> integers[] = {
        {"Str. Dim. <= 300", &p.Size}, {"Number of Steps", &p.Steps}};
    for (const auto& [label, text] : integers) {
        if (!TextToInteger(*text)) {
            return Quoted(*text, label, " is not an integer");
        }
    }
    return {};
}

}  // namespace

void TLatticeOrigin::ExchangeCommandEnded(bool ok, std::uint32_t seed, const std::u32string& size,
                                          const std::u32string& enhancement,
                                          const std::u32string& dilution) {
    // The old record goes even when the command failed, so a failed exchange leaves no seed and
    // Seed() returns nothing.
    Exchange.reset();
    if (ok) {
        Exchange = TExchange{seed, size, enhancement, dilution};
    }
    Sd.reset();
    RandomFieldCommands = 0;
    RunStoppedMidway = false;
}

void TLatticeOrigin::RandomFieldCommandEnded(bool ok, const std::u32string& sd) {
    // Failed commands count as well: a failed one followed by a completed one gives 2, which
    // WhyNotRepeatable turns down although Sd is set.
    ++RandomFieldCommands;
    Sd.reset();
    if (ok) {
        Sd = sd;
    }
}

void TLatticeOrigin::RunEnded(bool complete, bool changedSpins) {
    // The flag is only ever raised here; a later complete Run does not lower it, only the next
    // exchange command does.
    if (!complete && changedSpins) {
        RunStoppedMidway = true;
    }
}

std::string TLatticeOrigin::WhyNotRepeatable(const TRunnerParameters& now,
                                             char32_t decimalSeparator) const {
    if (!Exchange) {
        return "The lattice did not come from a completed \"Run LEE Constants\"";
    }
    if (RandomFieldCommands == 0) {
        return "\"Run QRF Fields\" has not run since \"Run LEE Constants\"";
    }
    if (RandomFieldCommands > 1 || !Sd) {
        return "\"Run QRF Fields\" did not run exactly once, and completely, since \"Run LEE "
               "Constants\"";
    }
    if (RunStoppedMidway) {
        return "A Run stopped midway and left the spins as they were";
    }
    // The checks above must come first, since this table dereferences both Exchange and Sd. The
    // comparison is by text and not by value, so "0.5" retyped as "0.50" counts as a change. H0,
    // Hmin and the steps are not compared, only checked for conversion below.
    const std::pair<const char*, bool> changes[] = {
        {"Str. Dim. <= 300", now.Size != Exchange->Size},
        {"Enhancement Constant", now.Enhancement != Exchange->Enhancement},
        {"Dilution Level", now.Dilution != Exchange->Dilution},
        {"Stardard Deviation (SD)", now.Sd != *Sd}};
    for (const auto& [label, changed] : changes) {
        if (changed) {
            return std::string(label) + " changed since the lattice was made";
        }
    }
    return WhyNotConverted(now, decimalSeparator);
}
