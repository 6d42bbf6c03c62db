"""Extraction of good archives: split and single archives made by Info-ZIP's
zip, compared byte for byte with what 7-Zip extracts; Korean names; output
folders; overwriting; times; the command line."""

import calendar
import os
import random
import subprocess
import time
import unittest
from pathlib import Path

import zip_fixture as zf
from harness import ArchiverTest, IN_WINE, arg_path, extract, reference_extract, run_archiver, tree


def make_source_tree(root):
    """Mixed content: random and compressible files, nested and empty folders,
    an empty file, Korean and spaced names."""
    rng = random.Random(7)
    (root / "sub/deep").mkdir(parents=True)
    (root / "empty folder").mkdir()
    (root / "random.bin").write_bytes(rng.randbytes(180_000))
    (root / "sub/text.txt").write_text("".join(f"line {i}: the quick brown fox\n" for i in range(12_000)))
    (root / "sub/deep/mixed.dat").write_bytes(b"".join(rng.randbytes(300) + b"A" * 3000 for _ in range(40)))
    (root / "empty.txt").write_bytes(b"")
    (root / "sub/deep/한글 이름.txt").write_text("젤파 설치 파일\n")
    (root / "with space (1).txt").write_text("spaces\n")


def zip_tree(source, archive, split=None):
    command = ["zip", "-q", "-r", "-X"] + (["-s", split] if split else []) + [str(archive), "."]
    subprocess.run(command, cwd=source, check=True, env={**os.environ, "LANG": "C.UTF-8"})


class SplitAndSingleArchives(ArchiverTest):
    def test_tree_equals_7zip_extraction(self):
        source = self.scratch / "source"
        make_source_tree(source)
        for split in ["64k", "100k", "256k", None]:
            with self.subTest(split=split):
                folder = self.scratch / f"case-{split}"
                folder.mkdir()
                archive = folder / "a.zip"
                zip_tree(source, archive, split)
                if split == "64k":
                    self.assertTrue((folder / "a.z03").exists(), "expected several volumes")
                reference_extract(archive, folder / "ref")
                result = extract(archive, folder / "out")
                self.assertExit(result, 0)
                self.assertEqual(tree(folder / "out"), tree(folder / "ref"))
                self.assertNoLeftovers(folder / "out")

    def test_korean_output_folder_as_the_downloader_passes_it(self):
        source = self.scratch / "source"
        make_source_tree(source)
        archive = self.scratch / "Zelfa_x64.zip"
        zip_tree(source, archive, "64k")
        out = self.scratch / "저장" / "젤파(0.55)_64비트"
        result = extract(archive, out)
        self.assertExit(result, 0)
        reference_extract(archive, self.scratch / "ref")
        self.assertEqual(tree(out), tree(self.scratch / "ref"))

    def test_paths_longer_than_260_characters(self):
        name = "가" * 80 + "/" + "b" * 200 + "/" + "c" * 150 + ".txt"
        zf.write_zip(self.scratch / "long.zip", [zf.Entry(name.encode(), b"deep", flags=0x0800)])
        self.assertExit(extract(self.scratch / "long.zip", self.scratch / "out"), 0)
        self.assertEqual((self.scratch / "out" / name).read_bytes(), b"deep")

    def test_an_archive_and_output_folder_in_a_folder_longer_than_260_characters(self):
        # As the downloader runs it for a long save folder: both paths given without a long-path prefix.
        folder = self.scratch / ("d" * 100) / ("e" * 100) / ("f" * 80)
        folder.mkdir(parents=True)
        zf.write_zip(folder / "long.zip", [zf.Entry(b"file.txt", b"from a long folder")])
        self.assertGreater(len(arg_path(folder / "long.zip")), 260)
        self.assertExit(extract(folder / "long.zip", folder / "out"), 0)
        self.assertEqual((folder / "out/file.txt").read_bytes(), b"from a long folder")

    def test_relative_output_folder(self):
        archive = self.scratch / "a.zip"
        zf.write_zip(archive, [zf.Entry(b"dir/file.txt", b"relative\n")])
        result = run_archiver("x", "-y", "-orelative out", "a.zip", cwd=self.scratch)
        self.assertExit(result, 0)
        self.assertEqual((self.scratch / "relative out/dir/file.txt").read_bytes(), b"relative\n")


class KoreanNames(ArchiverTest):
    def test_decoding(self):
        name = "젤파/설치 안내.txt"
        cases = [
            ("UTF-8 flag", zf.Entry(name.encode(), b"flag", flags=0x0800)),
            ("CP949 from a Korean Windows archiver", zf.Entry(name.encode("cp949"), b"cp949")),
            ("Info-ZIP Unicode path field",
             zf.Entry(b"old-name.txt", b"unicode",
                      extra=zf.unicode_path_extra(b"old-name.txt", name.encode()))),
            ("UTF-8 from a Unix host", zf.Entry(name.encode(), b"unix", host=3)),
        ]
        for label, entry in cases:
            with self.subTest(label):
                folder = self.scratch / label.replace(" ", "_")
                folder.mkdir()
                zf.write_zip(folder / "k.zip", [entry])
                result = extract(folder / "k.zip", folder / "out")
                self.assertExit(result, 0)
                self.assertEqual(tree(folder / "out"), {"젤파": None, name: entry.data})

    def test_unicode_path_field_with_stale_checksum_is_ignored(self):
        entry = zf.Entry(b"header-name.txt", b"x",
                         extra=zf.unicode_path_extra(b"other-name.txt", "무시.txt".encode()))
        zf.write_zip(self.scratch / "k.zip", [entry])
        self.assertExit(extract(self.scratch / "k.zip", self.scratch / "out"), 0)
        self.assertEqual(tree(self.scratch / "out"), {"header-name.txt": b"x"})


