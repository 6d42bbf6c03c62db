"""ZIP entries packed with LZMA (method 14, with and without the end marker)
and XZ (method 95) by 7-Zip, split into volumes: extracted to the same tree
as 7-Zip extracts; damaged data and refused filters end with exit 2, a message
naming the entry and nothing left under its name."""

import lzma
import random
import subprocess
import zipfile
from pathlib import Path

import zip_fixture as zf
from harness import ArchiverTest, extract, reference_extract, tree

METHODS = {"lzma": "lzma", "lzma-without-marker": "lzma:eos=off", "xz": "xz"}


def make_source_tree(root):
    """Text, random bytes, an empty file and Hangul names."""
    rng = random.Random(95)
    (root / "하위 폴더").mkdir(parents=True)
    (root / "text.txt").write_text("".join(f"line {i}: the quick brown fox\n" for i in range(20_000)))
    (root / "random.bin").write_bytes(rng.randbytes(150_000))
    (root / "mixed.dat").write_bytes(b"".join(rng.randbytes(300) + b"A" * 3000 for _ in range(30)))
    (root / "empty.txt").write_bytes(b"")
    (root / "하위 폴더" / "한글 이름.txt").write_text("젤파 설치 파일\n" * 100)


def pack(source, archive, method):
    subprocess.run(["7zz", "a", "-tzip", f"-m0={method}", str(archive), "."], cwd=source, check=True,
                   capture_output=True)


def split(archive, out, size="64k"):
    subprocess.run(["zip", "-q", "-s", size, str(archive), "--out", str(out)], check=True)


def flip_data_byte(archive, name):
    """Changes one byte in the middle of the named entry's compressed data."""
    with zipfile.ZipFile(archive) as opened:
        info = opened.getinfo(name)
    raw = bytearray(archive.read_bytes())
    name_length, extra_length = int.from_bytes(raw[info.header_offset + 26:info.header_offset + 28], "little"), \
        int.from_bytes(raw[info.header_offset + 28:info.header_offset + 30], "little")
    start = info.header_offset + 30 + name_length + extra_length
    raw[start + info.compress_size // 2] ^= 0x55
    archive.write_bytes(bytes(raw))


class LzmaAndXzEntries(ArchiverTest):
    def test_split_archives_extract_as_7zip_extracts_them(self):
        source = self.scratch / "source"
        make_source_tree(source)
        for label, method in METHODS.items():
            with self.subTest(method=label):
                folder = self.scratch / label
                folder.mkdir()
                single = folder / "single.zip"
                pack(source, single, method)
                split(single, folder / "split.zip")
                self.assertTrue((folder / "split.z02").exists(), "expected several volumes")
                reference_extract(single, folder / "ref")
                result = extract(folder / "split.zip", folder / "out")
                self.assertExit(result, 0)
                self.assertEqual(tree(folder / "out"), tree(folder / "ref"))
                self.assertEqual(tree(folder / "out"), tree(source))
                self.assertNoLeftovers(folder / "out")

    def test_damaged_data_is_named_and_leaves_nothing(self):
        source = self.scratch / "source"
        make_source_tree(source)
        for label, method in METHODS.items():
            with self.subTest(method=label):
                folder = self.scratch / label
                folder.mkdir()
                archive = folder / "a.zip"
                pack(source, archive, method)
                flip_data_byte(archive, "text.txt")
                result = extract(archive, folder / "out")
                self.assertExit(result, 2)
                self.assertIn("text.txt", result.stderr)
                self.assertRegex(result.stderr, "damaged|CRC mismatch")
                self.assertFalse((folder / "out" / "text.txt").exists(), "damaged file left under its name")
                self.assertEqual((folder / "out" / "random.bin").read_bytes(), (source / "random.bin").read_bytes())
                self.assertNoLeftovers(folder / "out")

    def test_other_xz_filters_are_refused_by_name(self):
        text = b"MZ\x90\x00" + b"\xe8\x10\x00\x00\x00 call me " * 500
        packed = lzma.compress(text, filters=[{"id": lzma.FILTER_X86}, {"id": lzma.FILTER_LZMA2}])
        archive = self.scratch / "bcj.zip"
        zf.write_zip(archive, [zf.Entry(b"tool.exe", text, method=95, payload=packed),
                               zf.Entry(b"plain.txt", b"plain\n", method=95, payload=lzma.compress(b"plain\n"))])
        result = extract(archive, self.scratch / "out")
        self.assertExit(result, 2)
        self.assertRegex(result.stderr, "tool.exe.*x86 BCJ filter")
        self.assertFalse((self.scratch / "out" / "tool.exe").exists())
        self.assertEqual((self.scratch / "out" / "plain.txt").read_bytes(), b"plain\n")
