#!/usr/bin/env python3
"""Keeps the code quoted in documentation identical to the examples.

A page quotes a marked region of a source file like this:

    <!-- snippet: examples/hello/hello.cpp#window -->
    ```cpp
    ...the lines between the two "// [window]" lines of that file ("# [window]" in CMake files)...
    ```

  doc-snippets.py check PAGE...    exit 1 (naming each stale quote) when a quote differs
  doc-snippets.py update PAGE...   rewrite the quotes from the sources

Paths are relative to the repository root. The region is dedented by its
common indentation.
"""
import re
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
QUOTE = re.compile(r"<!-- snippet: (?P<path>[^#\s]+)#(?P<name>[\w-]+) -->\n```(?P<lang>\w*)\n(?P<body>.*?)```\n", re.S)


class SnippetError(Exception):
    pass


def region(path, name):
    """The lines between the two markers "// [name]" of the file, dedented."""
    source = ROOT / path
    if not source.is_file():
        raise SnippetError(f"{path}: no such file")
    lines = source.read_text(encoding="utf-8").splitlines(keepends=True)
    marks = [i for i, line in enumerate(lines) if line.strip() in (f"// [{name}]", f"# [{name}]")]
    if len(marks) != 2:
        raise SnippetError(f"{path}: region [{name}] needs exactly two marker lines, found {len(marks)}")
    return textwrap.dedent("".join(lines[marks[0] + 1:marks[1]]))


def process(page, update):
    """The stale quotes of the page; with update, the page is rewritten instead."""
    text = page.read_text(encoding="utf-8")
    stale = []

    def replace(match):
        wanted = region(match["path"], match["name"])
        if match["body"] != wanted:
            stale.append(f"{page}: {match['path']}#{match['name']} differs from the source")
        return f"<!-- snippet: {match['path']}#{match['name']} -->\n```{match['lang']}\n{wanted}```\n"

    new_text = QUOTE.sub(replace, text)
    if not QUOTE.search(text):
        stale.append(f"{page}: quotes no snippet")
    if update and new_text != text:
        page.write_text(new_text, encoding="utf-8")
        return []
    return stale


def main(argv):
    if len(argv) < 3 or argv[1] not in ("check", "update"):
        print(__doc__, file=sys.stderr)
        return 2
    problems = []
    try:
        for page in argv[2:]:
            problems += process(Path(page), argv[1] == "update")
    except SnippetError as error:
        problems.append(str(error))
    for problem in problems:
        print(f"doc-snippets: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
