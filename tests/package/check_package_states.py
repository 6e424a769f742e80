#!/usr/bin/python3
"""The builder's transaction (tools/package_build.py) on tiny packages, in
process: every state of the package directory it can find, and a stop at
every step boundary.

    check_package_states.py SOURCE_DIR

  - The states a user's package directory can be in, as a table: the link
    layout with .current removed, a real work/ in place of its link,
    leftovers of older builders, the user's names like the builder's, a
    damaged record, work/ linked to the user's own directory, a file name
    holding a newline, the older layout of real directories, a file changed
    after it was carried: the files kept, and what the build says.
  - The build stopped at each step boundary in turn (as a kill would stop
    it), on a package of the link layout and one of the older layout: after
    the stop OUT/work and OUT/el are one whole package, the old one or the
    new one, with every file of the user's (the program starts on it); the
    next build puts its package in place with nothing beside it, and so does
    one after it when that next build is stopped while it completes or undoes
    what the first left. Without RENAME_EXCHANGE (file systems that lack it)
    only the next build is checked.
Exits 1 on a fault.
"""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile

from checks import check, finish, read

sys.path.insert(0, os.path.join(sys.argv[1], "tools"))
import package_build  # noqa: E402


class Stop(BaseException):
    """A kill: nothing of the build runs after it."""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def maker(out, gen):
    def make(scratch):
        write(os.path.join(scratch, "work", "setpar"), b"settings %d\n" % gen)
        write(os.path.join(scratch, "work", "setpath"), (out + "/el/\r\n").encode())
        write(os.path.join(scratch, "el", "elitel"), b"data %d\n" % gen)
        write(os.path.join(scratch, "TMP", ".keep"), b"")
    return make


def build(out, gen, stop=None):
    """A build of generation gen: (True or the refusal's text, what it said)."""
    said = io.StringIO()
    b = package_build.Build(out, maker(out, gen), "/nonexistent", stop)
    b.sync = False
    with contextlib.redirect_stdout(said):
        try:
            b.run()
            return True, said.getvalue()
        except package_build.Refused as e:
            return str(e), said.getvalue()


def linked(out):  # a package of this builder
    os.makedirs(out)
    build(out, 1)


def older(out):  # real directories, as the builder made them before the links
    for rel, data in (("work/setpar", b"settings 1\n"), ("work/setpath", (out + "/el/\r\n").encode()),
                      ("el/elitel", b"data 1\n"), ("TMP/.keep", b"")):
        write(os.path.join(out, rel), data)


USER = {"work/my_observations.oc": b"     C2026 01 15.12345\r\n", "work/nights/15.txt": b"seeing 1.2\n",
        "el/my_notes.txt": b"notes\n", "TMP/run.tmp": b"\0" * 10}


def with_user(layout):
    def make(out):
        layout(out)
        for rel, data in USER.items():
            write(os.path.join(out, rel), data)
    return make


def whole(out):
    """The generation of the package OUT/work and OUT/el give the program
    (its settings, the data directory its path file names), or None."""
    try:
        setpath = read(os.path.join(out, "work", "setpath")).decode().strip()
        setpar = read(os.path.join(out, "work", "setpar"))
        data = read(os.path.join(setpath, "elitel"))
    except OSError:
        return None
    gen = setpar.split()[-1]
    return int(gen) if setpath == out + "/el/" and data == b"data " + gen + b"\n" else None


def user_files_kept(out, also=()):
    return [rel for rel, data in list(USER.items()) + list(also)
            if not os.path.isfile(os.path.join(out, rel)) or read(os.path.join(out, rel)) != data]


def beside(out):
    """The names beside the package in place and its links."""
    cur = os.readlink(os.path.join(out, ".current")) if os.path.islink(os.path.join(out, ".current")) else None
    return sorted(n for n in os.listdir(out) if n not in ("work", "el", "TMP", ".current", cur))


def snapshot(out):
    """Every name under OUT with its bytes or link text."""
    shot = {}
    for top, dirs, files in os.walk(out):
        for n in dirs + files:
            p = os.path.join(top, n)
            shot[os.path.relpath(p, out)] = os.readlink(p) if os.path.islink(p) else (
                None if os.path.isdir(p) else read(p))
    return shot


def dead_pid():
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


