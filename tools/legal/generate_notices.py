#!/usr/bin/env python3
"""Writes the legal-notices texts the plug-ins embed, one per system they are built for:
each names the software and fonts a deliverable carries, with copyright holders and
licence, and ends with the full licence texts (licences/, copied verbatim from each
project's own licence file or, for the MinGW libraries, from Debian's copyright files of
the packages the Windows build uses). UTF-8 with CRLF line ends, as a user opens them on
Windows too.

    tools/legal/generate_notices.py           writes resources/legal/<system>/LegalNotices.txt
    tools/legal/generate_notices.py --check   fails when a committed text is not what this writes
    tools/legal/generate_notices.py --check-link-map MAP...
        fails when a Windows plug-in's link (its linker map) takes members from a library, or
        from a part of a library under a licence of its own, that the Windows text does not name
"""

import re
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LICENCES = Path(__file__).resolve().parent / "licences"
OUTPUT = ROOT / "resources" / "legal"

WIDTH = 78
RULE = "=" * WIDTH

# Licence sections: key, heading, file in licences/.
LICENCE_TEXTS = {
    "gpl3": ("GNU General Public License, version 3", "GPL-3.0.txt"),
    "gpl2": ("GNU General Public License, version 2 (FFTW's licence text)", "GPL-2.0.txt"),
    "mpl2": ("Mozilla Public License, version 2.0", "MPL-2.0.txt"),
    "isc": ("ISC licence (JUCE modules juce_core, juce_events, juce_audio_basics, juce_audio_devices)", "ISC-JUCE.txt"),
    "bsd_steinberg": ('3-clause BSD licence (VST 3 SDK, "base" folder)', "BSD-3-Clause-Steinberg.txt"),
    "mit_json": ("MIT licence (JSON for Modern C++)", "MIT-nlohmann-json.txt"),
    "apache2": ("Apache License, version 2.0", "Apache-2.0.txt"),
    "ofl": ("SIL Open Font License, version 1.1", "OFL-1.1-JetBrains-Mono.txt"),
    "libpng": ("PNG Reference Library License, version 2 (libpng)", "libpng-2.0.txt"),
    "ijg": ("IJG licence (libjpeg-turbo's libjpeg library)", "IJG.txt"),
    "zlib": ("zlib licence", "Zlib.txt"),
    "mit_winpthreads": ("MIT licence (winpthreads)", "MIT-winpthreads.txt"),
    "bsd_lockless": ("3-clause BSD licence (winpthreads' pthread.h)", "BSD-3-Clause-Lockless.txt"),
    "gcc_exception": ("GCC Runtime Library Exception, version 3.1", "GCC-Runtime-Library-Exception-3.1.txt"),
    "zpl": ("Zope Public License, version 2.1 (MinGW-w64 runtime)", "ZPL-2.1-mingw-w64.txt"),
    "gdtoa": ("Permission notices of Lucent Technologies and David M. Gay (gdtoa)", "Lucent-David-Gay-gdtoa.txt"),
    "keith_marshall": ("Keith Marshall's terms (the MinGW-w64 runtime's printf family)", "Keith-Marshall.txt"),
}

HEADER = """\
ZARVEK PRE and ZARVEK BUS 1.0.0 - Legal Notices
VizediVavaz

The ZARVEK plug-ins contain software and fonts made by others. This file names
each of them with its copyright holders and the licence under which the
plug-ins use it; the full licence texts follow at the end.
"""

