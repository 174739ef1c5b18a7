#!/usr/bin/env python3
"""tools/check-layering on small trees: which includes it lets through and which it names."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layering"

# (file under platform/linux, what it includes, rejected?)
CASES = [
    ("window/a.cpp", "window/b.h", False),  # its own folder
    ("window/a.cpp", "system/clock.h", False),  # a lower layer
    ("display/x.cpp", "window/display.h", False),
    ("dialogs/d.cpp", "controls/c.h", False),  # the layer just below
    ("controls/c.cpp", "dialogs/d.h", True),  # the layer just above
    ("system/clock.cpp", "window/state.h", True),  # several layers up
    ("resources/m.cpp", "components/c.h", True),
    ("controls/c.h", "display/script.h", True),
    ("window/a.cpp", "stand_in.h", True),  # no layer includes the root
    ("window/a.cpp", "testing/test_support.h", True),  # nor the test support
    ("stand_in.cpp", "display/x11_display.h", False),  # the root includes anything
    ("testing/t.cpp", "stand_in.h", False),
    ("gadgets/g.cpp", "system/clock.h", True),  # a folder outside the order
    ("window/a.cpp", "gadgets/g.h", True),
]


def run(files):
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            path = pathlib.Path(top, "platform", "linux", name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        result = subprocess.run([sys.executable, str(CHECKER), top], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayering(unittest.TestCase):
    def test_each_include(self):
        for where, included, rejected in CASES:
            with self.subTest(where=where, included=included):
                code, output = run({where: f'// x\n#include <vector>\n#include "platform/linux/{included}"\n'})
                self.assertEqual(code, 1 if rejected else 0, output)
                if rejected:
                    self.assertIn(f"platform/linux/{where}", output)

    def test_names_every_offending_line_and_only_those(self):
        code, output = run({
            "system/a.cpp": '#include "platform/linux/system/b.h"\n#include "platform/linux/window/w.h"\n',
            "drawing/d.cpp": '#include "platform/linux/display/x.h"\n',
            "window/w.h": '#include "platform/platform.h"\n',
        })
        self.assertEqual(code, 1)
        lines = [line for line in output.splitlines() if line]
        self.assertEqual(len(lines), 2, output)
        self.assertTrue(lines[0].startswith("platform/linux/drawing/d.cpp:1:"), output)
        self.assertTrue(lines[1].startswith("platform/linux/system/a.cpp:2:"), output)


if __name__ == "__main__":
    unittest.main()