# In memory where there is room: a rename over a file of ext4 waits for its data.
tmp = tempfile.mkdtemp(prefix="check-package-states-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
try:
    # ---- The states, as a table -------------------------------------------------------------
    pid = dead_pid()

    def drop_current(out):
        os.unlink(os.path.join(out, ".current"))

    def real_work(out):  # the link replaced by a directory holding some of the package's files
        os.unlink(os.path.join(out, "work"))
        write(os.path.join(out, "work", "new_since.txt"), b"new")
        write(os.path.join(out, "work", "my_observations.oc"), b"another version")
        write(os.path.join(out, "work", "setpar"), b"settings 1\n")

    def stale_replaced(out):
        write(os.path.join(out, f".replaced.{pid}", "work", "setpar"), b"stale")
        write(os.path.join(out, "work", "new_since.txt"), b"new")
        write(os.path.join(out, ".replaced.notes", "work", "mine"), b"mine")

    def work_moved_aside(out):  # an older builder killed after it had moved work/ aside
        os.makedirs(os.path.join(out, f".replaced.{pid}"))
        os.rename(os.path.join(out, "work"), os.path.join(out, f".replaced.{pid}", "work"))
        write(os.path.join(out, f".building.{pid}", "el", "elitel"), b"data 9\n")

    def leftovers_of_older(out):
        write(os.path.join(out, ".package.AbC123", "work", "setpar"), b"settings 0\n")
        write(os.path.join(out, f".building.{pid}", "work", "setpar"), b"settings 0\n")
        os.symlink(".package.AbC123", os.path.join(out, ".current.new"))

    def builders_names(out):
        for n in (".building.mine", ".package.keepme", ".package.my notes", ".replaced.notes"):
            write(os.path.join(out, n, "notes"), n.encode())

    def damaged_record(out):
        write(os.path.join(out, "work", "setpar"), b"my settings\n")
        write(os.path.join(out, "work", "package-files.json"), b'{"work/setpar": ')

    def linked_elsewhere(out):
        os.rename(os.path.join(out, ".current", "work"), os.path.join(tmp, "mywork"))
        os.unlink(os.path.join(out, "work"))
        os.symlink(os.path.join(tmp, "mywork"), os.path.join(out, "work"))

    def two_packages(out):
        drop_current(out)
        shutil.copytree(os.path.join(out, beside(out)[0]), os.path.join(out, ".package.Zz9999"), symlinks=True)

    def newline_name(out):
        write(os.path.join(out, "work", "two\nlines\\.txt"), b"x")

    def nothing(out):
        pass

    def touch_at_carried(out):
        def stop(name):
            if name == "carried":
                write(os.path.join(out, "work", "my_observations.oc"), b"changed during the build")
                write(os.path.join(out, "el", "late.txt"), b"late")
        return stop

    mine = USER["work/my_observations.oc"]
    states = [
        # what, layout, made after it, a stop hook, the build's outcome (True or words of its refusal),
        # files afterwards (None: absent), words said, names beside the package afterwards
        (".current removed", linked, drop_current, None, True, {},
         ["/.current, the link to the package in place, was missing: linked again to .package.",
          "work/my_observations.oc: carried over"], []),
        (".current removed, two packages beside", linked, two_packages, None, "more than one package beside it",
         {}, [], None),
        ("a real work/ in place of its link", linked, real_work, None, True,
         {"work/new_since.txt": b"new", "work/my_observations.oc": b"another version",
          "work/my_observations.oc.user": mine, "work/setpar": b"settings 2\n", "work/setpar.user": None},
         ["/work is a directory in place of the link to the package: its files are carried, and the link put back",
          "work/my_observations.oc: another version in .package.", "work/new_since.txt: carried over"], []),
        ("an older builder's stale .replaced beside a live work/", older, stale_replaced, None, True,
         {"work/new_since.txt": b"new", f".replaced.{pid}/work/setpar": b"stale",
          ".replaced.notes/work/mine": b"mine"},
         [f"/.replaced.{pid} left in place: not made by this build"], [f".replaced.{pid}", ".replaced.notes"]),
        ("an older builder killed with work/ moved aside", older, work_moved_aside, None, True,
         {f".building.{pid}/el/elitel": b"data 9\n"},
         ["/work, which a stopped build had moved aside, put back", f"/.building.{pid} left in place"],
         [f".building.{pid}"]),
        ("leftovers of an older builder of the links", linked, leftovers_of_older, None, True,
         {".package.AbC123/work/setpar": b"settings 0\n", f".building.{pid}/work/setpar": b"settings 0\n"},
         ["/.package.AbC123 left in place", f"/.building.{pid} left in place", "/.current.new left in place"],
         [".building." + str(pid), ".current.new", ".package.AbC123"]),
        ("the user's names like the builder's", linked, builders_names, None, True,
         {".building.mine/notes": b".building.mine", ".package.keepme/notes": b".package.keepme",
          ".package.my notes/notes": b".package.my notes", ".replaced.notes/notes": b".replaced.notes"},
         [], [".building.mine", ".package.keepme", ".package.my notes", ".replaced.notes"]),
        ("a damaged record", linked, damaged_record, None, True,
         {"work/setpar": b"settings 2\n", "work/setpar.user": b"my settings\n"},
         ["work/package-files.json: damaged (",
          "work/setpar: the record of the last build is damaged, and yours is not as this build makes it: "
          "the new one in place, yours kept as work/setpar.user"], []),
        ("work/ linked to the user's own directory", linked, linked_elsewhere, None,
         "/work is a link to " + os.path.join(tmp, "mywork") + ", not to the package", {}, [], None),
        ("a file name holding a newline", linked, newline_name, None, True, {"work/two\nlines\\.txt": b"x"},
         ["work/two\\nlines\\\\.txt: carried over"], []),
        ("the older layout of real directories", older, nothing, None, True,
         {"work/setpar.user": None}, ["work/my_observations.oc: carried over"], []),
        ("files changed after they were carried", linked, nothing, touch_at_carried, True,
         {"el/late.txt": None},
         [", which held the package before, left in place: el/late.txt, work/my_observations.oc changed or "
          "came after the files were carried"], None),
    ]
    for k, (what, layout, after, hook, outcome, expect, said, left) in enumerate(states):
        out = os.path.join(tmp, f"state{k}")
        with_user(layout)(out)
        after(out)
        before = snapshot(out)
        result, console = build(out, 2, hook(out) if hook else None)
        if outcome is True:
            check(result is True, f"{what}: refused: {result}")
            check(whole(out) == 2, f"{what}: the new package is not in place whole")
            lost = [rel for rel in user_files_kept(out) if rel not in expect]
            check(not lost or hook, f"{what}: lost {lost}")
            log = read(os.path.join(out, "work", "carried.log")).decode()
            for text in said:  # all in the log but what is said after it is written
                check(text in console and (text in log or "which held the package before" in text),
                      f"{what}: not said: {text}\n{console}")
            check(left is None or beside(out) == left, f"{what}: beside the package: {beside(out)}")
        else:
            check(result is not True and outcome in result, f"{what}: {result}")
            check(snapshot(out) == before, f"{what}: the refused build changed the package directory")
        for rel, data in expect.items():
            p = os.path.join(out, rel)
            check(read(p) == data if data is not None else not os.path.lexists(p),
                  f"{what}: {rel} holds {read(p) if os.path.isfile(p) else 'nothing'}, not {data}")
        if "newline" in what:
            check("\nlines" not in read(os.path.join(out, "work", "carried.log")).decode(),
                  f"{what}: the name split its line of the log")

    # ---- Stopped at every step boundary ------------------------------------------------------------
    def stopped_at(k, names=None):
        """A stop hook that kills the build at its k-th boundary (never for k = 0)."""
        def stop(name):
            if names is not None:
                names.append(name)
            stop.n += 1
            if stop.n == k:
                raise Stop(name)
        stop.n = 0
        return stop

    def stopped_build(out, gen, k, names=None):
        try:
            build(out, gen, stopped_at(k, names))
        except Stop as s:
            return str(s)
        return None

    for layout in (linked, older):
        for fallback in (False, True) if layout is older else (False,):
            package_build.exchange_supported = not fallback
            kind = layout.__name__ + (" without the exchange" if fallback else "")
            first = []
            out = os.path.join(tmp, "stops")
            with_user(layout)(out)
            stopped_build(out, 2, 0, first)
            shutil.rmtree(out)
            for k in range(1, len(first) + 1):
                with_user(layout)(out)
                where = stopped_build(out, 2, k)
                what = f"{kind}: stopped at {where} ({k})"
                gen = whole(out)
                # Without the exchange a directory moves aside before its link comes.
                check(fallback or (gen in (1, 2) and not user_files_kept(out)),
                      f"{what}: no whole package in place with the user's files: {gen} {user_files_kept(out)}")
                # The next build.
                second = []
                stopped_build(out, 3, 0, second)
                check(whole(out) == 3 and not user_files_kept(out) and beside(out) == [],
                      f"{what}: the next build: {whole(out)} {user_files_kept(out)} {beside(out)}")
                shutil.rmtree(out)
                # Stopped again while it completes or undoes what the first left.
                for j in range(1, 1 + sum(name.startswith("recover") for name in second)):
                    with_user(layout)(out)
                    stopped_build(out, 2, k)
                    again = stopped_build(out, 3, j)
                    check(fallback or (whole(out) in (1, 2, 3) and not user_files_kept(out)),
                          f"{what}, the next build at {again}: {whole(out)} {user_files_kept(out)}")
                    result, console = build(out, 4)
                    check(result is True and whole(out) == 4 and not user_files_kept(out) and beside(out) == [],
                          f"{what}, the next build at {again}, the last: {result} {beside(out)} {console}")
                    shutil.rmtree(out)
    package_build.exchange_supported = True
finally:
    shutil.rmtree(tmp, ignore_errors=True)

finish("the package directory keeps the user's files in every state and at every stop")
