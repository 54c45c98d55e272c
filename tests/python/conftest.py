# SPDX-License-Identifier: BSD-2-Clause
# The tests of the Python module lmpz, run by scripts/test-python against the built
# module and by scripts/test-packages against the packaged one: PYTHONPATH chooses which,
# and LMPZ_TEST_LUMPRESS names the lumpress program whose archives compress_wad must
# match.
import os

import lmpz
import pytest

REAL_WAD = "/usr/share/games/doom/freedm.wad"


def pytest_report_header():
    return f"lmpz {lmpz.__version__} from {lmpz._lmpz.__file__}"


@pytest.fixture
def lumpress():
    program = os.environ.get("LMPZ_TEST_LUMPRESS")
    if not program:
        pytest.fail("LMPZ_TEST_LUMPRESS names no lumpress program")
    return program


@pytest.fixture(scope="session")
def real_wad():
    if not os.path.exists(REAL_WAD):
        pytest.fail(f"{REAL_WAD} is missing: Debian's freedm package installs it")
    return REAL_WAD


@pytest.fixture(scope="session")
def real_archive(tmp_path_factory, real_wad):
    archive = tmp_path_factory.mktemp("real") / "freedm.lmp"
    lmpz.compress_wad(real_wad, archive)
    return archive
