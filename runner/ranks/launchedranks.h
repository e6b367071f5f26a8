// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <string>

// Whether a launcher started this process as one rank of a job: Open MPI's mpirun, or
// a PMI/PMIx launcher such as srun.
inline bool LaunchedAsRank() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}