# What both systems' plug-ins carry. {key} stands for the letter of a licence section.
COMMON_ENTRIES = [
    """\
JUCE 7.0.5
Copyright (c) Raw Material Software Limited.
https://juce.com - source: https://github.com/juce-framework/JUCE

JUCE is offered under the GNU General Public License version 3 (GPLv3)
or under a commercial JUCE licence. This build of the plug-ins uses JUCE
under the GPLv3; no commercial JUCE licence applies to it. The JUCE
modules juce_core, juce_events, juce_audio_basics and juce_audio_devices
are, in addition, available under the ISC licence (text in section {isc}).
Because the plug-ins contain code under the GPLv3, the plug-ins as a whole
are distributed under the terms of the GPLv3 (full text in section {gpl3}).""",
    """\
VST 3 SDK, as included with JUCE 7.0.5
Copyright (c) Steinberg Media Technologies GmbH. All rights reserved.
VST is a registered trademark of Steinberg Media Technologies GmbH.

The VST 3 SDK is offered under the proprietary Steinberg VST3 License or
under the GPLv3; this build uses it under the GPLv3 (section {gpl3}). The
files of its "base" folder are under the 3-clause BSD licence
(section {bsd_steinberg}).""",
    """\
Eigen 3.4
Copyright (c) Eigen's contributors, https://eigen.tuxfamily.org

Eigen is used unmodified under the Mozilla Public License, version 2.0
(section {mpl2}). Its source code is available from
https://eigen.tuxfamily.org.""",
    """\
JSON for Modern C++ (nlohmann/json) 3.11
Copyright (c) 2013-2022 Niels Lohmann, https://github.com/nlohmann/json

Used under the MIT licence (section {mit_json}).""",
    """\
Fonts
Open Sans 1.10, Regular and Bold (the editors' text face)
Digitized data copyright (c) 2010-2011, Google Corporation.
Embedded unmodified under the Apache License, version 2.0 (section {apache2}).

JetBrains Mono 2.242, Regular and Bold (the editors' fixed-width face)
Copyright 2020 The JetBrains Mono Project Authors
(https://github.com/JetBrains/JetBrainsMono).
Embedded unmodified under the SIL Open Font License, version 1.1
(section {ofl}).""",
]

FFTW = """\
FFTW 3.3.10, single precision (ZARVEK BUS's Fourier transforms)
Copyright (c) 2003, 2007-14 Matteo Frigo; copyright (c) 2003, 2007-14
Massachusetts Institute of Technology. https://www.fftw.org

FFTW is free software under the GNU General Public License, version 2 or
(at the user's option) any later version (its licence text, version 2, in
section {gpl2}); the plug-ins use it under the GPLv3 (section {gpl3}).
"""

# What the Linux plug-ins use from the system under terms that reach the plug-ins.
LINUX_ENTRIES = [
    FFTW + """
Used from the system (Debian's libfftw3-single3), unmodified.""",
]

# The Windows plug-ins link these in (the C and C++ run-time and the picture readers'
# libraries), where Linux plug-ins use the system's; keyed for the link-map check.
WINDOWS_ENTRIES = {
    "fftw": FFTW + """
Linked in, built from Debian's source package (with Debian's patches).""",
    "libpng": """\
libpng 1.6.39 (the PNG reader)
Copyright (c) 1995-2022 The PNG Reference Library Authors, and others
named in section {libpng}. http://www.libpng.org/pub/png/libpng.html

Linked in, built from Debian's source package (with Debian's patches),
under the PNG Reference Library License, version 2 (section {libpng}).""",
    "libjpeg": """\
libjpeg-turbo 2.1.5 (the JPEG reader)
This software is based in part on the work of the Independent JPEG Group.
Copyright (C) 1991-2020, Thomas G. Lane, Guido Vollbeding; copyright (C)
2009-2022 D. R. Commander and the libjpeg-turbo contributors.
https://libjpeg-turbo.org

Its libjpeg library alone (without the TurboJPEG API and the SIMD
extensions) is linked in, built from Debian's source package (with
Debian's patches), under the IJG licence (section {ijg}).""",
    "zlib": """\
zlib 1.2.13
Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler. https://zlib.net

Linked in unmodified, from Debian's MinGW-w64 build, under the zlib licence
(section {zlib}).""",
    "winpthreads": """\
winpthreads, of MinGW-w64 10.0.0 (threads for the C++ run-time)
Copyright (c) 2011-2016 mingw-w64 project; its pthread.h copyright (c)
2010 Lockless Inc. https://www.mingw-w64.org

Linked in unmodified, from Debian's MinGW-w64 packages, under the MIT
licence (section {mit_winpthreads}); its pthread.h under the 3-clause BSD
licence (section {bsd_lockless}).""",
    "gcc": """\
GCC 12 run-time libraries (libgcc and libstdc++, the C and C++ run-time)
Copyright (C) Free Software Foundation, Inc. https://gcc.gnu.org

Linked in unmodified, from Debian's MinGW-w64 compiler, under the GPLv3
(section {gpl3}) with the GCC Runtime Library Exception, version 3.1
(section {gcc_exception}).""",
    "mingw_runtime": """\
MinGW-w64 runtime 10.0.0 (the C run-time's start-up code, maths, number
conversions and file calls: libmingw32, libmingwex, the parts of libmsvcrt
that are not Windows' own, and libuuid)
Copyright (c) 2009-2016 the mingw-w64 project. https://www.mingw-w64.org

Linked in unmodified, from Debian's MinGW-w64 packages, under the Zope
Public License, version 2.1 (section {zpl}); parts of it are in the public
domain.""",
    "gdtoa": """\
gdtoa, in the MinGW-w64 runtime (converting between floating-point numbers
and text: gdtoa, strtodg, strtopx, their helpers, and mingw_pformat)
The author of this software is David M. Gay.
Copyright (C) 1997-2001 Lucent Technologies; copyright (C) 2004, 2005
David M. Gay.

Linked in unmodified, from Debian's MinGW-w64 packages, under the
permission notices of Lucent Technologies and of David M. Gay
(section {gdtoa}).""",
    "keith_marshall": """\
The printf family of the MinGW-w64 runtime (mingw_pformat and the
functions built on it), written by Keith Marshall

Linked in unmodified, from Debian's MinGW-w64 packages, as free software
that anyone may redistribute and modify without restriction
(section {keith_marshall}).""",
}

