// SPDX-License-Identifier: MIT
#pragma once

// Which sites read a site's spin: every site whose exchange field (the neighbour sum) has a
// term of that spin. A generated site (rows and columns 1..N-1) reads its lattice
// neighbours inside the lattice, and a copy site reads what the site it copies reads:
// row N copies row 1, column N copies column 1, and (N, 1), (N, N), (1, N) copy (1, 1).
// So the readers of (i, j) are its lattice neighbours in 1..N-1 x 1..N-1 and their
// copies. (N, N) is read by no one; a copy site may read itself (for N = 2, (1, 2)
// copies (1, 1), which reads (1, 2)). For N = 1 no site of the lattice is read.

// Calls reader(ri, rj) once for each site that reads (i, j), itself included if it does.
template <typename Reader>
void ForEachReader(int i, int j, int n, Reader&& reader) {
    const auto generatedWithCopies = [&](int gi, int gj) {
        if (gi < 1 || gj < 1 || gi > n - 1 || gj > n - 1) {
            return;  // not a generated site
        }
        reader(gi, gj);
        if (gi == 1 && gj == 1) {
            reader(n, 1);
            reader(n, n);
            reader(1, n);
        } else if (gi == 1) {
            reader(n, gj);
        } else if (gj == 1) {
            reader(gi, n);
        }
    };
    generatedWithCopies(i, j - 1);
    generatedWithCopies(i, j + 1);
    generatedWithCopies(i - 1, j);
    generatedWithCopies(i + 1, j);
}
