"""The open folders a run holds stay bounded: an archive with a file in each of
1,500 folders unpacks under a limit of open files far below one per folder.
Registered for the native builds only: the limit is set with setrlimit in the
archiver's own process."""

import resource
import subprocess
import unittest

import zip_fixture as zf
from harness import ARCHIVER, ArchiverTest

FOLDERS = 1_500
# Far below one descriptor per folder, well above what a bounded run needs
# (the held folders of a batch, the volumes and the files of its workers).
OPEN_FILE_LIMIT = 256


def limit_open_files():
    resource.setrlimit(resource.RLIMIT_NOFILE, (OPEN_FILE_LIMIT, OPEN_FILE_LIMIT))


class OpenFileLimit(ArchiverTest):
    def test_a_file_in_each_of_many_folders_unpacks_under_a_low_open_file_limit(self):
        entries = [zf.Entry(f"{i:04}/file.txt".encode(), f"folder {i}".encode(), method=0) for i in range(FOLDERS)]
        archive = self.scratch / "folders.zip"
        zf.write_zip(archive, entries)
        out = self.scratch / "out"
        result = subprocess.run([ARCHIVER, "x", "-y", f"-o{out}", str(archive)], capture_output=True, text=True,
                                timeout=300, preexec_fn=limit_open_files)
        self.assertEqual(result.returncode, 0, f"stdout: {result.stdout[-2000:]}\nstderr: {result.stderr[-2000:]}")
        self.assertIn(f"Extracted {FOLDERS} files", result.stdout)
        written = sorted(out.glob("*/file.txt"))
        self.assertEqual(len(written), FOLDERS)
        for i in (0, 63, 64, 65, FOLDERS - 1):
            self.assertEqual((out / f"{i:04}/file.txt").read_bytes(), f"folder {i}".encode())
        self.assertNoLeftovers(out)


if __name__ == "__main__":
    unittest.main()
