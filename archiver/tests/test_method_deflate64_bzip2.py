"""Archives packed by 7-Zip with Deflate64 (ZIP method 9) and BZip2 (method
12), re-split into volumes as the downloader receives them: unpacked to the
tree that was packed, and damaged data refused for its entry alone."""

import random
import subprocess
import unittest
import zipfile

from harness import ArchiverTest, extract, reference_extract, tree

METHODS = {"Deflate64": 9, "BZip2": 12}


def make_source_tree(root):
    """Text, random bytes, an empty file, Hangul names, long runs (Deflate64's
    16-bit lengths) and a repeat 60 KB back (its distance codes 30 and 31)."""
    rng = random.Random(12)
    (root / "sub/깊은 폴더").mkdir(parents=True)
    (root / "random.bin").write_bytes(rng.randbytes(150_000))
    (root / "sub/text.txt").write_text("".join(f"line {i}: the quick brown fox {i * 7919 % 1000}\n" for i in range(12_000)))
    (root / "sub/깊은 폴더/한글 이름.txt").write_text("젤파 설치 파일\n" * 50)
    (root / "runs.bin").write_bytes(b"A" * 100_000 + rng.randbytes(500) + b"B" * 70_000)
    repeated = rng.randbytes(20_000)
    (root / "far.bin").write_bytes(repeated + rng.randbytes(40_000) + repeated)
    (root / "empty.txt").write_bytes(b"")


def pack(source, archive, method):
    subprocess.run(["7zz", "a", "-tzip", f"-mm={method}", str(archive), "."], cwd=source, check=True,
                   capture_output=True, timeout=300)


def resplit(archive, split, size="64k"):
    subprocess.run(["zip", "-q", "-s", size, str(archive), "--out", str(split)], check=True, timeout=300)


class MethodArchives(ArchiverTest):
    def setUp(self):
        super().setUp()
        self.source = self.scratch / "source"
        make_source_tree(self.source)

    def packed(self, method):
        archive = self.scratch / f"{method}.zip"
        pack(self.source, archive, method)
        with zipfile.ZipFile(archive) as z:
            methods = {info.filename: info.compress_type for info in z.infolist() if info.file_size > 0}
        # 7-Zip stores what does not shrink (the random bytes); everything else goes through the method.
        self.assertEqual({name for name, used in methods.items() if used != METHODS[method]} - {"random.bin"}, set())
        self.assertIn(methods["random.bin"], (0, METHODS[method]))
        return archive

    def test_split_archive_unpacks_to_the_packed_tree(self):
        for method in METHODS:
            with self.subTest(method=method):
                split = self.scratch / f"split-{method}" / "a.zip"
                split.parent.mkdir()
                resplit(self.packed(method), split)
                self.assertTrue((split.parent / "a.z03").exists(), "expected several volumes")
                out = self.scratch / f"out-{method}"
                result = extract(split, out)
                self.assertExit(result, 0)
                self.assertEqual(tree(out), tree(self.source))
                reference_extract(split, self.scratch / f"ref-{method}")
                self.assertEqual(tree(out), tree(self.scratch / f"ref-{method}"))
                self.assertNoLeftovers(out)

    def test_damaged_data_fails_its_entry_alone(self):
        for method in METHODS:
            with self.subTest(method=method):
                archive = self.packed(method)
                with zipfile.ZipFile(archive) as z:
                    victim = z.getinfo("sub/text.txt")
                data = bytearray(archive.read_bytes())
                name_length, extra_length = int.from_bytes(data[victim.header_offset + 26:victim.header_offset + 28], "little"), \
                    int.from_bytes(data[victim.header_offset + 28:victim.header_offset + 30], "little")
                start = victim.header_offset + 30 + name_length + extra_length
                data[start + victim.compress_size // 2] ^= 0x10
                damaged = self.scratch / f"damaged-{method}.zip"
                damaged.write_bytes(bytes(data))
                out = self.scratch / f"damaged-out-{method}"
                result = extract(damaged, out)
                self.assertExit(result, 2)
                self.assertIn("text.txt", result.stderr)
                self.assertRegex(result.stderr, "damaged|CRC mismatch")
                expected = tree(self.source)
                del expected["sub/text.txt"]
                self.assertEqual(tree(out), expected)
                self.assertNoLeftovers(out)


if __name__ == "__main__":
    unittest.main()
