"""A small ZIP writer for test fixtures that ordinary tools will not make:
raw (CP949) name bytes, any flag or method, data descriptors, ZIP64 records,
NTFS times, and gaps between entries (sparse archives over 4 GiB)."""

import struct
import zlib
from dataclasses import dataclass

ZIP64_SATURATED = 0xFFFFFFFF


@dataclass
class Entry:
    name: bytes                 # raw name bytes as stored
    data: bytes = b""
    method: int = 8             # 0 store, 8 deflate, anything else is written as stored bytes
    flags: int = 0              # general-purpose flags (bit 3 is set by `descriptor`)
    host: int = 0               # "version made by" host: 0 FAT, 3 Unix, 10 NTFS
    dos_date: int = (2021 - 1980) << 9 | 3 << 5 | 14   # 2021-03-14
    dos_time: int = 15 << 11 | 9 << 5 | 26 // 2        # 15:09:26
    external_attributes: int = 0
    extra: bytes = b""          # extra fields for both headers
    descriptor: bool = False    # sizes and CRC after the data
    zip64: bool = False         # sizes and offset in a ZIP64 extra field
    gap_before: int = 0         # bytes skipped (a hole) before the local header
    crc_override: int = None
    payload: bytes = None       # the compressed bytes as given (for methods this writer cannot pack)


def extra_field(field_id, data):
    return struct.pack("<HH", field_id, len(data)) + data


def ntfs_extra(mtime_ticks):
    times = struct.pack("<QQQ", mtime_ticks, mtime_ticks, mtime_ticks)
    return extra_field(0x000A, b"\0\0\0\0" + struct.pack("<HH", 1, 24) + times)


def unicode_path_extra(raw_name, utf8_name):
    return extra_field(0x7075, struct.pack("<BI", 1, zlib.crc32(raw_name)) + utf8_name)


def compress(entry):
    if entry.payload is not None:
        return entry.payload
    if entry.method == 8:
        packer = zlib.compressobj(6, zlib.DEFLATED, -15)
        return packer.compress(entry.data) + packer.flush()
    return entry.data


def write_zip(path, entries, force_zip64_end=False):
    """Writes the entries as a single-volume archive; returns the bytes' length."""
    central = []
    with open(path, "wb") as out:
        for entry in entries:
            if entry.gap_before:
                out.seek(entry.gap_before, 1)
            offset = out.tell()
            payload = compress(entry)
            crc = zlib.crc32(entry.data) if entry.crc_override is None else entry.crc_override
            flags = entry.flags | (0x08 if entry.descriptor else 0)
            local_extra = entry.extra
            if entry.zip64:
                local_extra = extra_field(1, struct.pack("<QQ", len(entry.data), len(payload))) + local_extra
                sizes = (ZIP64_SATURATED, ZIP64_SATURATED)
            else:
                sizes = (len(payload), len(entry.data))
            local_crc, local_sizes = (0, (0, 0)) if entry.descriptor and not entry.zip64 else (crc, sizes)
            out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 45 if entry.zip64 else 20, flags, entry.method,
                                  entry.dos_time, entry.dos_date, local_crc, local_sizes[0], local_sizes[1],
                                  len(entry.name), len(local_extra)))
            out.write(entry.name + local_extra + payload)
            if entry.descriptor:
                if entry.zip64:
                    out.write(struct.pack("<IIQQ", 0x08074B50, crc, len(payload), len(entry.data)))
                else:
                    out.write(struct.pack("<IIII", 0x08074B50, crc, len(payload), len(entry.data)))
            central.append((entry, offset, crc, flags, len(payload)))

        cd_start = out.tell()
        for entry, offset, crc, flags, compressed in central:
            extra = entry.extra
            fields = [compressed, len(entry.data), offset]
            if entry.zip64 or offset >= ZIP64_SATURATED:
                extra = extra_field(1, struct.pack("<QQQ", len(entry.data), compressed, offset)) + extra
                fields = [ZIP64_SATURATED] * 3
            out.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, entry.host << 8 | 45, 45, flags, entry.method,
                                  entry.dos_time, entry.dos_date, crc, fields[0], fields[1], len(entry.name),
                                  len(extra), 0, 0, 0, entry.external_attributes, fields[2]))
            out.write(entry.name + extra)
        cd_end = out.tell()
        count = len(entries)
        cd_size = cd_end - cd_start
        if force_zip64_end or count >= 0xFFFF or cd_start >= ZIP64_SATURATED:
            out.write(struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, cd_size, cd_start))
            out.write(struct.pack("<IIQI", 0x07064B50, 0, cd_end, 1))
            out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, ZIP64_SATURATED, ZIP64_SATURATED, 0))
        else:
            out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, cd_size, cd_start, 0))
        return out.tell()
