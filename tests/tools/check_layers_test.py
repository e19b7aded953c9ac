#!/usr/bin/env python3
"""tools/check_layers.py on two small trees under tests/fixtures/layering:
one that keeps the order in every include form, one that breaks it in each."""
import os
import subprocess
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECKER = os.path.join(ROOT, "tools", "check_layers.py")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "layering")


def check(tree):
    r = subprocess.run([sys.executable, CHECKER, os.path.join(FIXTURES, tree)],
                       capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_downward_and_same_layer_includes_pass(self):
        # Same folder, a sibling subfolder by "../", by layer path, angle brackets, system headers;
        # engine parts including parts below them.
        self.assertEqual(check("clean"), (0, []))

    def test_every_upward_include_is_reported(self):
        status, lines = check("upward")
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "extra/: not a layer; give it a place in LAYERS of check_layers.py",
            "engine/misc/: not a part; give it a place in PARTS of check_layers.py",
            "engine/evidence/facts.cpp:2: engine/evidence includes engine/analysis/rounding.h "
            "from engine/analysis, a part above it",
            "engine/forensic/shell.cpp:1: engine/forensic includes app/cli.h from app, a layer above it",
            "engine/forensic/shell.cpp:2: engine/forensic includes ../report/report.h "
            "from engine/report, a part that stands apart from it",
            "models/model.h:2: models includes ../app/cli.h from app, a layer above it",
            "tokenizer/tokenizer.h:2: tokenizer includes models/model.h from models, a layer above it",
            "platform/text.h:4: platform includes tokenizer/tokenizer.h from tokenizer, a layer above it",
            "8 problem(s) with the layer order app -> engine -> models -> tokenizer -> platform "
            "(engine: report | forensic -> stream | ingest -> analysis -> evidence)",
        ])

    def test_missing_tree_is_an_error(self):
        status, _ = check("no_such_tree")
        self.assertEqual(status, 2)


if __name__ == "__main__":
    unittest.main()
