// SPDX-License-Identifier: MIT
// The runner built without MPI: every process works alone.
#include <cstdlib>
#include <stdexcept>

#include "launchedranks.h"
#include "ranklink.h"

// Gives no link, so the process works alone, but throws when the environment shows a launched job
// of more than one rank. A size of 1, or a launcher that sets neither size variable read here,
// passes as a single process.
std::unique_ptr<TRankLink> JoinRanks(int*, char***) {
    const char* size = std::getenv("OMPI_COMM_WORLD_SIZE");
    if (size == nullptr) {
        size = std::getenv("PMI_SIZE");
    }
    if (LaunchedAsRank() && size != nullptr && std::atoi(size) > 1) {
        throw std::runtime_error(
            "this build has no MPI support: run it as a single process, or build it with "
            "Open MPI installed (CMake option EB_MPI)");
    }
    return nullptr;
}
