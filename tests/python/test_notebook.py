# SPDX-License-Identifier: MIT
"""The worked notebook runs from top to bottom (at a small size) and is kept without
outputs."""

import pathlib

import pytest

NOTEBOOK = pathlib.Path(__file__).parents[2] / "docs" / "notebooks" / "dilution-study.ipynb"


@pytest.fixture
def notebook():
    nbformat = pytest.importorskip("nbformat", reason="needs python3-nbformat")
    return nbformat.read(NOTEBOOK, as_version=4)


def test_the_notebook_is_kept_without_outputs(notebook):
    for cell in notebook.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None, cell.source[:40]


def test_the_notebook_runs_at_a_small_size(notebook, tmp_path):
    preprocessors = pytest.importorskip("nbconvert.preprocessors",
                                        reason="needs python3-nbconvert and python3-ipykernel")
    parameters = next(cell for cell in notebook.cells if "parameters" in cell.metadata.get("tags", []))
    parameters.source = 'size = 12\nrealizations = 3\ndilutions = "0:0.12:3"'
    preprocessors.ExecutePreprocessor(timeout=300, kernel_name="python3").preprocess(
        notebook, {"metadata": {"path": str(tmp_path)}})
    outputs = [output for cell in notebook.cells if cell.cell_type == "code"
               for output in cell.outputs]
    assert not [output for output in outputs if output.output_type == "error"]
    pictures = [output for output in outputs if "image/png" in output.get("data", {})]
    assert len(pictures) == 2  # the bias field against the dilution, and the map
    printed = "".join(output.get("text", "") for output in outputs)
    assert "--dilution 0:0.12:3" in printed
