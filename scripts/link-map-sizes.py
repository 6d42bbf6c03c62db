#!/usr/bin/env python3
"""Names what makes a program large, from the GNU linker's map file.

    link-map-sizes.py <map file> [how many objects]

Adds up the input sections the linker kept (debug sections left out: the
release program is stripped of them) per library and per object file, and
prints the largest of each.
"""
import collections
import re
import sys

SECTION = re.compile(r'^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$')
SECTION_NAME_ONLY = re.compile(r'^ (\.\S+)$')
CONTINUATION = re.compile(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$')


def kept_sections(lines):
    """(section name, size, input file) for every input section in the map."""
    pending = None
    for line in lines:
        line = line.rstrip('\n')
        match = SECTION.match(line)
        if match:
            pending = None
            yield match.group(1), int(match.group(3), 16), match.group(4)
            continue
        match = SECTION_NAME_ONLY.match(line)
        if match:  # a long name: address, size and file follow on the next line
            pending = match.group(1)
            continue
        match = CONTINUATION.match(line) if pending else None
        if match:
            yield pending, int(match.group(2), 16), match.group(3)
        pending = None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    by_library = collections.Counter()
    by_object = collections.Counter()
    with open(sys.argv[1], errors='replace') as mapfile:
        lines = iter(mapfile)
        for line in lines:  # what comes first lists the discarded sections
            if line.startswith('Linker script and memory map'):
                break
        for name, size, source in kept_sections(lines):
            if name.startswith('.debug') or size == 0:
                continue
            library = re.sub(r'\(.*', '', source).rsplit('/', 1)[-1]
            by_library[library] += size
            by_object[source.rsplit('/', 1)[-1]] += size
    print(f'{"bytes":>9}  library or input file')
    for library, size in by_library.most_common(count):
        print(f'{size:9d}  {library}')
    print(f'\n{"bytes":>9}  object file')
    for source, size in by_object.most_common(count):
        print(f'{size:9d}  {source}')


if __name__ == '__main__':
    main()