LINUX_SYSTEM = """\
Used from the system, not included in the plug-ins: the X11 client library,
FreeType, fontconfig, libpng, libjpeg, zlib and the C and C++ run-time
libraries, each under its own licence."""

WINDOWS_SYSTEM = """\
Used from the system, not included in the plug-ins: Windows' own libraries,
under Microsoft's terms."""

DELIVERABLES = {
    "linux": (COMMON_ENTRIES + LINUX_ENTRIES, LINUX_SYSTEM, ["gpl3", "mpl2", "isc", "bsd_steinberg", "mit_json", "apache2", "ofl", "gpl2"]),
    "windows": (COMMON_ENTRIES + list(WINDOWS_ENTRIES.values()), WINDOWS_SYSTEM,
                ["gpl3", "mpl2", "isc", "bsd_steinberg", "mit_json", "apache2", "ofl", "gpl2",
                 "libpng", "ijg", "zlib", "mit_winpthreads", "bsd_lockless", "gcc_exception",
                 "zpl", "gdtoa", "keith_marshall"]),
}

# What a Windows link may take in, and the Windows entry that names it: "own" is this
# build's code (JUCE, the VST 3 SDK, Eigen, JSON for Modern C++ and the fonts are entries
# both systems carry), "system" an import library's stubs of a Windows DLL. By file name.
LINKED_FILES = {
    "libfftw3f.a": "fftw",
    "libpng.a": "libpng",
    "libjpeg.a": "libjpeg",
    "libz.a": "zlib",
    "libpthread.a": "winpthreads",
    "libgcc.a": "gcc",
    "libgcc_eh.a": "gcc",
    "libstdc++.a": "gcc",
    "crtbegin.o": "gcc",
    "crtend.o": "gcc",
    "dllcrt2.o": "mingw_runtime",
    "libmingw32.a": "mingw_runtime",
    "libmingwex.a": "mingw_runtime",
    "libmsvcrt.a": "mingw_runtime",
    "libuuid.a": "mingw_runtime",
}

# Members of the MinGW-w64 runtime under terms of their own (Debian's copyright file of
# the mingw-w64 packages), by the name of their source file. Those whose key has no
# Windows entry are not linked today; a link that takes one fails the check.
RUNTIME_MEMBER_TERMS = {
    **{name: ["gdtoa"] for name in ["dmisc", "dtoa", "g__fmt", "g_dfmt", "g_ffmt", "g_xfmt", "gdtoa", "gethex", "gmisc",
                                    "hd_init", "hexnan", "misc", "qnan", "smisc", "strtodg", "strtodnrp", "strtopx",
                                    "sum", "ulp"]},
    # The wide-character forms ("...w") compile the same sources once more.
    **{name: ["gdtoa", "keith_marshall"] for name in ["mingw_pformat", "mingw_pformatw"]},
    **{name: ["keith_marshall"] for name in ["basename", "dirname"] + [
        printf + wide for printf in ["mingw_fprintf", "mingw_printf", "mingw_snprintf", "mingw_sprintf", "mingw_vfprintf",
                                     "mingw_vprintf", "mingw_vsnprintf", "mingw_vsprintf"] for wide in ["", "w"]]},
    **{name: ["sun_permissive"] for name in ["s_erf", "sf_erf", "e_fmod", "e_fmodf", "e_pow", "e_powf", "e_remainder",
                                             "e_remainderf"]},
    "getopt": ["netbsd_isc"],
    "strtok_r": ["bsd3_berkeley"],
    **{name: ["cygwin_profile"] for name in ["gcrt0", "profil", "gmon", "mcount"]},
}

