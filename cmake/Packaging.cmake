# SPDX-License-Identifier: MIT
# A Debian package of the installed tree: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME exchange-bias)
set(CPACK_PACKAGE_VENDOR "The Exchange Bias developers")
set(CPACK_PACKAGE_CONTACT "The Exchange Bias developers <exchange-bias@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random-field Ising model of the exchange-bias effect")
set(CPACK_PACKAGE_DESCRIPTION
    "Simulates the exchange-bias effect with a two-dimensional random-field Ising\n"
    "model: a square lattice of spins with locally enhanced exchange constants and\n"
    "Gaussian random fields is swept through a hysteresis loop.\n"
    "\n"
    "exchange-bias is the desktop program: one window with the lattice maps, the\n"
    "loop and its figures (exchange-bias shift, coercivity, vertical shift).\n"
    "exchange-bias-run runs many realizations from the command line and writes\n"
    "their loops, figures, maps and disorder averages to files;\n"
    "exchange-bias-plot draws them. The Python package exchange_bias runs\n"
    "studies from Python and loads their folders as pandas and xarray tables.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# Library dependencies (Qt, libstdc++, MPI, ...) as dpkg-shlibdeps finds them, after
# Python for the plotting command; the plotting command draws with matplotlib and reads
# maps with NumPy, which the rest of the package does without.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib, python3-numpy")
if(EB_BUILD_PYTHON)
    # The Python package's compiled module is made for this Python's version; its tables
    # need pandas and xarray, its progress bar tqdm.
    math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3-pandas, python3-xarray")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-tqdm, python3-netcdf4")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Control files with the permissions Debian policy asks for (lintian checks them).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
