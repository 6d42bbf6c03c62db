"""Extraction on several threads writes and tells exactly what one thread
does: the same files, times and modes as 7-Zip's extraction, the same
messages in directory order, the same exit code; a bad entry costs only
itself; entries whose names meet are handled as one after the other."""

import os
import random
import shutil
import unittest

import zip_fixture as zf
from harness import ArchiverTest, extract, reference_extract, tree
from test_extract import make_source_tree, zip_tree

THREADS = ("-mmt=1", "-mmt=4")  # 4 also on a machine with fewer cores: the order then varies most


def metadata(folder):
    """Modification time (ns) and mode of every file and folder under folder."""
    return {path.relative_to(folder).as_posix(): (os.stat(path).st_mtime_ns, os.stat(path).st_mode)
            for path in sorted(folder.rglob("*"))}


def extract_afresh(scratch, archive, *switches):
    """Extracts into an emptied scratch/out: every run names the same paths in its messages."""
    out = scratch / "out"
    shutil.rmtree(out, ignore_errors=True)
    return out, extract(archive, out, *switches)


class SameResultOnEveryThreadCount(ArchiverTest):
    def test_mixed_split_archive_equals_7zip_extraction(self):
        source = self.scratch / "source"
        make_source_tree(source)
        rng = random.Random(20)
        # Large files of both methods that end in any order, among many small ones.
        (source / "large").mkdir()
        for i in range(4):
            (source / f"large/random{i}.bin").write_bytes(rng.randbytes(300_000 + 50_000 * i))
            (source / f"large/text{i}.txt").write_text(f"log {i} " * (60_000 + 9_000 * i))
        for i in range(60):
            (source / f"small/s{i:02}.dat").parent.mkdir(exist_ok=True)
            (source / f"small/s{i:02}.dat").write_bytes(rng.randbytes(200) + b"s" * (i * 50))
        archive = self.scratch / "mixed.zip"
        zip_tree(source, archive, "256k")
        reference_extract(archive, self.scratch / "ref")
        expected, expected_meta = tree(self.scratch / "ref"), metadata(self.scratch / "ref")
        results = {}
        for threads in THREADS:
            with self.subTest(threads=threads):
                out, result = extract_afresh(self.scratch, archive, "-y", threads)
                self.assertExit(result, 0)
                self.assertEqual(tree(out), expected)
                self.assertNoLeftovers(out)
                results[threads] = (result.stdout, result.stderr, metadata(out))
        # Files carry the archive's times; folders too where the archive has them, so all agree.
        one, many = results.values()
        self.assertEqual(one, many)
        files = {name: meta for name, meta in many[2].items() if expected[name] is not None}
        self.assertEqual(files, {name: expected_meta[name] for name in files})


class BadEntriesAmongGoodOnes(ArchiverTest):
    def test_each_bad_entry_is_named_in_order_and_the_good_ones_complete(self):
        rng = random.Random(21)
        good = [zf.Entry(f"good/{i:02}.bin".encode(), rng.randbytes(20_000 * (i % 5 + 1)), method=8 * (i % 2))
                for i in range(24)]
        bad = {
            3: zf.Entry(b"bad/crc.txt", b"c" * 200_000, crc_override=0x12345678),
            9: zf.Entry(b"bad/method.bin", b"\x00" * 40, method=12),
            15: zf.Entry(b"../bad-escape.txt", b"evil"),
            20: zf.Entry(b"bad/stored-crc.bin", rng.randbytes(150_000), method=0, crc_override=1),
        }
        entries = list(good)
        for position in sorted(bad):
            entries.insert(position, bad[position])
        archive = self.scratch / "bad.zip"
        zf.write_zip(archive, entries)
        # The large stored entry's data, damaged in place: a data error rather than a CRC one.
        data = bytearray(archive.read_bytes())
        data[data.index(b"good/05.bin") + 2000] ^= 0xFF
        archive.write_bytes(bytes(data))
        damaged = good[5].name.decode()
        bad_names = [entry.name.decode() for _, entry in sorted(bad.items())]
        in_order = sorted(bad_names + [damaged], key=lambda name: [e.name.decode() for e in entries].index(name))

        told = {}
        for threads in THREADS:
            with self.subTest(threads=threads):
                out, result = extract_afresh(self.scratch, archive, "-y", threads)
                self.assertExit(result, 2)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), len(in_order), result.stderr)
                for line, name in zip(lines, in_order):
                    self.assertIn(f"'{name}'", line)
                expected = {e.name.decode(): e.data for e in good if e.name.decode() != damaged}
                self.assertEqual({k: v for k, v in tree(out).items() if v is not None}, expected)
                self.assertNoLeftovers(out)
                self.assertIn(f"with {len(in_order)} errors", result.stdout)
                told[threads] = result.stderr
        self.assertEqual(told[THREADS[0]], told[THREADS[1]])


class NamesThatMeet(ArchiverTest):
    """Each later entry sees what the earlier ones wrote: a large first copy
    of a name must not land after a small later one."""

    def entries(self):
        rng = random.Random(22)
        return [
            zf.Entry(b"same.bin", rng.randbytes(600_000), method=0),
            zf.Entry(b"other.txt", b"other"),
            zf.Entry(b"same.bin", b"the later, smaller copy"),
            zf.Entry(b"file-then-folder", rng.randbytes(300_000), method=0),
            zf.Entry(b"file-then-folder/inside.txt", b"needs a folder where a file is"),
            zf.Entry(b"folder-later/", b"", method=0),
            zf.Entry(b"big-then-folder", rng.randbytes(300_000), method=0),
            zf.Entry(b"big-then-folder/", b"", method=0),
        ]

    def test_later_entries_see_the_earlier_ones(self):
        archive = self.scratch / "meet.zip"
        zf.write_zip(archive, self.entries())
        for switches, code, same in [(("-y",), 2, b"the later, smaller copy"), ((), 2, None)]:
            results = []
            for threads in THREADS:
                with self.subTest(switches=switches, threads=threads):
                    out, result = extract_afresh(self.scratch, archive, *switches, threads)
                    self.assertExit(result, code)
                    self.assertIn("'file-then-folder/inside.txt'", result.stderr)
                    self.assertIn("'big-then-folder/'", result.stderr)
                    files = tree(out)
                    if same:
                        self.assertEqual(files["same.bin"], same)
                    else:
                        self.assertEqual(files["same.bin"], self.entries()[0].data)
                        self.assertRegex(result.stderr, "'same.bin'.*exists and was kept")
                    self.assertNoLeftovers(out)
                    results.append((files, result.stderr))
            self.assertEqual(results[0], results[1])


if __name__ == "__main__":
    unittest.main()
