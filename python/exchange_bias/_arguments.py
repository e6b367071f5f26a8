# SPDX-License-Identifier: MIT
"""A study's options as the runner's command line: the texts exchange-bias-run reads."""

import numbers
import os
import shlex

PARAMETERS = ("size", "enhancement", "dilution", "sd", "h0", "hmin", "steps")
# The options besides the parameters, by keyword, as the runner names them.
CHOICES = ("dynamics", "start", "edges", "loops", "avalanches", "maps", "snapshots")
# The field protocols: keyword (underscores) and the runner's option (dashes).
PROTOCOLS = ("forc", "forc_smoothing", "minor", "fields")


def option_text(value):
    """A value as the runner reads it: a text as it is (a list "0,0.02" or a range
    "0:0.18:10" included), an integer as its digits, a real number as its shortest text
    (so 0.1 is read as the text "0.1", exactly as typed), a sequence as a list."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        raise TypeError(f"{value!r} is no number")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    try:
        items = list(value)
    except TypeError:
        raise TypeError(f"{value!r} is neither a number, a text nor a sequence") from None
    return ",".join(option_text(item) for item in items)


def range_text(value):
    """A START:STOP:COUNT option (--forc, --minor): a text as it is, or three values."""
    if isinstance(value, str):
        return value
    try:
        items = list(value)
    except TypeError:
        raise TypeError(f"{value!r} is neither a text START:STOP:COUNT nor three values") \
            from None
    if len(items) != 3:
        raise TypeError(f"{value!r} is not three values START, STOP, COUNT")
    return ":".join(option_text(item) for item in items)


def runner_arguments(options, seed, realizations, independent_points):
    """The runner's arguments for keyword options; None leaves the runner's default."""
    arguments = []
    for name in PARAMETERS + CHOICES:
        if options.get(name) is not None:
            arguments += ["--" + name, option_text(options[name])]
    for name in PROTOCOLS:
        value = options.get(name)
        if value is None:
            continue
        if name in ("forc", "minor"):
            text = range_text(value)
        elif name == "fields":
            text = os.fspath(value)
        else:
            text = option_text(value)
        arguments += ["--" + name.replace("_", "-"), text]
    if seed is not None:
        arguments += ["--seed", option_text(seed)]
    if realizations is not None:
        arguments += ["--realizations", option_text(realizations)]
    if independent_points:
        arguments.append("--independent-points")
    return arguments


def command_line(manifest, seed, realizations, out=None):
    """The exchange-bias-run call that makes the study again, from its manifest (every
    option that shapes the results with its text, as a study folder's journal records it)."""
    words = ["exchange-bias-run"]
    for option, text in manifest:
        if option == "--independent-points":
            words += [option] if text not in ("", "false") else []
        elif text != "":
            words += [option, text]
    words += ["--seed", str(seed), "--realizations", str(realizations)]
    if out is not None:
        words += ["--out", str(out)]
    return shlex.join(words)
