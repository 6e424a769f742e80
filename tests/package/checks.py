"""What the checks of the package builder share: faults collected and
reported, files read, tools run."""
import subprocess
import sys

faults = []


def check(cond, what):
    if not cond:
        faults.append(what)
        print("FAIL:", what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def finish(passed):
    """Exits 1 after a fault, else says what held."""
    if faults:
        sys.exit(1)
    print(passed)
