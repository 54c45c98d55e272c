# SPDX-License-Identifier: BSD-2-Clause
# One archive read from several Python threads at once, and closed while they read.
import threading

import lmpz


def _read_all(archive, results, slot):
    results[slot] = [archive.read(i) for i in range(len(archive))]


def test_two_threads_read_one_archive(real_archive):
    with lmpz.open(real_archive) as archive:
        expected = [archive.read(i) for i in range(len(archive))]
        results = [None, None]
        threads = [
            threading.Thread(target=_read_all, args=(archive, results, slot)) for slot in range(2)
        ]
        for thread in threads:
            thread.start()
        archive.restore_wad(real_archive.with_suffix(".wad"), threads=2)
        for thread in threads:
            thread.join()
        assert results == [expected, expected]
        archive.verify_wad(real_archive.with_suffix(".wad"), threads=2)


def test_closing_while_another_thread_reads(real_archive):
    archive = lmpz.open(real_archive)
    outcome = []

    def read_until_closed():
        try:
            while True:
                for index in range(len(archive)):
                    archive.read(index)
        except ValueError as error:
            outcome.append(error)

    reader = threading.Thread(target=read_until_closed)
    reader.start()
    archive.read(0)
    archive.close()
    reader.join()
    assert "closed" in str(outcome[0])
