# SPDX-License-Identifier: MIT
"""The Python packages the tables need, imported when first used, so that the package
imports on a machine with the runner alone."""

import importlib

DEBIAN = {"numpy": "python3-numpy", "pandas": "python3-pandas", "xarray": "python3-xarray"}


def need(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        raise ImportError(f"exchange_bias needs {name} for this: apt install {DEBIAN[name]}") from None
