"""Fails when a source file of the project is named by no CMakeLists.txt: the
build lists its sources by name, so a file added without its line would
silently not be built (a test file not run, a benchmark not measured).

usage: python3 scripts/check_source_lists.py [REPOSITORY]"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
# Folders whose .cpp files are all built (tests: the *_test.cpp and the few mains).
folders = ["src", "apps", "tools", "bench", "fuzz", "tests"]
listed = set()
for folder, _, names in os.walk(root):
    if "/build" in folder[len(root):] or "/." in folder[len(root):]:
        continue
    if "CMakeLists.txt" in names:
        text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
        for word in re.findall(r"[\w./${}-]+\.cpp|\b\w+_bench\b|\b\w+_fuzz\b", text):
            word = word.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "").replace("${CMAKE_SOURCE_DIR}/", "")
            if not word.endswith(".cpp"):
                word += ".cpp"
            listed.add(os.path.normpath(os.path.join(folder, word)) if not word.startswith("/") else word)
            listed.add(os.path.normpath(os.path.join(root, word)))
missing = []
for top in folders:
    for folder, _, names in os.walk(os.path.join(root, top)):
        for name in names:
            if not name.endswith(".cpp"):
                continue
            path = os.path.normpath(os.path.join(folder, name))
            if top == "tests" and not (name.endswith("_test.cpp") or name.endswith("_main.cpp")):
                continue
            if path not in listed:
                missing.append(os.path.relpath(path, root))
for path in sorted(missing):
    print("not in any CMakeLists.txt:", path)
sys.exit(1 if missing else 0)
