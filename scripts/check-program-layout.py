#!/usr/bin/env python3
"""Checks that every program in a build folder can be loaded by the kernel.

The loader makes a program's read-only-after-relocation range (PT_GNU_RELRO) read-only, page by page from the page
its start lies in. When that page belongs to no loadable segment, the kernel never mapped it and the program stops
before main ("cannot apply additional memory protection after relocation"). A linker can lay a program out that way
depending on its size, so the check reads the program headers of every built program.

    check-program-layout.py <build folder>...

Reports each program that would not load and exits 1 if any would, after checking that the check itself refuses a
planted layout and passes a sound one.
"""
import os
import struct
import sys

PT_LOAD = 1
PT_INTERP = 3
PT_GNU_RELRO = 0x6474E552
PAGE = 4096


def program_headers(data):
    """(type, vaddr, filesz, memsz) of each program header of a 64-bit little-endian ELF file, or None."""
    if len(data) < 64 or data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return None
    phoff, = struct.unpack_from("<Q", data, 32)
    phentsize, phnum = struct.unpack_from("<HH", data, 54)
    headers = []
    for index in range(phnum):
        start = phoff + index * phentsize
        if start + 56 > len(data):
            return None
        kind, _flags, _offset, vaddr, _paddr, filesz, memsz, _align = struct.unpack_from("<IIQQQQQQ", data, start)
        headers.append((kind, vaddr, filesz, memsz))
    return headers


def layout_fault(headers):
    """Why the kernel-loaded program would not start, or None. Shared libraries are mapped by the loader itself,
    which keeps the gaps between segments mapped, so only programs with an interpreter are checked."""
    if not any(kind == PT_INTERP for kind, *_ in headers):
        return None
    loads = [(vaddr & ~(PAGE - 1), vaddr + max(filesz, memsz)) for kind, vaddr, filesz, memsz in headers
             if kind == PT_LOAD]
    for kind, vaddr, _filesz, memsz in headers:
        if kind != PT_GNU_RELRO or memsz == 0:
            continue
        first_page = vaddr & ~(PAGE - 1)
        last_page = (vaddr + memsz) & ~(PAGE - 1)
        if first_page == last_page:
            continue
        if not any(begin <= first_page < end for begin, end in loads):
            return f"read-only range from {vaddr:#x} starts in the unmapped page {first_page:#x}"
    return None


def check_folders(folders):
    faults = 0
    checked = 0
    for folder in folders:
        for directory, subfolders, files in os.walk(folder):
            subfolders[:] = [name for name in subfolders if name != "CMakeFiles"]
            for name in files:
                path = os.path.join(directory, name)
                if os.path.islink(path) or not os.access(path, os.X_OK):
                    continue
                with open(path, "rb") as file:
                    head = file.read(4)
                    if head != b"\x7fELF":
                        continue
                    file.seek(0)
                    headers = program_headers(file.read(1 << 16))
                if headers is None:
                    continue
                checked += 1
                fault = layout_fault(headers)
                if fault:
                    faults += 1
                    print(f"{path}: {fault}")
    print(f"{checked} programs checked, {faults} would not load")
    return 1 if faults else 0


def self_test():
    def program(relro_vaddr, rw_vaddr):
        return [(PT_INTERP, 0x2E0, 0x1C, 0x1C), (PT_LOAD, 0, 0x1000, 0x1000), (PT_LOAD, 0x1000, 0x3FFB, 0x3FFB),
                (PT_LOAD, rw_vaddr, 0x3000, 0x3000), (PT_GNU_RELRO, relro_vaddr, 0x2004, 0x2004)]

    planted = program(relro_vaddr=0x5FFC, rw_vaddr=0x6000)  # a 4-byte .tbss just below a page-aligned segment
    sound = program(relro_vaddr=0x6000, rw_vaddr=0x6000)
    shared = [header for header in planted if header[0] != PT_INTERP]
    results = [layout_fault(planted) is not None, layout_fault(sound) is None, layout_fault(shared) is None]
    if not all(results):
        print(f"the check itself is wrong: planted refused, sound passed, shared library passed = {results}")
    return all(results)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not self_test():
        sys.exit(2)
    sys.exit(check_folders(sys.argv[1:]))
