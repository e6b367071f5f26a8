# SPDX-License-Identifier: MIT
# Two Debian packages of the installed tree (`cpack -G DEB` in the build folder), one per
# install component:
#   runner: exchange-bias-run, the runner, the plotting command, the Python module, their
#           man pages and the guides; no GUI library, so that it installs on a cluster
#           node or in a container;
#   window: exchange-bias, the window program with its desktop entry, icon, metainfo and
#           man page, depending on the first.
set(CPACK_PACKAGE_NAME exchange-bias)
set(CPACK_PACKAGE_VENDOR "The Exchange Bias developers")
set(CPACK_PACKAGE_CONTACT "The Exchange Bias developers <exchange-bias@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own summary line: CPack prepends the
# package summary to every description unless it is CPack's default one.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runner window)
set(model_description
    "Simulates the exchange-bias effect with a two-dimensional random-field Ising\n"
    "model: a square lattice of spins with locally enhanced exchange constants and\n"
    "Gaussian random fields is swept through a hysteresis loop.\n"
    "\n")

set(CPACK_DEBIAN_RUNNER_PACKAGE_NAME exchange-bias-run)
string(JOIN "" CPACK_DEBIAN_RUNNER_DESCRIPTION
    "random-field Ising model of the exchange-bias effect, command line\n"
    ${model_description}
    "exchange-bias-run runs many realizations from the command line, on threads\n"
    "and MPI ranks, and writes their loops, figures, maps and disorder averages to\n"
    "files; exchange-bias-plot draws them. The Python package exchange_bias runs\n"
    "studies from Python and loads their folders as pandas and xarray tables. No\n"
    "graphical library is needed: the package installs on cluster nodes. With the\n"
    "exchange-bias package installed the runner also writes the window's picture\n"
    "of a study.")
# Python for the plotting command, which draws with matplotlib and reads maps with
# NumPy; the rest of the package does without them.
set(CPACK_DEBIAN_RUNNER_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_RUNNER_PACKAGE_RECOMMENDS "python3-matplotlib, python3-numpy")
if(EB_BUILD_PYTHON)
    # The Python package's compiled module is made for this Python's version; its tables
    # need pandas and xarray, its progress bar tqdm.
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_RUNNER_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
    string(APPEND CPACK_DEBIAN_RUNNER_PACKAGE_RECOMMENDS ", python3-pandas, python3-xarray")
    set(CPACK_DEBIAN_RUNNER_PACKAGE_SUGGESTS "exchange-bias, python3-tqdm, python3-netcdf4")
endif()
set(CPACK_DEBIAN_RUNNER_PACKAGE_SUGGESTS "exchange-bias")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME exchange-bias)
string(JOIN "" CPACK_DEBIAN_WINDOW_DESCRIPTION
    "random-field Ising model of the exchange-bias effect, desktop program\n"
    ${model_description}
    "exchange-bias is the desktop program: one window with the lattice maps, the\n"
    "loop and its figures (exchange-bias shift, coercivity, vertical shift). It\n"
    "also draws the window pictures of exchange-bias-run's studies.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "exchange-bias-run (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# Library dependencies (Qt, libstdc++, MPI, libpng, ...) as dpkg-shlibdeps finds them
# for each package's own programs, after the dependencies above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Control files with the permissions Debian policy asks for (lintian checks them).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
