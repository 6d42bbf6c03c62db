"""ZIP64: an archive over 4 GiB, kept sparse on disk so that the test writes
and reads only a few kilobytes of it. (More than 65,535 entries: see
test_many_entries.py.)"""

import os
import unittest

import zip_fixture as zf
from harness import ArchiverTest, extract


class Zip64(ArchiverTest):
    def test_entry_beyond_4_gib(self):
        far = 4 * 1024**3 + 12345
        entries = [
            zf.Entry(b"near.txt", b"near the start\n" * 100),
            zf.Entry(b"far/beyond-4GiB.txt", b"far beyond 4 GiB\n" * 100, gap_before=far),
        ]
        archive = self.scratch / "big.zip"
        size = zf.write_zip(archive, entries)
        self.assertGreater(size, 4 * 1024**3)
        blocks = os.stat(archive).st_blocks * 512
        if blocks > 64 * 1024**2:
            self.fail(f"the file system did not keep the fixture sparse ({blocks} bytes used)")
        result = extract(archive, self.scratch / "out")
        self.assertExit(result, 0)
        self.assertEqual((self.scratch / "out/far/beyond-4GiB.txt").read_bytes(), entries[1].data)
        self.assertEqual((self.scratch / "out/near.txt").read_bytes(), entries[0].data)


if __name__ == "__main__":
    unittest.main()
