"""Writes the PPMd fuzz target's seeds (run once; kept in ppmd_corpus/): PPMd
streams made by 7-Zip (7zz) from small deterministic inputs, each stored as
declared size, CRC-32 and the entry's data, the format ppmd_fuzz_target.cpp
reads. The unit test decodes every seed and checks its size and CRC."""

import random
import struct
import subprocess
import tempfile
import zipfile
import zlib
from pathlib import Path

corpus = Path(__file__).resolve().parent / "ppmd_corpus"
corpus.mkdir(exist_ok=True)


def entry_data(archive, name):
    """The compressed bytes of one entry, read past its local header."""
    with zipfile.ZipFile(archive) as z:
        info = z.getinfo(name)
    with open(archive, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset + 30 + name_length + extra_length)
        return info.compress_type, f.read(info.compress_size)


def seed(name, content, *switches):
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder) / "f"
        source.write_bytes(content)
        archive = Path(folder) / "a.zip"
        subprocess.run(["7zz", "a", "-tzip", "-mm=PPMd", *switches, str(archive), str(source)],
                       check=True, capture_output=True)
        method, data = entry_data(archive, "f")
        assert method == 98, method
        (corpus / name).write_bytes(struct.pack("<II", len(content), zlib.crc32(content)) + data)


rng = random.Random(98)
words = [bytes(rng.choice(b"etaoinshrdlucmfwyp") for _ in range(rng.randint(1, 9))) for _ in range(300)]
text = b" ".join(rng.choice(words) for _ in range(6000))
binary = b"".join(struct.pack("<IHB", i * 7919, i % 613, rng.randrange(4)) for i in range(4000))
seed("seed-hello", b"hello hello hello")
seed("seed-text-order2", text, "-mo=2", "-mmem=1m")
seed("seed-text-order16-cutoff", text, "-mx=9", "-mo=16", "-mmem=1m")
seed("seed-binary-fast", binary, "-mx=1")
seed("seed-noise", bytes(rng.randrange(256) & 0x3F for _ in range(3000)), "-mo=6")
