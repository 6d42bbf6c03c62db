"""Room before unpacking: an archive whose entries need more than the output
drive has free fails before anything is written, naming both figures; entries
whose data overlap another entry's are refused."""

import os
import re
import struct
import subprocess
import unittest
from pathlib import Path

import zip_fixture as zf
from harness import IN_WINE, ArchiverTest, extract, tree


class SmallDrive(ArchiverTest):
    """A 2 MiB tmpfs as the output drive (under Wine mapped as a drive letter of its own)."""

    def setUp(self):
        super().setUp()
        self.drive = self.scratch / "small"
        self.drive.mkdir()
        # Run as root on the test machines; a mount that fails must fail the test, not skip it.
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", str(self.drive)], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", str(self.drive)], check=False)
        self.out_arg = str(self.drive / "out")
        if IN_WINE:
            devices = Path(os.environ["WINEPREFIX"]) / "dosdevices"
            letter = next(l for l in "tsrqpon" if not os.path.lexists(devices / f"{l}:"))
            (devices / f"{letter}:").symlink_to(self.drive)
            self.addCleanup(os.unlink, devices / f"{letter}:")
            self.out_arg = f"{letter.upper()}:\\out"

    def free_bytes(self):
        status = os.statvfs(self.drive)
        return status.f_bavail * status.f_frsize

    def test_entries_are_written_only_when_they_fit(self):
        cases = [  # (declared bytes of each entry, whether they fit in 2 MiB)
            ([600_000, 600_000], True),
            ([1_500_000, 1_500_000], False),
            ([3 << 20], False),
        ]
        for sizes, fits in cases:
            with self.subTest(sizes=sizes):
                entries = [zf.Entry(f"dir/file{i}.bin".encode(), b"\0" * size) for i, size in enumerate(sizes)]
                archive = self.scratch / "a.zip"
                zf.write_zip(archive, entries)
                free = self.free_bytes()
                result = extract(archive, self.out_arg)
                if fits:
                    self.assertExit(result, 0)
                    self.assertEqual(tree(self.drive / "out"), {"dir": None, **{
                        entry.name.decode(): entry.data for entry in entries}})
                else:
                    self.assertExit(result, 2)
                    figures = [int(figure) for figure in re.findall(r"\d{4,}", result.stderr)]
                    self.assertIn(sum(sizes), figures, result.stderr)
                    self.assertTrue(any(free - (64 << 10) <= figure <= free for figure in figures),
                                    f"the free space ({free}) is not named: {result.stderr}")
                    self.assertEqual(tree(self.drive / "out"), {}, "nothing is written")
                subprocess.run(["rm", "-rf", str(self.drive / "out")], check=True)


def point_record_at(archive, name, target):
    """Makes the central record of entry name point at the local header of entry target."""
    data = bytearray(archive.read_bytes())
    offsets = {}
    at = data.index(b"PK\x01\x02")
    while data[at:at + 4] == b"PK\x01\x02":
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        offsets[bytes(data[at + 46:at + 46 + name_length])] = at
        at += 46 + name_length + extra_length + comment_length
    local_offset = struct.unpack_from("<I", data, offsets[target] + 42)[0]
    struct.pack_into("<I", data, offsets[name] + 42, local_offset)
    archive.write_bytes(bytes(data))


class OverlappingEntries(ArchiverTest):
    def test_entries_sharing_data_are_refused_and_the_others_extracted(self):
        payload = b"shared data " * 5000
        entries = [zf.Entry(b"first.txt", b"first\n"), zf.Entry(b"big.bin", payload),
                   zf.Entry(b"copy.bin", payload), zf.Entry(b"last.txt", b"last\n")]
        archive = self.scratch / "o.zip"
        zf.write_zip(archive, entries)
        point_record_at(archive, b"copy.bin", b"big.bin")
        result = extract(archive, self.scratch / "out")
        self.assertExit(result, 2)
        for name in ("big.bin", "copy.bin"):
            line = next((l for l in result.stderr.splitlines() if name in l), "")
            self.assertIn("overlap", line, result.stderr)
        self.assertEqual(tree(self.scratch / "out"), {"first.txt": b"first\n", "last.txt": b"last\n"})

    def test_a_header_inside_another_entrys_data_is_an_overlap(self):
        # The second entry's central record points into the first entry's stored data, where a local
        # header was planted: the first entry's data would be read again as the second's.
        planted = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, 0, 7, 7, 9, 0) + b"inner.txt" + b"hidden\n"
        outer = zf.Entry(b"outer.bin", b"x" * 100 + planted + b"y" * 100, method=0)
        archive = self.scratch / "h.zip"
        zf.write_zip(archive, [outer, zf.Entry(b"inner.txt", b"hidden\n", method=0)])
        data = bytearray(archive.read_bytes())
        at = data.rindex(b"PK\x01\x02")  # the last record: inner.txt
        struct.pack_into("<I", data, at + 42, 30 + len(b"outer.bin") + 100)
        archive.write_bytes(bytes(data))
        result = extract(archive, self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("overlap", result.stderr)
        self.assertEqual(tree(self.scratch / "out"), {})


if __name__ == "__main__":
    unittest.main()
