// SPDX-License-Identifier: MIT
#pragma once

#include "programoptions.h"

// --render-png: the window after "Run LEE Constants", "Run QRF Fields" and "Run" with the
// options' texts (the decimal separator "."), drawn offscreen by the window's own code and
// written as PNG. The picture depends on the options alone, never on the environment's
// toolkit settings or locale. Returns the exit status: 0 written, 1 a command failed or
// the file could not be written (said on stderr).
int RenderWindowPng(const TProgramOptions& options, const char* program);
