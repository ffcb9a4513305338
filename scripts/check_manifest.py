#!/usr/bin/env python3
"""Checks the application manifest a built program carries.

    check_manifest.py <program.exe>

Reads the program's resource section (32-bit and 64-bit PE files alike) and
checks that its one RT_MANIFEST resource, id 1, asks to run with the
rights of whoever starts it (asInvoker), depends on the version-6 common
controls, and names neither supported Windows versions nor a DPI
awareness. Prints what is wrong and exits with 1; exits with 0 when the
manifest is as it should be.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
RESOURCE_DIRECTORY = 2
COMMON_CONTROLS = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "publicKeyToken": "6595b64144ccf1df",
}


class PeError(Exception):
    pass


def _unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise PeError("the file ends inside its headers")
    return struct.unpack_from(fmt, data, offset)


def _sections(data):
    """(virtual address, virtual size, raw offset, raw size) of each section
    and the resource directory's address and size."""
    if data[:2] != b"MZ":
        raise PeError("not a program (no MZ header)")
    (pe,) = _unpack("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("not a PE program")
    _, count, _, _, _, optional_size, _ = _unpack("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    (magic,) = _unpack("<H", data, optional)
    if magic == 0x10B:
        directories = optional + 96
    elif magic == 0x20B:
        directories = optional + 112
    else:
        raise PeError("unknown optional header 0x%x" % magic)
    resources = _unpack("<II", data, directories + 8 * RESOURCE_DIRECTORY)
    sections = []
    for i in range(count):
        entry = optional + optional_size + 40 * i
        vsize, vaddr, raw_size, raw = _unpack("<IIII", data, entry + 8)
        sections.append((vaddr, max(vsize, raw_size), raw, raw_size))
    return sections, resources


def _file_offset(sections, rva):
    for vaddr, size, raw, raw_size in sections:
        if vaddr <= rva < vaddr + size and rva - vaddr < raw_size:
            return raw + rva - vaddr
    raise PeError("address 0x%x lies in no section" % rva)


def _entries(data, base, offset):
    """(id or None for a named entry, offset-or-flagged value) of one
    resource directory table."""
    _, _, _, _, named, ids = _unpack("<IIHHHH", data, base + offset)
    entries = []
    for i in range(named + ids):
        name, value = _unpack("<II", data, base + offset + 16 + 8 * i)
        entries.append((None if name & 0x80000000 else name, value))
    return entries


def manifests(data):
    """The RT_MANIFEST resources of the program |data|: a list of
    (id or None, language, bytes)."""
    sections, (rva, size) = _sections(data)
    if rva == 0 or size == 0:
        return []
    base = _file_offset(sections, rva)
    found = []
    for type_id, names in _entries(data, base, 0):
        if type_id != RT_MANIFEST or not names & 0x80000000:
            continue
        for name_id, languages in _entries(data, base, names & 0x7FFFFFFF):
            if not languages & 0x80000000:
                raise PeError("a manifest entry without a language table")
            for language, leaf in _entries(data, base, languages & 0x7FFFFFFF):
                if leaf & 0x80000000:
                    raise PeError("a manifest language entry that is a table")
                data_rva, data_size, _, _ = _unpack("<IIII", data, base + leaf)
                start = _file_offset(sections, data_rva)
                if start + data_size > len(data):
                    raise PeError("the manifest runs past the end of the file")
                found.append((name_id, language, data[start:start + data_size]))
    return found


def _local(tag):
    return tag.rsplit("}", 1)[-1]


def manifest_problems(text):
    """What is wrong with the manifest |text| (bytes); empty when nothing."""
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return ["the manifest is not well-formed XML: %s" % error]
    problems = []
    if root.tag != "{urn:schemas-microsoft-com:asm.v1}assembly" or root.get("manifestVersion") != "1.0":
        problems.append("the root is not an asm.v1 assembly of manifestVersion 1.0")
    elements = list(root.iter())
    levels = [e.get("level") for e in elements if _local(e.tag) == "requestedExecutionLevel"]
    if levels != ["asInvoker"]:
        problems.append("the execution level is %s, not asInvoker alone" % (levels or "missing"))
    dependencies = [e for e in elements if _local(e.tag) == "dependentAssembly"]
    controls = [
        identity for d in dependencies for identity in d
        if _local(identity.tag) == "assemblyIdentity" and identity.get("name") == COMMON_CONTROLS["name"]
    ]
    if len(controls) != 1 or any(controls[0].get(k) != v for k, v in COMMON_CONTROLS.items()):
        problems.append("no one dependency on the version-6 common controls (%s)" % COMMON_CONTROLS)
    for name in ("compatibility", "supportedOS", "maxversiontested"):
        if any(_local(e.tag) == name for e in elements):
            problems.append("the manifest names supported Windows versions (%s)" % name)
    for name in ("dpiAware", "dpiAwareness"):
        if any(_local(e.tag) == name for e in elements):
            problems.append("the manifest sets the DPI awareness (%s)" % name)
    return problems


def program_problems(data):
    """What is wrong with the manifest the program |data| carries."""
    try:
        found = manifests(data)
    except PeError as error:
        return [str(error)]
    if len(found) != 1:
        return ["%d manifest resources, not one" % len(found)]
    name_id, _, text = found[0]
    if name_id != 1:
        return ["the manifest's id is %s, not 1" % name_id]
    return manifest_problems(text)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: check_manifest.py <program.exe>\n")
        return 2
    with open(argv[1], "rb") as program:
        problems = program_problems(program.read())
    for problem in problems:
        sys.stderr.write("%s: %s\n" % (argv[1], problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
