"""Running the archiver under test (the native build, or 7za.exe under Wine)
and looking at what it wrote."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ARCHIVER = os.environ["TESSEL_ARCHIVER_EXE"]
REPO = Path(__file__).resolve().parents[2]
IN_WINE = ARCHIVER.lower().endswith(".exe")


def arg_path(path):
    """A host path as the archiver takes it: Wine maps the Unix root to Z:."""
    path = str(path)
    if IN_WINE and path.startswith("/"):
        return "Z:" + path.replace("/", "\\")
    return path


def archiver_command(*args):
    """The command line that runs the archiver under test with args."""
    if IN_WINE:
        launcher = ["wine"] if os.environ.get("TESSEL_IN_WINE") else [str(REPO / "scripts/wine-exec.sh")]
        return launcher + [ARCHIVER, *args]
    return [ARCHIVER, *args]


def run_archiver(*args, cwd=None):
    command = archiver_command(*args)
    result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=300)
    if IN_WINE and result.returncode == 1 and not result.stdout and not result.stderr:
        # The archiver ends with 1 only after writing its warnings and summary,
        # so a silent 1 means that Wine never ran it (seen once). Say so, and
        # run it once more; a second silent start fails the test as it is. A
        # crash ends with its exception code and is not run again.
        print(f"\nrun_archiver: Wine ended {ARCHIVER} with {result.returncode} before it wrote anything; "
              "running it again", file=sys.stderr, flush=True)
        result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=300)
    result.stdout = result.stdout.decode("utf-8", "replace")
    result.stderr = result.stderr.decode("utf-8", "replace")
    return result


def extract(archive, out, *switches):
    """7za x -y -o<out> <archive>, with paths in the archiver's form."""
    return run_archiver("x", *(switches or ("-y",)), "-o" + arg_path(out), arg_path(archive))


def reference_extract(archive, out):
    """The same archive extracted by 7-Zip (7zz), the reference."""
    subprocess.run(["7zz", "x", "-y", "-o" + str(out), str(archive)], check=True, capture_output=True, timeout=300)


def start_extract(archive, out, *switches):
    """7za x -y started in a session of its own, so that signal_archiver reaches
    the archiver itself also when Wine runs it (a loader and its children)."""
    return subprocess.Popen(archiver_command("x", "-y", *switches, "-o" + arg_path(out), arg_path(archive)),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)


def signal_archiver(process, signal_number):
    """Sends the signal to every process of the archiver's session."""
    os.killpg(process.pid, signal_number)


def writing_into(process, folder):
    """Whether the archiver has a file open in folder: a named temporary, or
    (POSIX) an unnamed one, seen among the process's descriptors."""
    folder = Path(folder)
    if list(folder.glob(".7za-*.tmp")):
        return True
    try:
        descriptors = list(Path(f"/proc/{process.pid}/fd").iterdir())
    except OSError:
        return False
    for descriptor in descriptors:
        try:
            target = os.readlink(descriptor)
        except OSError:
            continue
        if target.startswith(str(folder) + "/"):
            return True
    return False


def wait_until_writing(process, folder, timeout=60):
    """Waits until the archiver writes a file in folder (or ends)."""
    deadline = time.monotonic() + timeout
    while not writing_into(process, folder) and process.poll() is None and time.monotonic() < deadline:
        time.sleep(0.002)
    return writing_into(process, folder)


def tree(folder):
    """Every file (relative path -> bytes) and folder (-> None) under folder."""
    folder = Path(folder)
    found = {}
    for path in sorted(folder.rglob("*")):
        key = path.relative_to(folder).as_posix()
        found[key] = None if path.is_dir() else path.read_bytes()
    return found


def temporary_leftovers(folder):
    return [p for p in Path(folder).rglob(".7za-*")]


class ArchiverTest(unittest.TestCase):
    """A test with its own scratch folder, deleted afterwards."""

    def setUp(self):
        # Memory-backed when the machine has it: the tests create many small files.
        base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
        self.scratch = Path(tempfile.mkdtemp(prefix="archiver-test-", dir=base))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def assertExit(self, result, code):
        self.assertEqual(result.returncode, code,
                         f"exit {result.returncode}, expected {code}\nstdout: {result.stdout}\nstderr: {result.stderr}")

    def assertNoLeftovers(self, folder):
        self.assertEqual(temporary_leftovers(folder), [], "temporary files left behind")
