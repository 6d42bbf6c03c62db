"""Running the archiver under test (the native build, or 7za.exe under Wine)
and looking at what it wrote."""

import os
import re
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


# Where retries for a Wine fault are written; scripts/test.sh prints the file at its end.
RETRY_LOG = Path(os.environ.get("TESSEL_RETRY_LOG", REPO / "build/test-logs/retries.log"))
# Wine's own error lines ("0124:err:channel:function ..."): kept apart from the archiver's error stream.
WINE_ERROR_LINE = re.compile(rb"^[0-9a-f]{4}:err:[^\n]*\n?", re.M)


def output_folder(args, cwd):
    """The host path of the run's -o folder, or None when it has none."""
    for arg in args:
        if arg.startswith("-o"):
            folder = arg[2:]
            if IN_WINE and folder[:2].upper() == "Z:":
                folder = folder[2:].replace("\\", "/")
            return Path(cwd or os.getcwd()) / folder
    return None


def folder_state(folder):
    """Every path under folder with its size, or None when folder does not exist."""
    if folder is None or not folder.exists():
        return None
    return sorted((str(p.relative_to(folder)), p.stat().st_size if p.is_file() else -1) for p in folder.rglob("*"))


def note_retry(what, wine_errors):
    """Says in the test's output and in the retry log that a run is repeated, with Wine's error lines."""
    print(f"\nrun_archiver: {what}", file=sys.stderr, flush=True)
    RETRY_LOG.parent.mkdir(parents=True, exist_ok=True)
    with RETRY_LOG.open("a", encoding="utf-8") as log:
        stamp = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
        log.write(f"{stamp} {os.environ.get('TESSEL_TEST_NAME', 'archiver test')}: {what}\n")
        for line in wine_errors.splitlines() or ["(Wine wrote no error line)"]:
            log.write(f"    {line}\n")


def run_archiver(*args, cwd=None):
    """Runs the archiver; under Wine with Wine's error channel on, its lines split off into wine_errors."""
    command = archiver_command(*args)
    env = dict(os.environ, WINEDEBUG="-all,err+all") if IN_WINE else None
    out = output_folder(args, cwd)

    def run():
        result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=300, env=env)
        result.wine_errors = b"".join(WINE_ERROR_LINE.findall(result.stderr)).decode("utf-8", "replace")
        result.stderr = WINE_ERROR_LINE.sub(b"", result.stderr)
        return result

    before = folder_state(out) if IN_WINE else None
    result = run()
    if (IN_WINE and result.returncode == 1 and not result.stdout and not result.stderr
            and folder_state(out) == before):
        # The named fault: Wine ended the program before its first line ran.
        # The archiver ends with 1 only after writing its warnings and summary,
        # and this run changed nothing in its output folder, so the repeat
        # starts from the same folder. Seen once in 800 runs; Wine's error
        # lines in the log say why when it comes back. A second such start,
        # or a crash code, fails the test as it is.
        note_retry(f"Wine ended {Path(ARCHIVER).name} with 1 before it wrote anything or touched {out}; "
                   "running it once more", result.wine_errors)
        result = run()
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
                         f"exit {result.returncode}, expected {code}\nstdout: {result.stdout}\nstderr: {result.stderr}"
                         f"\nWine's error lines: {getattr(result, 'wine_errors', '') or 'none'}")

    def assertNoLeftovers(self, folder):
        self.assertEqual(temporary_leftovers(folder), [], "temporary files left behind")
