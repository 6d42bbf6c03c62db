"""Damaged and hostile archives: each gives its exit code and a message that
names the archive, volume or entry; nothing is written outside the output
folder; no damaged file is left under an entry's name; the good entries are
still extracted where the format allows."""

import os
import random
import signal
import subprocess
import unittest
from pathlib import Path

import zip_fixture as zf
from harness import IN_WINE, ArchiverTest, extract, signal_archiver, start_extract, tree, wait_until_writing

GOOD = [zf.Entry(b"good/first.txt", b"first good entry\n"), zf.Entry(b"good/second.txt", b"second good entry\n" * 50)]


def good_files():
    return {"good": None, "good/first.txt": GOOD[0].data, "good/second.txt": GOOD[1].data}


class ArchiveFaultTest(ArchiverTest):
    def assertOnlyGoodFiles(self, out, expected):
        """Every file in out is exactly what the archive holds under that name."""
        for name, data in tree(out).items():
            if data is not None:
                self.assertIn(name, expected, f"unexpected file {name}")
                self.assertEqual(data, expected[name], f"damaged file left as {name}")
        self.assertNoLeftovers(out)


class DamagedData(ArchiveFaultTest):
    def test_flipped_byte_is_a_crc_or_data_error_naming_the_entry(self):
        rng = random.Random(5)
        for method in (0, 8):
            with self.subTest(method=method):
                victim = zf.Entry(b"victim.bin", rng.randbytes(4000) + b"z" * 40000, method=method)
                folder = self.scratch / f"method{method}"
                folder.mkdir()
                archive = folder / "flip.zip"
                zf.write_zip(archive, [GOOD[0], victim, GOOD[1]])
                data = bytearray(archive.read_bytes())
                at = data.index(b"victim.bin") + len(b"victim.bin") + 1500
                data[at] ^= 0x01
                archive.write_bytes(bytes(data))
                result = extract(archive, folder / "out")
                self.assertExit(result, 2)
                self.assertIn("victim.bin", result.stderr)
                self.assertRegex(result.stderr, "CRC mismatch|damaged")
                self.assertEqual(tree(folder / "out"), good_files())
                self.assertNoLeftovers(folder / "out")

    def test_damaged_data_does_not_replace_an_existing_file(self):
        victim = zf.Entry(b"victim.txt", b"v" * 5000, crc_override=0x12345678)
        zf.write_zip(self.scratch / "a.zip", [victim])
        out = self.scratch / "out"
        out.mkdir()
        (out / "victim.txt").write_bytes(b"the user's own file\n")
        result = extract(self.scratch / "a.zip", out)
        self.assertExit(result, 2)
        self.assertEqual((out / "victim.txt").read_bytes(), b"the user's own file\n")
        self.assertNoLeftovers(out)


