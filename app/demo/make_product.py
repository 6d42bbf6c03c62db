#!/usr/bin/env python3
"""Makes the demo product and its split archive.

    make_product.py OUT_DIR   # OUT_DIR/product/ (the files) and OUT_DIR/files/product.{zip,z01..z03}

The product is a few text files with Korean names and one 3.5 MB file of
pseudo-random bytes (incompressible), so that `zip -s 1m` always makes the
four volumes the demo manifest lists. The same seed gives the same bytes.
"""
import os
import random
import shutil
import subprocess
import sys

VOLUMES = ["product.zip", "product.z01", "product.z02", "product.z03"]


def main(out):
    product = os.path.join(out, "product")
    files = os.path.join(out, "files")
    shutil.rmtree(product, ignore_errors=True)
    os.makedirs(os.path.join(product, "문서"), exist_ok=True)
    os.makedirs(files, exist_ok=True)
    with open(os.path.join(product, "읽어보기.txt"), "w", encoding="utf-8") as f:
        f.write("테셀 데모 제품입니다.\r\n분할 압축을 내려받아 풀었습니다.\r\n")
    with open(os.path.join(product, "문서", "안내.txt"), "w", encoding="utf-8") as f:
        f.write("버전 1.0\r\n")
    rng = random.Random(20261216)
    with open(os.path.join(product, "data.bin"), "wb") as f:
        f.write(rng.randbytes(3_500_000))
    for name in os.listdir(files):
        if name.startswith("product."):
            os.remove(os.path.join(files, name))
    # zip writes the .zip last; -X leaves out Unix extra fields, -q quiet.
    subprocess.run(["zip", "-q", "-X", "-r", "-s", "1m", os.path.join(files, "product.zip"), "."], cwd=product,
                   check=True)
    made = sorted(n for n in os.listdir(files) if n.startswith("product."))
    if made != sorted(VOLUMES):
        sys.exit(f"make_product: expected volumes {VOLUMES}, zip made {made}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]))
