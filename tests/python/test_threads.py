# SPDX-License-Identifier: BSD-2-Clause
# One archive read from several Python threads at once, and closed while they read.
import subprocess
import sys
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


# Restores the archive into a named pipe that a second thread of the same process reads.
# The WAD outgrows the pipe's buffer, so the restoring thread waits for the reader inside
# the call: a call that kept the interpreter's lock meanwhile would never return.
PIPE_READER = """
import os, sys, threading, lmpz
archive_path, pipe_path = sys.argv[1:]
os.mkfifo(pipe_path)
with lmpz.open(archive_path) as archive:
    restored = []
    writer = threading.Thread(target=lambda: restored.append(archive.restore_wad(pipe_path)))
    writer.start()
    with open(pipe_path, "rb") as pipe:
        data = pipe.read()
    writer.join()
    assert restored == [len(data)] == [archive.wad_size], (restored, len(data))
"""


def test_restoring_lets_other_threads_run(real_archive, tmp_path):
    subprocess.run(
        [sys.executable, "-c", PIPE_READER, real_archive, tmp_path / "pipe"], check=True, timeout=600
    )
