"""Writes the seed inputs of the fuzzing corpus (run once; the seeds are kept
in corpus/ with the inputs the fuzzer found). A split archive is stored as
its volumes joined with the separator the fuzz target splits at."""

import random
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
import zip_fixture as zf  # noqa: E402

SEPARATOR = b"--7za-volume--"
corpus = Path(__file__).resolve().parent / "corpus"
corpus.mkdir(exist_ok=True)


def fixture(name, entries, **options):
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "seed.zip"
        zf.write_zip(path, entries, **options)
        (corpus / name).write_bytes(path.read_bytes())


text = b"the quick brown fox jumps over the lazy dog\n" * 20
fixture("seed-store-deflate", [zf.Entry(b"a.txt", text), zf.Entry(b"dir/", b"", method=0),
                               zf.Entry(b"dir/b.bin", bytes(range(256)), method=0)])
fixture("seed-names", [zf.Entry("한글.txt".encode(), b"utf8", flags=0x800),
                       zf.Entry("한글.txt".encode("cp949"), b"cp949"),
                       zf.Entry(b"raw", b"u", extra=zf.unicode_path_extra(b"raw", "유니.txt".encode())),
                       zf.Entry(b"../evil", b"x"), zf.Entry(b"CON", b"x")])
fixture("seed-zip64-descriptor", [zf.Entry(b"z64.txt", text, zip64=True, descriptor=True),
                                  zf.Entry(b"d.txt", text, descriptor=True)], force_zip64_end=True)
fixture("seed-times-methods", [zf.Entry(b"ntfs", b"n", extra=zf.ntfs_extra(132_000_000_000_000_000)),
                               zf.Entry(b"bzip2", b"x", method=12), zf.Entry(b"enc", b"x", method=0, flags=1)])
fixture("seed-empty", [])

with tempfile.TemporaryDirectory() as folder:
    source = Path(folder) / "src"
    source.mkdir()
    (source / "one.txt").write_bytes(text * 3)
    (source / "two.bin").write_bytes(random.Random(1).randbytes(66_000))
    subprocess.run(["zip", "-q", "-s", "64k", "-r", "../split.zip", "."], cwd=source, check=True)
    volumes = sorted(Path(folder).glob("split.z[0-9]*")) + [Path(folder) / "split.zip"]
    (corpus / "seed-split").write_bytes(SEPARATOR.join(v.read_bytes() for v in volumes))