# An import library's member: its head, one stub per function, its tail
# (libkernel32h.o, libkernel32s00019.o, libmsvcrt_defs00063.o, ...).
IMPORT_STUB = re.compile(r"^lib[a-z0-9_]+?(_def)?(h|s\d+|t)\.o$")
RUNTIME_MEMBER = re.compile(r"^lib64_lib[a-z0-9_]+_a-(.+)\.o$")
# GNU ld's map: "Archive member included ..." lines start with "archive(member)".
ARCHIVE_MEMBER = re.compile(r"^(\S+?\.a)\(([^)\s]+)\)", re.M)
LOADED_OBJECT = re.compile(r"^LOAD (/\S+\.o)$", re.M)


def terms_of(path, member):
    """The Windows entries a linked archive member (or object, without member) needs."""
    name = Path(path).name
    if member is not None and IMPORT_STUB.match(member):
        return ["system"]
    if name in LINKED_FILES:
        runtime = RUNTIME_MEMBER.match(member or "")
        extra = RUNTIME_MEMBER_TERMS.get(runtime.group(1), []) if runtime and LINKED_FILES[name] == "mingw_runtime" else []
        return [LINKED_FILES[name]] + extra
    if not path.startswith("/") and not path.startswith("dependencies/"):
        return ["own"]
    return [None]


def check_link_maps(maps):
    """Every library a link takes members from, and every part with terms of its own, is named
    in the committed Windows text."""
    committed = (OUTPUT / "windows" / "LegalNotices.txt").read_bytes().decode("utf-8").replace("\r\n", "\n")
    unnamed, uncarried = set(), {}
    for map_file in maps:
        text = Path(map_file).read_text(encoding="utf-8", errors="replace")
        archive_section = text[text.index("Archive member included"):text.index("Memory Configuration")]
        linked = [(m.group(1), m.group(2)) for m in ARCHIVE_MEMBER.finditer(archive_section)]
        linked += [(m.group(1), None) for m in LOADED_OBJECT.finditer(text)]
        for path, member in linked:
            for key in terms_of(path, member):
                if key is None:
                    unnamed.add(path)
                elif key not in ("own", "system") and (key not in WINDOWS_ENTRIES or WINDOWS_ENTRIES[key].split("\n")[0] not in committed):
                    uncarried.setdefault((Path(path).name, key), set()).add(member or Path(path).name)
    problems = [f"{path} is linked in, and no notice names it" for path in unnamed]
    problems += [f"{library}: {len(members)} members linked in under terms ({key}) that the Windows notices do not carry, "
                 f"such as {sorted(members)[0]}" for (library, key), members in uncarried.items()]
    for problem in sorted(problems):
        print(problem)
    return 1 if problems else 0


def numbered(number, entry):
    """An entry under its number, its lines indented under the title."""
    first, *rest = entry.split("\n")
    label = f"{number}. "
    lines = [label + first] + [(" " * len(label) + line) if line else "" for line in rest]
    return "\n".join(lines)


def heading(letter, title):
    wrapped = textwrap.wrap(f"{letter}. {title}", WIDTH, subsequent_indent="   ", break_on_hyphens=False)
    return "\n".join([RULE] + wrapped + [RULE])


def notices(system):
    entries, system_note, licences = DELIVERABLES[system]
    letters = {key: chr(ord("A") + index) for index, key in enumerate(licences)}

    parts = [HEADER + "\n"]
    for number, entry in enumerate(entries, start=1):
        parts.append("\n" + numbered(number, entry.format(**letters)) + "\n\n")
    parts.append("\n" + system_note + "\n\n\n")

    sections = []
    for key in licences:
        title, file_name = LICENCE_TEXTS[key]
        text = (LICENCES / file_name).read_text(encoding="utf-8").rstrip("\n")
        sections.append(heading(letters[key], title) + "\n\n" + text + "\n")
    parts.append("\n\n".join(sections))

    return "".join(parts).replace("\n", "\r\n").encode("utf-8")


def main():
    if sys.argv[1:2] == ["--check-link-map"]:
        return check_link_maps(sys.argv[2:])
    check = "--check" in sys.argv[1:]
    stale = []
    for system in DELIVERABLES:
        target = OUTPUT / system / "LegalNotices.txt"
        text = notices(system)
        if check:
            if not target.is_file() or target.read_bytes() != text:
                stale.append(str(target.relative_to(ROOT)))
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(text)
    if stale:
        print("not what tools/legal/generate_notices.py writes: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
