#!/usr/bin/env python3
"""scripts/check-layers on small trees: which includes it lists and which it lets pass."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check-layers")

LAYERS = """\
# bottom first
common/base
no-widgets: low/a low/b
high
testsupport
app torvel
apart: torvel low
"""

# name -> (files of the tree, what the report must hold; empty when every include is down)
CASES = {
    "a higher folder includes a lower one": (
        {"common/base/base.h": "", "high/h.cpp": '#include "base.h"\n'}, []),
    "a lower folder includes a higher one": (
        {"high/high.h": "", "low/a/a.cpp": '#include "high.h"\n'},
        ['low/a/a.cpp: #include "high.h" -> high/high.h (high is above low/a)']),
    "folders of one layer include each other": (
        {"low/b/b.h": "", "low/a/a.cpp": '#include "b.h"\n'},
        ['low/a/a.cpp: #include "b.h" -> low/b/b.h (low/b is in the same layer as low/a)']),
    "an include through a header of another folder is found where it is written": (
        {"high/high.h": "", "low/b/b.h": '#include "high.h"\n',
         "app/main.cpp": '#include "b.h"\n'},
        ['low/b/b.h: #include "high.h" -> high/high.h (high is above low/b)']),
    # With both folders on the include path, a lookup by file name alone would take low/a's
    # messages.h for the one in high.
    "two headers of one name are told apart by the compiler's choice": (
        {"high/messages.h": "", "high/h.cpp": '#include "messages.h"\n',
         "low/a/messages.h": "", "low/a/a.cpp": '#include "messages.h"\n',
         "app/main.cpp": '#include "h.h"\n', "high/h.h": ""}, []),
    "tests use their folder, lower folders and testsupport": (
        {"high/high.h": "", "low/a/a.h": "", "testsupport/fixture.h": '#include "high.h"\n',
         "high/tests/t.cpp": '#include "high.h"\n#include "a.h"\n#include "fixture.h"\n'},
        []),
    "tests of a lower folder include a higher one": (
        {"high/high.h": "", "low/a/tests/t.cpp": '#include "high.h"\n'},
        ['low/a/tests/t.cpp: #include "high.h" -> high/high.h (high is above low/a)']),
    "one folder's tests include another folder's test helper": (
        {"low/a/tests/helper.h": "", "high/tests/t.cpp": '#include "helper.h"\n'},
        ['high/tests/t.cpp: #include "helper.h" -> low/a/tests/helper.h '
         '(low/a/tests belongs to the tests of low/a)']),
    "code includes a test helper": (
        {"low/a/tests/helper.h": "", "app/main.cpp": '#include "helper.h"\n'},
        ['app/main.cpp: #include "helper.h" -> low/a/tests/helper.h']),
    "a folder's data belongs to it": (
        {"low/a/data/table.inc": "", "low/a/a.cpp": '#include "data/table.inc"\n'}, []),
    "a folder no line names": (
        {"common/base/base.h": "", "extra/x.cpp": '#include "base.h"\n'},
        ["extra: not in scripts/layers.txt"]),
    "a widget-free folder uses a Qt Widgets header": (
        {"low/a/a.cpp": '#include <qwidget.h>\n', "low/a/tests/t.cpp": '#include <qwidget.h>\n',
         "high/h.cpp": '#include <qwidget.h>\n'},
        ["low/a/a.cpp: uses"]),
    "programs kept apart": (
        {"low/a/a.h": "", "torvel/main.cpp": '#include "a.h"\n'},
        ['torvel/main.cpp: #include "a.h" -> low/a/a.h (torvel includes nothing of low)']),
}


def make_tree(root, files):
    os.makedirs(os.path.join(root, "scripts"))
    # Stands in for Qt's widget headers, outside the tree.
    qt = os.path.join(os.path.dirname(root), "qt", "QtWidgets")
    os.makedirs(qt)
    open(os.path.join(qt, "qwidget.h"), "w").close()
    with open(os.path.join(root, "scripts", "layers.txt"), "w") as f:
        f.write(LAYERS)
    folders = sorted({os.path.dirname(p) for p in files if p.endswith(".h")})
    entries = []
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    for path in files:
        if path.endswith(".cpp"):
            # The includer's own folder first, as a target's own include folder comes first.
            own = os.path.dirname(path)
            dirs = [own] + [d for d in folders if d != own]
            args = ["c++"] + ["-I" + os.path.join(root, d) for d in dirs]
            args += ["-I" + qt]
            args += ["-c", os.path.join(root, path), "-o", path + ".o"]
            entries.append({"directory": os.path.join(root, "build"), "arguments": args,
                            "file": os.path.join(root, path), "output": path + ".o"})
    os.makedirs(os.path.join(root, "build"))
    with open(os.path.join(root, "build", "compile_commands.json"), "w") as f:
        json.dump(entries, f)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, (files, expected) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = os.path.join(folder, "src")
                make_tree(root, files)
                run = subprocess.run([sys.executable, SCRIPT, "--root", root, "--build", "build",
                                      "--preprocess"], capture_output=True, text=True)
                lines = run.stdout.splitlines()
                if expected:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    for want in expected:
                        self.assertTrue(any(want in line for line in lines),
                                        f"{want!r} not in {lines}")
                    self.assertEqual(len(lines), len(expected), lines)
                else:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
