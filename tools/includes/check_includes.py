#!/usr/bin/env python3
"""Checks the include graph of the product's code (not tests, tools or benchmarks).

A module is a header and the sources of the same name in its folder; the sources
named Processor*.cpp and Editor*.cpp, and the files of classes nested in a
plug-in's processor or editor (its look-and-feel), belong to that processor or
editor. The check fails when
  - modules include each other in a loop, except a plug-in's processor and its
    editor (the processor creates its editor, the editor holds its processor);
  - folders include each other in a loop, except the folder of a plug-in's
    processor and the folder of its editor;
  - a folder other than a plug-in's editor includes that plug-in's processor
    header from outside the processor's own module (from below);
  - a file in a dsp/ folder or below it (what runs on the audio thread)
    includes one from a folder of the processor's side: plugin/, state/ or
    editor/;
  - a file outside platform/ includes an operating system's header;
  - a file of the kit (ui/) includes one from plugins/.

    tools/includes/check_includes.py [ROOT]
"""

import re
import sys
from collections import defaultdict
from pathlib import Path

PRODUCT_FOLDERS = ["nam", "modelhost", "console", "platform", "ui", "plugins"]
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# Headers of one operating system or another, not of the C or C++ library.
OS_HEADER = re.compile(r'^(sys/|X11/|mach/|windows\.h$|win[a-z0-9]*\.h$|unistd\.h$|fcntl\.h$|pthread\.h$|dlfcn\.h$'
                       r'|semaphore\.h$|poll\.h$|sched\.h$|shlobj\.h$|shellapi\.h$|psapi\.h$|mmsystem\.h$'
                       r'|io\.h$|direct\.h$|tlhelp32\.h$|objbase\.h$)', re.IGNORECASE)
OS_FOLDER = "platform"
KIT_FOLDER = "ui"
NESTED_CLASS = re.compile(r'^class\s+(\w+)::\w+', re.MULTILINE)
PLUGIN_PREFIX = {"Processor": "AudioProcessor", "Editor": "AudioProcessorEditor"}
AUDIO_THREAD_FOLDER = "dsp"
ABOVE_AUDIO_THREAD = {"plugin", "state", "editor"}


def product_files(root):
    for folder in PRODUCT_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def resolve(root, including, name):
    for base in (including.parent, root):
        candidate = (base / name).resolve()
        if candidate.is_file():
            return candidate
    return None  # generated or outside the tree


def plugin_of(root, path):
    parts = path.relative_to(root).parts
    return parts[1] if parts[0] == "plugins" and len(parts) > 2 else None


def module_of(root, path, class_headers):
    """The module a file belongs to, as a path without suffix."""
    plugin = plugin_of(root, path)
    if plugin is None:
        return path.with_suffix("")
    for prefix, suffix in PLUGIN_PREFIX.items():
        header = class_headers.get(plugin + suffix)
        if header is None:
            continue
        if path.suffix == ".cpp" and path.stem.startswith(prefix):
            return header.with_suffix("")
        own_header = path.with_suffix(".h")
        if own_header.is_file() and (plugin + suffix) in NESTED_CLASS.findall(own_header.read_text(errors="replace")):
            return header.with_suffix("")
    return path.with_suffix("")


def strongly_connected(graph):
    """Tarjan's components of more than one node."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for target in graph[node]:
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(component)

    sys.setrecursionlimit(10000)
    for node in list(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]).resolve()
    files = list(product_files(root))
    class_headers = {path.stem: path for path in files if path.suffix == ".h"}

    modules, folders = defaultdict(set), defaultdict(set)
    processor_headers = {}
    for plugin in {plugin_of(root, path) for path in files} - {None}:
        header = class_headers.get(plugin + "AudioProcessor")
        if header is not None:
            processor_headers[header] = plugin

    problems = []
    for path in files:
        source = module_of(root, path, class_headers)
        modules[source]
        folders[path.parent]
        text = path.read_text(errors="replace")
        parts = path.relative_to(root).parts
        if parts[0] != OS_FOLDER:
            for name in SYSTEM_INCLUDE.findall(text):
                if OS_HEADER.match(name):
                    problems.append(f"an operating system's header outside {OS_FOLDER}/: {path.relative_to(root)} includes <{name}>")
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name)
            if target is None or target.suffix not in SOURCE_SUFFIXES:
                continue
            target_module = module_of(root, target, class_headers)
            if target_module != source:
                modules[source].add(target_module)
            if target.parent != path.parent:
                folders[path.parent].add(target.parent)
            plugin = processor_headers.get(target)
            if plugin and source != target.with_suffix("") and path.parent.name != "editor":
                problems.append(f"from below into the processor: {path.relative_to(root)} includes {name}")
            if parts[0] == KIT_FOLDER and target.relative_to(root).parts[0] == "plugins":
                problems.append(f"from the kit into a plug-in: {path.relative_to(root)} includes {name}")
            if AUDIO_THREAD_FOLDER in path.parent.relative_to(root).parts and target.parent.name in ABOVE_AUDIO_THREAD:
                problems.append(f"from the audio thread's code up: {path.relative_to(root)} includes {name}")

    def allowed(component):
        names = {Path(member).name for member in component}
        plugins = {plugin_of(root, Path(member).with_suffix(".h")) for member in component}
        return len(plugins) == 1 and None not in plugins and names in (
            {next(iter(plugins)) + "AudioProcessor", next(iter(plugins)) + "AudioProcessorEditor"},
        )

    for component in strongly_connected(modules):
        if not allowed(component):
            problems.append("modules in a loop: " + ", ".join(sorted(str(m.relative_to(root)) for m in component)))

    processor_folders = {header.parent for header in processor_headers}
    for component in strongly_connected(folders):
        plugins = {plugin_of(root, member / "x") for member in component}
        editor_pair = (len(component) == 2 and len(plugins) == 1 and None not in plugins
                       and any(member in processor_folders for member in component)
                       and any(member.name == "editor" for member in component))
        if not editor_pair:
            problems.append("folders in a loop: " + ", ".join(sorted(str(f.relative_to(root)) for f in component)))

    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {len(modules)} modules, {len(folders)} folders: "
          + ("include graph clean" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
