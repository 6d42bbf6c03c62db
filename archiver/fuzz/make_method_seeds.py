"""Writes the seeds of the Deflate64 and BZip2 fuzz corpora (corpus-deflate64/,
corpus-bzip2/: raw streams as 7-Zip packs them into ZIP entries) and adds
small archives of both methods to the archive corpus (run once; needs 7zz)."""

import random
import subprocess
import tempfile
import zipfile
from pathlib import Path

here = Path(__file__).resolve().parent
METHODS = {"Deflate64": "corpus-deflate64", "BZip2": "corpus-bzip2"}

rng = random.Random(3)
files = {
    "text.txt": b"".join(b"line %d: the quick brown fox\n" % (i * 7919 % 1000) for i in range(150)),
    "runs.bin": b"A" * 3000 + rng.randbytes(40) + b"B" * 700,  # Deflate64's long lengths
    "mixed.bin": b"".join(rng.randbytes(30) + b"z" * 60 for _ in range(20)),
    "bytes.bin": bytes(range(256)) * 4,
}

with tempfile.TemporaryDirectory() as scratch:
    scratch = Path(scratch)
    source = scratch / "source"
    source.mkdir()
    for name, data in files.items():
        (source / name).write_bytes(data)
    for method, folder in METHODS.items():
        archive = scratch / f"{method}.zip"
        subprocess.run(["7zz", "a", "-tzip", f"-mm={method}", str(archive), "."], cwd=source, check=True,
                       capture_output=True)
        (here / "corpus" / f"seed-{method.lower()}").write_bytes(archive.read_bytes())
        raw = archive.read_bytes()
        (here / folder).mkdir(exist_ok=True)
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                offset = info.header_offset
                start = offset + 30 + int.from_bytes(raw[offset + 26:offset + 28], "little") + \
                    int.from_bytes(raw[offset + 28:offset + 30], "little")
                stem = info.filename.replace(".", "-")
                (here / folder / f"seed-{stem}").write_bytes(raw[start:start + info.compress_size])