class Volumes(ArchiveFaultTest):
    def setUp(self):
        super().setUp()
        rng = random.Random(11)
        self.source = self.scratch / "source"
        self.source.mkdir()
        self.expected = {}
        for i in range(12):
            data = rng.randbytes(40_000) if i % 2 else (f"text {i} " * 4000).encode()
            (self.source / f"file{i:02}.dat").write_bytes(data)
            self.expected[f"file{i:02}.dat"] = data
        subprocess.run(["zip", "-q", "-r", "-s", "64k", "../a.zip", "."], cwd=self.source, check=True)
        self.assertTrue((self.scratch / "a.z03").exists())

    def test_missing_volume_is_named(self):
        (self.scratch / "a.z02").unlink()
        result = extract(self.scratch / "a.zip", self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("a.z02", result.stderr)
        self.assertOnlyGoodFiles(self.scratch / "out", self.expected)
        self.assertGreater(len(tree(self.scratch / "out")), 0, "entries on the other volumes are extracted")

    def test_truncated_volume_is_named(self):
        volume = self.scratch / "a.z02"
        volume.write_bytes(volume.read_bytes()[:30_000])
        result = extract(self.scratch / "a.zip", self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("a.z02", result.stderr)
        self.assertIn("truncated", result.stderr)
        self.assertOnlyGoodFiles(self.scratch / "out", self.expected)

    def test_truncated_last_volume_is_named(self):
        volume = self.scratch / "a.zip"
        volume.write_bytes(volume.read_bytes()[:-30])
        result = extract(volume, self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("a.zip", result.stderr)
        self.assertOnlyGoodFiles(self.scratch / "out", self.expected)


class UnsafeNames(ArchiveFaultTest):
    def test_unsafe_entries_are_refused_and_the_others_extracted(self):
        unsafe = [b"../escape.txt", b"..\\escape2.txt", b"sub/../../escape3.txt", b"C:\\escape4.txt",
                  b"C:escape5.txt", b"/tmp/absolute.txt", b"\\\\server\\share\\x.txt", b"CON", b"nul.txt",
                  b"dir/COM1", b"lpt9.log", b"file.txt:stream", b"trailing-dot.", b"trailing-space ",
                  b"question?.txt", b"..", b"dir/.. /x"]
        box = self.scratch / "box"
        out = box / "out"
        box.mkdir()
        zf.write_zip(box / "evil.zip", [GOOD[0]] + [zf.Entry(name, b"evil") for name in unsafe] + [GOOD[1]])
        result = extract(box / "evil.zip", out)
        self.assertExit(result, 2)
        for name in unsafe:
            self.assertIn(name.decode(), result.stderr)
        self.assertEqual(sorted(p.name for p in box.iterdir()), ["evil.zip", "out"])
        self.assertFalse(list(self.scratch.glob("escape*")))
        self.assertEqual(tree(out), good_files())

    def test_links_already_in_the_output_folder_are_not_followed(self):
        box = self.scratch / "box"
        (box / "outside").mkdir(parents=True)
        (box / "out").mkdir()
        (box / "out/dir").symlink_to(box / "outside", target_is_directory=True)
        (box / "out/file.txt").symlink_to(box / "outside/target.txt")
        zf.write_zip(box / "l.zip", [zf.Entry(b"dir/x.txt", b"through the link"), zf.Entry(b"file.txt", b"new"),
                                     GOOD[0]])
        result = extract(box / "l.zip", box / "out")
        self.assertExit(result, 2)
        self.assertIn("dir/x.txt", result.stderr)
        self.assertEqual(list((box / "outside").iterdir()), [])
        self.assertFalse((box / "out/file.txt").is_symlink(), "the link itself is replaced")
        self.assertEqual((box / "out/file.txt").read_bytes(), b"new")
        self.assertEqual((box / "out/good/first.txt").read_bytes(), GOOD[0].data)

    @unittest.skipIf(IN_WINE, "Windows moves no held folder (no delete sharing); Wine, which does from the Unix "
                              "side, renames a file by the path it was opened with, not through its handle")
    def test_a_folder_moved_away_and_replaced_by_a_link_during_extraction_is_not_followed(self):
        # The archiver is stopped while it writes the first file of sub/, sub is moved away and a link
        # to outside put in its place; what follows in sub/ must still land in the folder it made.
        # One worker, so that after.txt is begun only after the swap.
        box = self.scratch / "box"
        (box / "outside").mkdir(parents=True)
        out = box / "out"
        zf.write_zip(box / "s.zip", [zf.Entry(b"sub/big.bin", b"\0" * (96 << 20)),
                                     zf.Entry(b"sub/after.txt", b"written after the swap")])
        archiver = start_extract(box / "s.zip", out, "-mmt=1")
        self.assertTrue(wait_until_writing(archiver, out / "sub"), "the archiver never wrote into sub/")
        signal_archiver(archiver, signal.SIGSTOP)
        try:
            self.assertFalse((out / "sub/big.bin").exists(), "the first file was done before the swap")
            os.rename(out / "sub", box / "moved")
            (out / "sub").symlink_to(box / "outside", target_is_directory=True)
        finally:
            signal_archiver(archiver, signal.SIGCONT)
        stdout, stderr = archiver.communicate(timeout=120)
        self.assertEqual(list((box / "outside").iterdir()), [], stderr.decode())
        self.assertEqual(archiver.returncode, 0, stderr.decode())
        self.assertEqual((box / "moved/after.txt").read_bytes(), b"written after the swap")
        self.assertEqual((box / "moved/big.bin").stat().st_size, 96 << 20)

    def test_an_empty_held_folder_turned_into_a_link_during_extraction_is_not_followed(self):
        # The archiver made and holds sub/ for after.txt and decodes big.bin first (one worker, in
        # directory order). Meanwhile the empty sub is removed and a link to outside put in its place:
        # on Windows a junction set in place on the held folder, which sharing modes do not stop; under
        # Wine a held folder can be removed from the Unix side. Nothing may be written through the link:
        # after.txt lands in the folder that was made, or fails with its reason.
        box = self.scratch / "box"
        (box / "outside").mkdir(parents=True)
        out = box / "out"
        zf.write_zip(box / "s.zip", [zf.Entry(b"big.bin", b"\0" * (96 << 20)),
                                     zf.Entry(b"sub/after.txt", b"written after the swap")])
        archiver = start_extract(box / "s.zip", out, "-mmt=1")
        self.assertTrue(wait_until_writing(archiver, out), "the archiver never wrote big.bin")
        signal_archiver(archiver, signal.SIGSTOP)
        try:
            self.assertEqual(list((out / "sub").iterdir()), [], "sub/ is made, held and empty")
            self.assertFalse((out / "big.bin").exists(), "the first file was done before the swap")
            os.rmdir(out / "sub")
            (out / "sub").symlink_to(box / "outside", target_is_directory=True)
        finally:
            signal_archiver(archiver, signal.SIGCONT)
        stdout, stderr = archiver.communicate(timeout=120)
        self.assertEqual(list((box / "outside").iterdir()), [], stderr.decode())
        self.assertIn(archiver.returncode, (0, 2), stderr.decode())
        if archiver.returncode == 2:
            self.assertIn("sub/after.txt", stderr.decode())
        self.assertEqual((out / "big.bin").stat().st_size, 96 << 20)

    @unittest.skipIf(not IN_WINE, "the Windows build only: the downloader hands it the output folder's final path")
    def test_an_output_folder_reached_through_a_link_is_refused(self):
        # The downloader hands the held folder's final path; any other path has a link on the way that
        # someone could re-point after the check.
        box = self.scratch / "box"
        (box / "real/out").mkdir(parents=True)
        (box / "link").symlink_to(box / "real", target_is_directory=True)
        zf.write_zip(box / "a.zip", [GOOD[0]])
        result = extract(box / "a.zip", box / "link/out")
        self.assertExit(result, 2)
        self.assertIn("link or junction", result.stderr)
        self.assertEqual(list((box / "real/out").iterdir()), [])
        self.assertExit(extract(box / "a.zip", box / "real/out"), 0)

    def test_name_that_is_neither_utf8_nor_oem_is_refused(self):
        # 0xFF is a lead byte nowhere in CP949 and never valid in UTF-8.
        zf.write_zip(self.scratch / "a.zip", [zf.Entry(b"bad\xff\xff.txt", b"x"), GOOD[0]])
        result = extract(self.scratch / "a.zip", self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("bad\\xFF\\xFF.txt", result.stderr)
        self.assertEqual(tree(self.scratch / "out"), {"good": None, "good/first.txt": GOOD[0].data})


class EmptyAndUnsupported(ArchiveFaultTest):
    def test_empty_archive_extracts_nothing(self):
        zf.write_zip(self.scratch / "empty.zip", [])
        result = extract(self.scratch / "empty.zip", self.scratch / "out")
        self.assertExit(result, 0)
        self.assertIn("Extracted 0 files", result.stdout)
        self.assertEqual(tree(self.scratch / "out"), {})

    def test_zero_byte_file_is_not_an_archive(self):
        (self.scratch / "zero.zip").write_bytes(b"")
        result = extract(self.scratch / "zero.zip", self.scratch / "out")
        self.assertExit(result, 2)
        self.assertIn("zero.zip", result.stderr)
        self.assertIn("not a ZIP archive", result.stderr)

    def test_empty_entry_is_an_empty_file(self):
        zf.write_zip(self.scratch / "a.zip", [zf.Entry(b"empty.txt", b"", method=0),
                                              zf.Entry(b"empty-deflated.txt", b"")])
        self.assertExit(extract(self.scratch / "a.zip", self.scratch / "out"), 0)
        self.assertEqual(tree(self.scratch / "out"), {"empty.txt": b"", "empty-deflated.txt": b""})

    def test_unsupported_method_and_encryption_are_entry_errors(self):
        cases = [
            (zf.Entry(b"implode.bin", b"\x00" * 40, method=6), "method 6"),
            (zf.Entry(b"zstd.bin", b"\x00" * 40, method=93), "method 93"),
            (zf.Entry(b"secret.txt", b"\x00" * 40, method=0, flags=0x0001), "encrypted"),
            (zf.Entry(b"aes.txt", b"\x00" * 40, method=99), "encrypted"),
        ]
        zf.write_zip(self.scratch / "a.zip", [GOOD[0]] + [entry for entry, _ in cases] + [GOOD[1]])
        result = extract(self.scratch / "a.zip", self.scratch / "out")
        self.assertExit(result, 2)
        for entry, words in cases:
            line = next((l for l in result.stderr.splitlines() if entry.name.decode() in l), "")
            self.assertIn(words, line)
        self.assertEqual(tree(self.scratch / "out"), good_files())
        self.assertNoLeftovers(self.scratch / "out")


if __name__ == "__main__":
    unittest.main()
