# SPDX-License-Identifier: BSD-2-Clause
"""Builds the module lmpz for pip from this tree (pyproject.toml says how to call it).

The extension takes the library's sources along, linked in statically, so that no
installed liblmpz is needed; the project's CMake build (VARNIX_PYTHON) links the shared
library instead. pybind11's headers come from Debian's pybind11-dev in /usr/include, or
from the pybind11 package that an isolated build installs.
"""
import os
import re
from pathlib import Path

from setuptools import Extension, setup

PYTHON = Path(__file__).resolve().parent
TREE = PYTHON.parent


def pybind11_include():
    try:
        import pybind11
    except ImportError:
        return []
    return [pybind11.get_include()]


def library_version():
    """MAJOR.MINOR.RELEASE from lmpz.h, wherever lib/ keeps it."""
    header = next((TREE / "lib").rglob("lmpz.h")).read_text()
    parts = [re.search(rf"#define LMPZ_VERSION_{part} +(\d+)", header)[1]
             for part in ("MAJOR", "MINOR", "RELEASE")]
    return ".".join(parts)


# The library's sources with the file reading they share with the programs, and the
# programs' WAD reading that compress_wad and verify_wad use and their output files'
# system layer; setuptools takes sources
# by paths relative to this folder.
SHARED_SOURCES = ["common/file_reading.cpp", "compressor/wad.cpp", "compressor/wad_lumps.cpp",
                  "compressor/file_system.cpp", "compressor/file_system_posix.cpp",
                  "compressor/ending_cleanup_posix.cpp"]
sources = sorted((PYTHON / "src").glob("*.cpp")) + sorted((TREE / "lib").rglob("*.cpp"))
sources += [TREE / source for source in SHARED_SOURCES]
sources = [os.path.relpath(source, PYTHON) for source in sources]
header_folders = sorted({str(path.parent) for path in (TREE / "lib").rglob("*.h")})

setup(
    version=library_version(),
    packages=["lmpz"],
    package_data={"lmpz": ["__init__.pyi", "py.typed"]},
    ext_modules=[
        Extension(
            "lmpz._lmpz",
            sources=sources,
            include_dirs=header_folders + [str(TREE / "common"), str(TREE / "compressor")]
            + pybind11_include(),
            language="c++",
            extra_compile_args=["-std=c++17", "-fvisibility=hidden", "-pthread"],
            extra_link_args=["-pthread"],
        )
    ],
)
