"""Runs the model tools' own tests (tools/models/test_*.py) with the system Python, where
their Debian packages are installed; without them it says which are missing and exits
with the code ctest takes for a skipped test. The tools themselves are never needed to
build or to test the plug-ins."""

import importlib.util
import pathlib
import sys
import unittest

SKIPPED = 77  # the test's SKIP_RETURN_CODE in tests/tools/CMakeLists.txt
PACKAGES = {"torch": "python3-torch", "numpy": "python3-numpy", "scipy": "python3-scipy"}
MODEL_TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools" / "models"


def main() -> int:
    missing = [package for module, package in PACKAGES.items() if importlib.util.find_spec(module) is None]
    if missing:
        print("Skipped: the model tools' tests need " + ", ".join(missing) + ", which this machine does not have.")
        return SKIPPED
    sys.path.insert(0, str(MODEL_TOOLS))
    tests = unittest.defaultTestLoader.discover(str(MODEL_TOOLS), pattern="test_*.py", top_level_dir=str(MODEL_TOOLS))
    return 0 if unittest.TextTestRunner(verbosity=2).run(tests).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