class Overwriting(ArchiverTest):
    def test_yes_replaces_and_no_yes_keeps_with_a_warning(self):
        archive = self.scratch / "a.zip"
        zf.write_zip(archive, [zf.Entry(b"file.txt", b"new contents\n"), zf.Entry(b"other.txt", b"other\n")])
        out = self.scratch / "out"
        out.mkdir()
        (out / "file.txt").write_bytes(b"old\n")

        self.assertExit(extract(archive, out, "-y"), 0)
        self.assertEqual((out / "file.txt").read_bytes(), b"new contents\n")

        (out / "file.txt").write_bytes(b"old\n")
        result = run_archiver("x", "-o" + arg_path(out), arg_path(archive))
        self.assertExit(result, 1)
        self.assertIn("file.txt", result.stderr)
        self.assertEqual((out / "file.txt").read_bytes(), b"old\n")
        self.assertEqual((out / "other.txt").read_bytes(), b"other\n")
        self.assertNoLeftovers(out)

    def test_folder_in_the_way_of_a_file_is_an_error(self):
        archive = self.scratch / "a.zip"
        zf.write_zip(archive, [zf.Entry(b"name", b"file"), zf.Entry(b"good.txt", b"good")])
        (self.scratch / "out/name").mkdir(parents=True)
        result = extract(archive, self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("'name'", result.stderr)
        self.assertEqual((self.scratch / "out/good.txt").read_bytes(), b"good")


class TimesAndDescriptors(ArchiverTest):
    def test_modification_times(self):
        ntfs_seconds = 1_600_000_000
        ticks = (ntfs_seconds + 11_644_473_600) * 10_000_000 + 1234567
        entries = [
            zf.Entry(b"dos.txt", b"dos"),  # 2021-03-14 15:09:26 local time
            zf.Entry(b"ntfs.txt", b"ntfs", extra=zf.ntfs_extra(ticks)),
            zf.Entry(b"folder/", b"", method=0, extra=zf.ntfs_extra(ticks)),
            zf.Entry(b"folder/inside.txt", b"inside"),
            zf.Entry(b"no-time.txt", b"a writer that stored no date", dos_date=0, dos_time=0),
        ]
        zf.write_zip(self.scratch / "t.zip", entries)
        self.assertExit(extract(self.scratch / "t.zip", self.scratch / "out"), 0)
        out = self.scratch / "out"
        # Wine and the host share the time zone (the machine's).
        dos_expected = time.mktime((2021, 3, 14, 15, 9, 26, 0, 0, -1))
        self.assertEqual(os.stat(out / "dos.txt").st_mtime, dos_expected)
        self.assertEqual(os.stat(out / "ntfs.txt").st_mtime_ns, ntfs_seconds * 10**9 + 123456700)
        self.assertEqual(int(os.stat(out / "folder").st_mtime), ntfs_seconds)
        self.assertGreater(os.stat(out / "no-time.txt").st_mtime, time.time() - 3600, "keeps the time of extraction")

    def test_data_descriptors_and_zip64_sizes(self):
        rng = random.Random(3)
        entries = [
            zf.Entry(b"descriptor-deflate.txt", b"abc" * 5000, descriptor=True),
            zf.Entry(b"descriptor-store.bin", rng.randbytes(5000), method=0, descriptor=True),
            zf.Entry(b"zip64-sizes.txt", b"xyz" * 3000, zip64=True),
            zf.Entry(b"zip64-descriptor.txt", b"q" * 7000, zip64=True, descriptor=True),
        ]
        zf.write_zip(self.scratch / "d.zip", entries, force_zip64_end=True)
        self.assertExit(extract(self.scratch / "d.zip", self.scratch / "out"), 0)
        self.assertEqual(tree(self.scratch / "out"), {e.name.decode(): e.data for e in entries})


class CommandLine(ArchiverTest):
    def test_usage_errors_exit_7(self):
        cases = [
            [],
            ["x"],
            ["e", "a.zip"],
            ["x", "-y", "-p", "a.zip"],
            ["x", "-o", "a.zip"],
            ["x", "-y", "-y", "a.zip"],
            ["x", "a.zip", "b.zip"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run_archiver(*args, cwd=self.scratch)
                self.assertExit(result, 7)
                self.assertIn("usage: 7za x", result.stderr)

    def test_missing_archive_is_fatal_and_named(self):
        result = extract(self.scratch / "nothing.zip", self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("nothing.zip", result.stderr)


if __name__ == "__main__":
    unittest.main()
