# SPDX-License-Identifier: BSD-2-Clause
# The module as help() and type checkers see it: every public call has its docstring, and
# the type stub beside the module (lmpz/__init__.pyi, with py.typed) names exactly what
# the module offers.
import ast
import pathlib

import lmpz
import pytest

PACKAGE = pathlib.Path(lmpz.__file__).parent
CLASSES = {"Archive": lmpz.Archive, "Lump": lmpz.Lump}


def _stub():
    """The stub's top-level names, and the public members of each class it types."""
    tree = ast.parse((PACKAGE / "__init__.pyi").read_text())
    names, members = set(), {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names.add(node.name)
            members[node.name] = {
                item.name for item in node.body if isinstance(item, ast.FunctionDef)
            } | {item.target.id for item in node.body if isinstance(item, ast.AnnAssign)}
        elif isinstance(node, ast.FunctionDef):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names, members


def _public(cls):
    return {name for name in vars(cls) if not name.startswith("_")}


def test_stub_names_what_the_module_offers():
    assert (PACKAGE / "py.typed").exists()
    names, members = _stub()
    assert names == set(lmpz.__all__)
    for name, cls in CLASSES.items():
        assert {m for m in members[name] if not m.startswith("_")} == _public(cls), name
        assert all(hasattr(cls, member) for member in members[name]), name


@pytest.mark.parametrize("name", sorted(set(lmpz.__all__) - {"__version__"}))
def test_every_call_has_its_docstring(name):
    value = getattr(lmpz, name)
    assert value.__doc__
    for member, attribute in vars(value).items() if isinstance(value, type) else ():
        if not member.startswith("_") and (callable(attribute) or isinstance(attribute, property)):
            assert attribute.__doc__, member
