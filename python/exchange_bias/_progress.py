# SPDX-License-Identifier: MIT
"""A progress bar with tqdm when it is installed (Debian: python3-tqdm), nothing otherwise."""


def progress_bar(total, shown):
    """A callback progress(done, total) and a function that ends the bar."""
    if not shown:
        return None, lambda: None
    try:
        try:
            import ipywidgets  # noqa: F401  (tqdm's notebook bar needs it)
            from tqdm.auto import tqdm
        except ImportError:
            from tqdm import tqdm
    except ImportError:
        return None, lambda: None
    bar = tqdm(total=total, unit="realization")

    def update(done, _total):
        bar.update(done - bar.n)

    return update, bar.close
