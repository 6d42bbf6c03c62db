"""A run that is stopped (killed mid-file, as when the downloader's window is
closed) leaves no temporary behind, and the next run into the same folder
removes the temporaries an earlier run could not, so that the completed
folder equals the product."""

import random
import signal
import unittest

import zip_fixture as zf
from harness import ArchiverTest, extract, signal_archiver, start_extract, temporary_leftovers, tree, \
    wait_until_writing


def product():
    """Entries of a small product: a large file written first, then small ones in two folders."""
    rng = random.Random(29)
    # Large enough that a quiet machine cannot finish it between seeing the write start and the kill.
    return [zf.Entry(b"text/large.bin", rng.randbytes(1 << 20) * 128, method=0),
            zf.Entry(b"text/small.txt", b"small\n" * 100),
            zf.Entry(b"data/other.txt", b"other\n" * 1000)]


def expected_tree(entries):
    found = {}
    for entry in entries:
        parts = entry.name.decode().split("/")
        for depth in range(1, len(parts)):
            found["/".join(parts[:depth])] = None
        found[entry.name.decode()] = entry.data
    return found


class StoppedRun(ArchiverTest):
    def test_an_archiver_killed_mid_file_leaves_no_temporary_and_a_rerun_completes(self):
        entries = product()
        zf.write_zip(self.scratch / "p.zip", entries)
        out = self.scratch / "out"
        archiver = start_extract(self.scratch / "p.zip", out)
        self.assertTrue(wait_until_writing(archiver, out / "text"), "the archiver never wrote into text/")
        signal_archiver(archiver, signal.SIGKILL)
        archiver.communicate(timeout=60)
        self.assertFalse((out / "text/large.bin").exists(), "the large file was done before the kill")
        self.assertNoLeftovers(out)

        result = extract(self.scratch / "p.zip", out)
        self.assertExit(result, 0)
        self.assertEqual(tree(out), expected_tree(entries))

    def test_a_run_removes_the_temporaries_of_an_earlier_run_and_nothing_else(self):
        # Left by a stopped run: regular files of the archiver's own naming, in any folder of the tree.
        entries = product()
        zf.write_zip(self.scratch / "p.zip", entries)
        out = self.scratch / "out"
        outside = self.scratch / "outside"
        for folder in (out / "text", out / "old/deeper", outside):
            folder.mkdir(parents=True)
        leftovers = [out / ".7za-0000abcd-1.tmp", out / "text/.7za-00000178-12.tmp",
                     out / "old/deeper/.7za-ffffffff-3.tmp"]
        for leftover in leftovers:
            leftover.write_bytes(b"half of a file")
        # Not the archiver's own, or reached through a link: kept as they are.
        kept = {"notes/.7za-notours.tmp": b"the user's", "old/.7za-0000abcd-1.tmp.bak": b"the user's",
                "old/.7za-0000abcd.tmp": b"the user's"}
        for name, data in kept.items():
            (out / name).parent.mkdir(parents=True, exist_ok=True)
            (out / name).write_bytes(data)
        (outside / ".7za-00000001-1.tmp").write_bytes(b"outside")
        (out / "linked").symlink_to(outside, target_is_directory=True)
        (out / ".7za-00000002-1.tmp").symlink_to(outside / ".7za-00000001-1.tmp")
        (out / "old/.7za-00000003-1.tmp").mkdir()

        result = extract(self.scratch / "p.zip", out)
        self.assertExit(result, 0)
        for leftover in leftovers:
            self.assertFalse(leftover.exists(), f"{leftover} was left")
        for name, data in kept.items():
            self.assertEqual((out / name).read_bytes(), data, name)
        self.assertEqual((outside / ".7za-00000001-1.tmp").read_bytes(), b"outside")
        self.assertTrue((out / ".7za-00000002-1.tmp").is_symlink(), "a link of that name is not a temporary")
        self.assertTrue((out / "old/.7za-00000003-1.tmp").is_dir(), "a folder of that name is not a temporary")
        for name, data in expected_tree(entries).items():
            self.assertEqual(tree(out).get(name), data, name)


if __name__ == "__main__":
    unittest.main()
