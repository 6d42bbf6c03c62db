"""Writes the seed inputs of the LZMA/XZ comparison corpus (run once; the
seeds are kept in lzma_corpus/ with the inputs the fuzzer found). An input is
a mode byte (bit 0 XZ, bit 1 end marker announced), three bytes of declared
size and the entry's compressed data."""

import lzma
import random
import struct
import subprocess
import tempfile
import zipfile
from pathlib import Path

corpus = Path(__file__).resolve().parent / "lzma_corpus"
corpus.mkdir(exist_ok=True)
rng = random.Random(14)
samples = {
    "text": b"".join(b"line %d: the quick brown fox\n" % i for i in range(3000)),
    "random": rng.randbytes(20000),
    "empty": b"",
    "mixed": b"".join(rng.randbytes(200) + b"A" * 2000 for _ in range(8)),
}


def seed(name, mode, size, payload):
    (corpus / name).write_bytes(bytes([mode]) + struct.pack("<I", size)[:3] + payload)


def zip_lzma_header(props_byte, dictionary):
    return bytes([9, 20]) + struct.pack("<H", 5) + bytes([props_byte]) + struct.pack("<I", dictionary)


for label, data in samples.items():
    for check in (lzma.CHECK_NONE, lzma.CHECK_CRC32, lzma.CHECK_CRC64, lzma.CHECK_SHA256):
        seed(f"xz-{label}-check{check}", 1, 0, lzma.compress(data, check=check))
    # The raw LZMA encoder always writes the end marker.
    raw = lzma.compress(data, format=lzma.FORMAT_RAW, filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 16}])
    seed(f"lzma-marker-{label}", 2, len(data), zip_lzma_header(3 + 2 * 45, 1 << 16) + raw)

seed("xz-concatenated-padded", 1, 0,
     lzma.compress(samples["text"]) + b"\0" * 8 + lzma.compress(samples["mixed"], check=lzma.CHECK_SHA256))
seed("xz-x86-filter", 1, 0, lzma.compress(samples["text"], filters=[{"id": lzma.FILTER_X86}, {"id": lzma.FILTER_LZMA2}]))
seed("xz-lc4-pb0", 1, 0, lzma.compress(samples["mixed"], filters=[{"id": lzma.FILTER_LZMA2, "lc": 4, "lp": 0, "pb": 0}]))

with tempfile.TemporaryDirectory() as folder:
    source = Path(folder) / "data.bin"
    source.write_bytes(samples["mixed"] + samples["text"])
    # Several blocks, each with its sizes in the header; uncompressed chunks for the random part.
    multi = subprocess.run(["xz", "--block-size=5000", "-c", str(source)], check=True, capture_output=True).stdout
    seed("xz-blocks", 1, 0, multi)
    seed("xz-uncompressed-chunks", 1, 0, lzma.compress(samples["random"] + samples["text"]))
    # 7-Zip's LZMA entries, without and with the end marker.
    for label, method in (("nomarker", "lzma:eos=off"), ("marker", "lzma")):
        archive = Path(folder) / f"{label}.zip"
        subprocess.run(["7zz", "a", "-tzip", f"-m0={method}", str(archive), str(source)], check=True,
                       capture_output=True)
        with zipfile.ZipFile(archive) as opened:
            info = opened.infolist()[0]
        raw = archive.read_bytes()
        name_length, extra_length = struct.unpack_from("<HH", raw, info.header_offset + 26)
        start = info.header_offset + 30 + name_length + extra_length
        seed(f"lzma-7zip-{label}", 2 if info.flag_bits & 2 else 0, info.file_size,
             raw[start:start + info.compress_size])
