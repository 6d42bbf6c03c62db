"""ZIP method 98 (PPMd variant I): archives packed by 7-Zip (7zz -mm=PPMd)
with several model orders, memory sizes and both restoration methods,
re-split into volumes, unpack to the very files that were packed; damaged
PPMd data and refused headers fail the entry with exit 2, a message naming
it, and nothing left under its name."""

import os
import random
import struct
import subprocess
import unittest
import zipfile
from pathlib import Path

from harness import IN_WINE, ArchiverTest, extract, tree


def make_source_tree(root):
    """A few MB of text and structured binary (so a 1 MB model runs out and
    restarts or cuts off), random bytes, an empty file and Hangul names."""
    rng = random.Random(98)
    (root / "문서/깊은 곳").mkdir(parents=True)
    words = ["".join(rng.choice("etaoinshrdlucmfwypvbgkjqxz") for _ in range(rng.randint(1, 10)))
             for _ in range(3000)]
    lines = []
    for i in range(30_000):
        lines.append(f"{i:6d} " + " ".join(rng.choice(words) for _ in range(rng.randint(3, 12))) + "\n")
    (root / "문서/본문.txt").write_text("".join(lines))
    records = b"".join(struct.pack("<IIHBB", i * 2654435761 % 2**32, i // 3, i % 1021, rng.randrange(8), 0x41)
                       for i in range(100_000))
    (root / "문서/깊은 곳/records.bin").write_bytes(records)
    (root / "random.bin").write_bytes(rng.randbytes(150_000))
    (root / "hangul 한글 텍스트.txt").write_text("젤파 설치 파일\n" * 5000)
    (root / "empty.txt").write_bytes(b"")


def pack(source, archive, switches):
    subprocess.run(["7zz", "a", "-tzip", "-mm=PPMd", *switches, str(archive), "."], cwd=source,
                   check=True, capture_output=True)


def split(archive, size="64k"):
    """The archive re-split into .z01 ... .zip volumes by Info-ZIP's zip."""
    out = archive.with_name("split.zip")
    subprocess.run(["zip", "-q", "-s", size, str(archive), "--out", str(out)], check=True)
    return out


def ppmd_header_word(archive, name):
    with zipfile.ZipFile(archive) as z:
        info = z.getinfo(name)
    assert info.compress_type == 98, info.compress_type
    data = archive.read_bytes()
    name_length, extra_length = struct.unpack("<HH", data[info.header_offset + 26:info.header_offset + 30])
    start = info.header_offset + 30 + name_length + extra_length
    return start, struct.unpack("<H", data[start:start + 2])[0], info.compress_size


# The 7-Zip switches of each case, and the (order, MB, restoration) its header
# must show; None where 7-Zip sizes the model to the data.
CASES = [
    ([], (8, None, 0)),
    (["-mx=1"], (4, None, 0)),
    (["-mx=9"], (12, None, 1)),
    (["-mo=2", "-mmem=1m"], (2, 1, 0)),
    (["-mo=16", "-mmem=1m"], (16, 1, 0)),          # the model restarts again and again
    (["-mx=9", "-mo=16", "-mmem=1m"], (16, 1, 1)),  # the model is cut off again and again
]


class PackedBy7Zip(ArchiverTest):
    def test_split_archives_unpack_to_the_packed_files(self):
        source = self.scratch / "source"
        make_source_tree(source)
        expected = tree(source)
        for switches, header in CASES:
            with self.subTest(switches=switches):
                folder = self.scratch / ("case" + "".join(switches))
                folder.mkdir()
                archive = folder / "a.zip"
                pack(source, archive, switches)
                _, word, _ = ppmd_header_word(archive, "문서/본문.txt")
                shown = ((word & 0xF) + 1, ((word >> 4) & 0xFF) + 1, word >> 12)
                self.assertEqual(shown, tuple(s if h is None else h for s, h in zip(shown, header)))
                volumes = split(archive)
                self.assertTrue(volumes.with_suffix(".z02").exists(), "expected several volumes")
                result = extract(volumes, folder / "out")
                self.assertExit(result, 0)
                self.assertEqual(tree(folder / "out"), expected)
                self.assertNoLeftovers(folder / "out")


class DamagedPpmd(ArchiverTest):
    def setUp(self):
        super().setUp()
        self.source = self.scratch / "source"
        self.source.mkdir()
        rng = random.Random(3)
        text = "".join(f"line {i}: {rng.choice(['alpha', 'beta', 'gamma'])} {rng.randrange(10**6)}\n"
                       for i in range(20_000))
        (self.source / "victim.txt").write_text(text)
        (self.source / "good.txt").write_text("good " * 20_000)
        self.archive = self.scratch / "a.zip"
        pack(self.source, self.archive, ["-mo=6", "-mmem=2m"])

    def extract_patched(self, patch):
        data = bytearray(self.archive.read_bytes())
        start, word, size = ppmd_header_word(self.archive, "victim.txt")
        patch(data, start, word, size)
        patched = self.scratch / "patched.zip"
        patched.write_bytes(bytes(data))
        out = self.scratch / "out"
        return extract(patched, out), out

    def assertVictimRefused(self, result, out, message):
        self.assertExit(result, 2)
        self.assertIn("victim.txt", result.stderr)
        self.assertRegex(result.stderr, message)
        self.assertEqual(sorted(tree(out)), ["good.txt"])
        self.assertEqual((out / "good.txt").read_bytes(), (self.source / "good.txt").read_bytes())
        self.assertNoLeftovers(out)

    def test_damaged_stream(self):
        def flip(data, start, word, size):
            for at in range(start + size // 3, start + size // 3 + 8):
                data[at] ^= 0xA5
        result, out = self.extract_patched(flip)
        self.assertVictimRefused(result, out, "CRC mismatch|damaged")

    def test_refused_headers(self):
        cases = [
            (lambda word: (word & 0x0FFF) | 0x2000, "model-freezing restoration"),
            (lambda word: (word & 0x0FFF) | 0x7000, "restoration method 7 is unknown"),
            (lambda word: word & 0xFFF0, "order 1 is below 2"),
        ]
        for change, message in cases:
            with self.subTest(message=message):
                def patch(data, start, word, size):
                    data[start:start + 2] = struct.pack("<H", change(word))
                result, out = self.extract_patched(patch)
                self.assertVictimRefused(result, out, message)
                for item in out.iterdir():
                    item.unlink()


if __name__ == "__main__":
    unittest.main()
