# SPDX-License-Identifier: MIT
"""Keyword values become the texts the runner reads: numbers as their shortest texts, lists
as comma-separated lists, texts as they are."""

import numpy as np
import pytest

from exchange_bias._arguments import option_text


@pytest.mark.parametrize("value, text", [
    (0.1, "0.1"),
    (1e-05, "1e-05"),
    (-0.0, "-0.0"),
    (2.0, "2.0"),
    (300, "300"),
    (np.float64(0.3), "0.3"),
    (np.int32(7), "7"),
    ([0, 0.02, 0.04], "0,0.02,0.04"),
    (range(10, 40, 10), "10,20,30"),
    (np.array([0.5, 1.5]), "0.5,1.5"),
    ("0:0.18:10", "0:0.18:10"),
    ("1,5E-1", "1,5E-1"),
])
def test_values_become_the_texts_the_runner_reads(value, text):
    assert option_text(value) == text


@pytest.mark.parametrize("value", [True, None, object()])
def test_what_is_no_number_text_or_sequence_is_refused(value):
    with pytest.raises(TypeError):
        option_text(value)
