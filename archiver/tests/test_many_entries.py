"""ZIP64: more than 65,535 entries. Registered for the native builds only:
under Wine every file costs milliseconds of system calls, which would make
this one test take minutes; the Windows build's ZIP64 reading is covered by
test_zip64.py."""

import unittest

import zip_fixture as zf
from harness import ArchiverTest, extract


class ManyEntries(ArchiverTest):
    def test_more_than_65535_entries(self):
        count = 65_540
        entries = [zf.Entry(f"{i // 1000:02}/{i:05}.txt".encode(), str(i).encode(), method=0) for i in range(count)]
        zf.write_zip(self.scratch / "many.zip", entries)
        out = self.scratch / "out"
        result = extract(self.scratch / "many.zip", out)
        self.assertExit(result, 0)
        self.assertIn(f"Extracted {count} files", result.stdout)
        files = sorted(p for p in out.rglob("*.txt"))
        self.assertEqual(len(files), count)
        for i in (0, 999, 1000, 65_535, count - 1):
            self.assertEqual((out / f"{i // 1000:02}/{i:05}.txt").read_bytes(), str(i).encode())


if __name__ == "__main__":
    unittest.main()
