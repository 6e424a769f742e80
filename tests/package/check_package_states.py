#!/usr/bin/python3
"""The builder's transaction (tools/package_build.py) on tiny packages, in
process: every state of the package directory it can find, and a stop at
every step boundary.

    check_package_states.py SOURCE_DIR BUILD_DIR

  - The states a user's package directory can be in, as a table: the link
    layout with .current removed, a real work/ in place of its link,
    leftovers of older builders, the user's names like the builder's, a
    damaged record, work/ linked to the user's own directory, a file name
    holding a newline, the older layout of real directories, a file changed
    after it was carried, the journal of a stopped build naming what the
    builder never names (the parent "..", a part of the package, an absolute
    directory, a link outside) or of the wrong shape (refused, nothing
    deleted), naming the live package or a user's directory of the builder's
    name form; a build stopped after its swap with .current then removed, or
    made to name the package before it or a third one (the package put in
    place is never deleted: linked again, left beside and named, or the
    build refused): the files kept, and what the build says.
  - A directory of the user's where the build makes a file (set aside whole
    as NAME.user, said; the next build carries it), and a file where the
    build makes a directory.
  - The build stopped at each step boundary in turn (as a kill would stop
    it), on a package of the link layout and one of the older layout: after
    the stop OUT/work and OUT/el are one whole package, the old one or the
    new one, with every file of the user's (the program starts on it); the
    next build puts its package in place with nothing beside it, and so does
    one after it when that next build is stopped while it completes or undoes
    what the first left; each stop also with the user writing into work/ and
    el/ after it and removing .current, after which the next build keeps
    every file of the user's or refuses, naming the package, and changes
    nothing. Without RENAME_EXCHANGE (file systems that lack it) only the
    next build is checked.
  - The disk full from each write of a build on (the journal, every file
    the carry writes, the links), over a package whose observatory list the
    user edited: the build fails naming the file and is undone (no journal,
    no temporary, no package left), the user's list stays in use, and the
    next build goes through. BUILD_DIR/tools/obswrite itself failing to write
    the record list or killed stops the build the same way; a list it refuses
    for what it holds goes beside the new one; a list that cannot be read (a
    FIFO, a link to nothing, a failing read, no permission) stops the build,
    which says it could not be read and why.
  - Run as user nobody (when run by the superuser): a folder of root's in the
    package in place, or in the package of a stopped build, that the build
    cannot delete is left in place and named, the build ends well, and so
    does the next one.
Exits 1 on a fault.
"""
import contextlib
import errno
import io
import json
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import types

from checks import check, finish, read

sys.path.insert(0, os.path.join(sys.argv[1], "tools"))
import carry_over  # noqa: E402
import package_build  # noqa: E402

BUILD = sys.argv[2]  # its tools/obswrite builds the record list from the user's list


class Stop(BaseException):
    """A kill: nothing of the build runs after it."""


def throw(e):
    raise e


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def observatories(name):
    """A text list of 30 observatories in the 79-column lines obswrite reads."""
    return b"".join(b"%03d%10.5f%8.6f%+9.6f%-49s" % (k, 10.0 * k, 0.6, 0.7, b"%s %d" % (name, k)) for k in range(30))


def maker(out, gen):
    def make(scratch):
        write(os.path.join(scratch, "work", "setpar"), b"settings %d\n" % gen)
        write(os.path.join(scratch, "work", "setpath"), (out + "/el/\r\n").encode())
        write(os.path.join(scratch, "el", "elitel"), b"data %d\n" % gen)
        write(os.path.join(scratch, "el", "observa1.dat"), observatories(b"Station"))
        write(os.path.join(scratch, "el", "observat.dat"), b"the records")
        write(os.path.join(scratch, "TMP", ".keep"), b"")
    return make


def build(out, gen, stop=None, tools=BUILD):
    """A build of generation gen: (True, or the refusal's or failure's text
    once the failure is undone as make_package.sh does, what it said)."""
    said = io.StringIO()
    b = package_build.Build(out, maker(out, gen), tools, stop)
    b.sync = False
    with contextlib.redirect_stdout(said):
        try:
            b.run()
            return True, said.getvalue()
        except package_build.Refused as e:
            return str(e), said.getvalue()
        except Exception as e:
            return package_build.stopped(b, e), said.getvalue()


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
    """Every name under OUT with its bytes or link text (a FIFO as "fifo")."""
    shot = {}
    for top, dirs, files in os.walk(out):
        for n in dirs + files:
            p = os.path.join(top, n)
            shot[os.path.relpath(p, out)] = os.readlink(p) if os.path.islink(p) else (
                None if os.path.isdir(p) else "fifo" if stat.S_ISFIFO(os.lstat(p).st_mode) else read(p))
    return shot


def dead_pid():
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


# In memory where there is room: a rename over a file of ext4 waits for its data.
tmp = tempfile.mkdtemp(prefix="check-package-states-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
os.environ["TMPDIR"] = tmp  # obswrite's scratch settings too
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

    # What lies outside the package directories: none of it is the builder's.
    write(os.path.join(tmp, "beside.txt"), b"beside the package")
    write(os.path.join(tmp, "victim", "file"), b"a directory of the user's")
    os.makedirs(os.path.join(tmp, "outside"))
    os.symlink("../beside.txt", os.path.join(tmp, "outside", "link"))
    outside = {"../beside.txt": b"beside the package", "../victim/file": b"a directory of the user's",
               "../outside/link": b"beside the package"}

    def journal(j):  # a stopped build's journal, as text, or made of OUT by j
        def after(out):
            text = j(out) if callable(j) else j
            text = text if isinstance(text, str) else json.dumps(text)
            write(os.path.join(out, ".package-build.json"), text.encode())
        return after

    def current(out):
        return os.readlink(os.path.join(out, ".current"))

    def keepme_named(out):  # the user's directory of the builder's name form, named by a journal
        write(os.path.join(out, ".package.keepme", "notes"), b"notes")
        journal({"scratch": ".package.keepme", "links": []})(out)

    def put_in_place(mark=True, current_to=None, whole_package=True):
        """The journal of a build stopped after its swap: the package in
        place is the one it built (mark: the journal marks the swap, else the
        builder's before the mark, which names only the new .current among its
        links); .current then removed (current_to None), or made to name the
        package before it ("old") or a third one ("third"). whole_package False:
        el/ gone from the package built."""
        def after(out):
            built = current(out)
            old, third = ".package.Before", ".package.Zz9999"
            shutil.copytree(os.path.join(out, built), os.path.join(out, old), symlinks=True)
            j = {"scratch": built, "links": [".link." + built[len(".package."):] + ".current"], "old": old}
            if mark:
                j["swap"] = True
            journal(j)(out)
            os.unlink(os.path.join(out, ".current"))
            if current_to == "old":
                os.symlink(old, os.path.join(out, ".current"))
            elif current_to == "third":
                os.makedirs(os.path.join(out, third, "work"))
                os.symlink(third, os.path.join(out, ".current"))
            if not whole_package:
                shutil.rmtree(os.path.join(out, built, "el"))
        return after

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
        # The journal of a stopped build: only the names the builder gives, in the package directory.
        ("a journal naming the package directory's parent", linked, journal({"scratch": "..", "links": []}), None,
         "does not read (its package '..' is not a name the builder gives)", outside, [], None),
        ("a journal naming the user's work/", older, journal({"scratch": "work", "links": []}), None,
         "does not read (its package 'work' is not", outside, [], None),
        ("a journal naming an absolute directory", linked,
         journal({"scratch": os.path.join(tmp, "victim"), "links": []}), None, "does not read", outside, [], None),
        ("a journal naming a link outside", linked,
         journal({"scratch": ".package.zzzzzz", "links": ["../outside/link"]}), None,
         "does not read (its links ['../outside/link'] are not", outside, [], None),
        ("a journal naming the link of another build", linked,
         journal({"scratch": ".package.zzzzzz", "links": [".link.yyyyyy.work"]}), None, "does not read", {}, [],
         None),
        ("a journal naming the parts as its other packages", linked,
         journal(lambda out: {"scratch": ".package.zzzzzz", "links": [], "converted": "el", "retired": "work"}),
         None, "does not read (its converted package 'el' is not", {}, [], None),
        ("a journal naming the live package as another package", linked,
         journal(lambda out: {"scratch": current(out), "links": [], "retired": current(out)}), None,
         "does not read (its retired package", {}, [], None),
        ("a journal without its links", linked, journal({"scratch": ".package.zzzzzz"}), None,
         "does not read (its links None", {}, [], None),
        ("a journal of the wrong shape", linked, journal("[1, 2]"), None,
         "does not read (it is not a record of names)", {}, [], None),
        ("a journal with its carried files of the wrong shape", linked,
         journal({"scratch": ".package.zzzzzz", "links": [], "seen": {"1:2": "x"}}), None,
         "does not read (its list of the files carried", {}, [], None),
        ("a journal that is not JSON", linked, journal('{"scratch": '), None, "does not read (Expecting value", {},
         [], None),
        ("a journal naming the live package: the build it was, completed", linked,
         journal(lambda out: {"scratch": current(out), "links": []}), None, True, outside, [], []),
        ("a journal with its mark of the swap not yes or no", linked,
         journal({"scratch": ".package.zzzzzz", "links": [], "swap": "yes"}), None,
         "does not read (its mark of the swap 'yes' is not", {}, [], None),
        # A build stopped after its swap: the package it put in place is never deleted.
        # (The package before it, a copy, holds files no carry looked at: left in place.)
        (".current removed after the swap", linked, put_in_place(), None, True, {},
         ["/.current, the link to the package in place, was missing: linked to .package.",
          "which a stopped build had put in place", "/.package.Before, which held the package before, left in place",
          "work/my_observations.oc: carried over"], [".package.Before"]),
        (".current removed after the swap, a journal of the builder before the mark", linked,
         put_in_place(mark=False), None, True, {},
         ["/.current, the link to the package in place, was missing: linked to .package.",
          "work/my_observations.oc: carried over"], [".package.Before"]),
        (".current made to name the package before the one put in place", linked, put_in_place(current_to="old"),
         None, True, {}, ["the package a stopped build was putting in place, left in place: ",
                          "/.current names the package before it, which stays in place"], None),
        (".current made to name a third package after the swap", linked, put_in_place(current_to="third"), None,
         "/.current names .package.Zz9999, neither that package nor the one before it", {}, [], None),
        (".current removed after the swap, the package put in place not whole", linked,
         put_in_place(whole_package=False), None, "/.current is missing, and that package is not whole", {}, [],
         None),
        ("a journal naming the user's directory of the builder's name form", linked, keepme_named, None, True,
         {".package.keepme/notes": b"notes"},
         ["/.package.keepme, which the journal of a stopped build names, left in place: it holds notes, which no "
          "build makes"], [".package.keepme"]),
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
            check(os.path.isfile(p) and read(p) == data if data is not None else not os.path.lexists(p),
                  f"{what}: {rel} holds {read(p) if os.path.isfile(p) else 'nothing'}, not {data}")
        if "newline" in what:
            check("\nlines" not in read(os.path.join(out, "work", "carried.log")).decode(),
                  f"{what}: the name split its line of the log")

    # ---- A directory of the user's where the build makes a file, and the reverse ---------------------
    # Set aside whole as NAME.user, said on the console and in the log; the
    # build after it carries NAME.user as any folder of the user's.
    aside = [
        # what, made in the package in place, files afterwards (None: absent), words said
        ("a directory holding files where the build makes a file",
         {"el/elitel/mine.txt": b"mine", "el/elitel/deeper/more.txt": b"more"},
         {"el/elitel.user/mine.txt": b"mine", "el/elitel.user/deeper/more.txt": b"more"},
         "el/elitel: this build makes a file of that name: the new one in place, your directory kept whole as "
         "el/elitel.user"),
        ("an empty directory where the build makes a file", {"work/setpath/": None}, {"work/setpath.user/": None},
         "work/setpath: this build makes a file of that name: the new one in place, your directory kept whole as "
         "work/setpath.user"),
        ("its name beside taken", {"el/elitel/mine.txt": b"mine", "el/elitel.user": b"an older one"},
         {"el/elitel.user": b"an older one", "el/elitel.user2/mine.txt": b"mine"},
         "your directory kept whole as el/elitel.user2"),
        ("a file where the build makes a directory", {"work/setpar.d": b"my notes on the settings"},
         {"work/setpar.d.user": b"my notes on the settings"},
         "work/setpar.d: this build makes a directory of that name: the new one in place, yours kept as "
         "work/setpar.d.user"),
    ]
    for k, (what, made, expect, said) in enumerate(aside):
        out = os.path.join(tmp, f"aside{k}")
        with_user(linked)(out)
        cleared = set()
        for rel, data in made.items():  # in place of what the package holds at that name
            top = os.path.join(out, *rel.rstrip("/").split("/")[:2])
            if top not in cleared and os.path.isdir(top):
                shutil.rmtree(top)
            elif top not in cleared and os.path.lexists(top):
                os.unlink(top)
            cleared.add(top)
            if rel.endswith("/"):
                os.makedirs(os.path.join(out, rel))
            else:
                write(os.path.join(out, rel), data)
        for gen in (2, 3):
            result, console = build(out, gen)
            check(result is True and whole(out) == gen and not user_files_kept(out) and beside(out) == [],
                  f"{what}, build {gen}: {result} {whole(out)} {user_files_kept(out)} {beside(out)}")
            for rel, data in expect.items():
                p = os.path.join(out, rel)
                check(os.path.isdir(p) if data is None else os.path.isfile(p) and read(p) == data,
                      f"{what}, build {gen}: {rel} is not kept")
            log = read(os.path.join(out, "work", "carried.log")).decode()
            if gen == 2:
                check(said in console and said in log, f"{what}: not said: {said}\n{console}")
            else:  # carried over as the user's own
                for rel in expect:
                    text = f"{rel.rstrip('/')}: carried over"
                    check(rel.endswith("/") or (text in console and text in log), f"{what}: not said: {text}")
        check(not os.path.isdir(os.path.join(out, "el", "elitel")) and whole(out) == 3,
              f"{what}: the package's own file not in place")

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

    AFTER = {"work/after_the_stop.oc": b"     C2026 01 16.5\r\n", "el/after_the_stop.txt": b"written after"}

    def after_the_stop(out, drop):
        """The user goes on after the stop: files written into work/ and el/
        (where they lead to a directory), and with drop .current removed
        then. The files written."""
        written = {}
        for rel, data in AFTER.items():
            if os.path.isdir(os.path.dirname(os.path.join(out, rel))):
                write(os.path.join(out, rel), data)
                written[rel] = data
        if drop and os.path.islink(os.path.join(out, ".current")):
            os.unlink(os.path.join(out, ".current"))
        return written.items()

    def settled(out, gen, result, console, mine, before, what):
        """A build after a stop either puts its package in place with every
        file of the user's and nothing beside it, or refuses, naming the
        stopped build's package, and changes nothing."""
        if result is True:
            check(whole(out) == gen and not user_files_kept(out, mine) and beside(out) == [],
                  f"{what}: {whole(out)} {user_files_kept(out, mine)} {beside(out)} {console}")
        else:
            check(before is not None and snapshot(out) == before and
                  json.loads(before[".package-build.json"])["scratch"] in result,
                  f"{what}: neither built nor refused naming the package, changing nothing: {result}")

    for layout in (linked, older):
        for fallback in (False, True) if layout is older else (False,):
            package_build.exchange_supported = not fallback
            first = []
            out = os.path.join(tmp, "stops")
            with_user(layout)(out)
            stopped_build(out, 2, 0, first)
            shutil.rmtree(out)
            for drop, k in [(drop, k) for drop in (False, True) for k in range(1, len(first) + 1)]:
                kind = layout.__name__ + (" without the exchange" if fallback else "") + (
                    ", .current removed after the stop" if drop else "")
                with_user(layout)(out)
                where = stopped_build(out, 2, k)
                what = f"{kind}: stopped at {where} ({k})"
                gen = whole(out)
                # Without the exchange a directory moves aside before its link comes.
                check(fallback or (gen in (1, 2) and not user_files_kept(out)),
                      f"{what}: no whole package in place with the user's files: {gen} {user_files_kept(out)}")
                mine = after_the_stop(out, drop)
                before = snapshot(out) if os.path.exists(os.path.join(out, ".package-build.json")) else None
                # The next build.
                second = []
                try:
                    result, console = build(out, 3, stopped_at(0, second))
                except Stop:
                    result, console = "stopped", ""
                settled(out, 3, result, console, mine, before, f"{what}: the next build")
                shutil.rmtree(out)
                # Stopped again while it completes or undoes what the first left.
                for j in range(1, 1 + sum(name.startswith("recover") for name in second)):
                    with_user(layout)(out)
                    stopped_build(out, 2, k)
                    mine = after_the_stop(out, drop)
                    again = stopped_build(out, 3, j)
                    check(fallback or drop or (whole(out) in (1, 2, 3) and not user_files_kept(out, mine)),
                          f"{what}, the next build at {again}: {whole(out)} {user_files_kept(out, mine)}")
                    before = snapshot(out) if os.path.exists(os.path.join(out, ".package-build.json")) else None
                    result, console = build(out, 4)
                    settled(out, 4, result, console, mine, before, f"{what}, the next build at {again}, the last")
                    shutil.rmtree(out)
    package_build.exchange_supported = True

    # ---- A full disk, and obswrite failing -------------------------------------------------------
    class Proxy:
        """A module whose calls in names each count as a write, and fail on a full disk."""

        def __init__(self, real, names, disk):
            self.real, self.names, self.disk = real, names, disk

        def __getattr__(self, name):
            f = getattr(self.real, name)
            if name not in self.names:
                return f

            def write(*args, **kw):
                if self.disk.write():
                    paths = [a for a in args[:2] if isinstance(a, str)] + [None, None]
                    raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC), paths[0], None, paths[1])
                return f(*args, **kw)
            return write

    class FullFile:
        """A file opened on a full disk: made, but no byte goes in."""

        def __init__(self, f):
            self.f = f

        def write(self, text):
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))  # as a write says it: no name

        def __getattr__(self, name):
            return getattr(self.f, name)

        def __enter__(self):
            return self

        def __exit__(self, *exc):
            self.f.close()

    def standin(disk):
        """obswrite in process (the real one is tested below): the record list
        the text list in upper case, written beside and renamed; its status
        for a file it cannot write on a full disk."""
        def run(cmd, **kw):
            records = cmd[1] + "observat.dat"
            if disk.write():
                return subprocess.CompletedProcess(cmd, 3, "", f"obswrite: cannot write file {records}: No space left "
                                                   "on device\n")
            write(records + ".new", read(cmd[1] + "observa1.dat").upper())
            os.rename(records + ".new", records)
            return subprocess.CompletedProcess(cmd, 0, "", "")
        return run

    @contextlib.contextmanager
    def full_disk(k):
        """From the k-th write of the build on (the journal, the carry, the
        links, obswrite's record list), every write fails as on a full disk.
        k = 0: none fails; the context counts the writes."""
        class Disk:
            n = 0

            def write(self):
                self.n += 1
                return 0 < k <= self.n
        disk = Disk()
        real_open, real_exchange = open, package_build.exchange

        def disk_open(path, mode="r", *args, **kw):
            f = real_open(path, mode, *args, **kw)
            return FullFile(f) if "w" in mode and disk.write() else f

        def exchange(a, b):
            if disk.write():
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC), a, None, b)
            return real_exchange(a, b)
        package_build.os = carry_over.os = Proxy(os, {"link", "symlink", "rename", "replace", "mkdir", "makedirs"},
                                                 disk)
        carry_over.shutil = Proxy(shutil, {"copy2", "copystat"}, disk)
        carry_over.subprocess = types.SimpleNamespace(run=standin(disk))
        package_build.open = carry_over.open = disk_open
        package_build.exchange = exchange
        try:
            yield disk
        finally:
            package_build.os, carry_over.os, carry_over.shutil, carry_over.subprocess = os, os, shutil, subprocess
            package_build.exchange = real_exchange
            del package_build.open, carry_over.open

    def edit_list(out, records=None):  # as the list window does: the text list, then the record list
        write(os.path.join(out, "el", "observa1.dat"), observatories(b"My station"))
        if records is None:
            subprocess.run([os.path.join(BUILD, "tools", "obswrite"), os.path.join(out, "el") + "/"], check=True,
                           capture_output=True)
        else:
            write(os.path.join(out, "el", "observat.dat"), records)
        return {"el/observa1.dat": observatories(b"My station"),
                "el/observat.dat": read(os.path.join(out, "el", "observat.dat"))}

    out, fixture = os.path.join(tmp, "full"), os.path.join(tmp, "full-fixture")
    for layout in (linked, older):
        with_user(layout)(out)
        lists = edit_list(out, observatories(b"My station").upper()) if layout is linked else {}
        shutil.copytree(out, fixture, symlinks=True)
        with full_disk(0) as disk:
            build(out, 2)
        shutil.rmtree(out)
        for k in range(1, disk.n + 1):
            shutil.copytree(fixture, out, symlinks=True)
            with full_disk(k):
                result, console = build(out, 2)
            what = f"{layout.__name__}: the disk full from write {k} on"
            check(result is not True and out + "/" in result and ("No space left on device" in result or
                  "obswrite: cannot write file" in result), f"{what}: not a failure naming the file: {result}")
            lost = user_files_kept(out, lists.items())
            check(whole(out) == 1 and not lost, f"{what}: not the old package whole with the user's files: {lost}")
            check(beside(out) == [] or "undoing it failed too" in result, f"{what}: left beside: {beside(out)}")
            check(not os.path.lexists(os.path.join(out, ".package-build.json.new")),
                  f"{what}: the journal's temporary left")
            with full_disk(0):
                result, console = build(out, 3)
            check(result is True and whole(out) == 3 and not user_files_kept(out, lists.items()) and beside(out) == [],
                  f"{what}: the next build: {result} {beside(out)}")
            shutil.rmtree(out)
        shutil.rmtree(fixture)

    # obswrite as the carry meets it: writing the record list fails (a file
    # larger than it may write), killed, or refusing the list.
    def wrapped(name, script):
        real = os.path.join(BUILD, "tools", "obswrite").encode()
        write(os.path.join(tmp, name, "tools", "obswrite"), b"#!/bin/bash\n%s\nexec '%s' \"$@\"\n" % (script, real))
        os.chmod(os.path.join(tmp, name, "tools", "obswrite"), 0o755)
        return os.path.join(tmp, name)
    # The scratch settings (1,120 bytes) fit in 2 KiB, the 30 records (2,340 bytes) do not.
    no_records, killed = wrapped("no-records", b"ulimit -f 2; trap '' XFSZ"), wrapped("killed", b"ulimit -f 2")
    bad = observatories(b"Bad").replace(b"004  40.00000", b"004  4x.00000")

    # A list that cannot be read, in place of the user's text list.
    def fifo(path):
        os.unlink(path)
        os.mkfifo(path)

    def dangling(path):
        os.unlink(path)
        os.symlink("observa1.lost", path)

    @contextlib.contextmanager
    def failing_read(path):
        """The carry's reads of the file at path (by any of its names) fail as
        on a damaged disk."""
        damaged = os.stat(path).st_ino

        def eio_open(name, mode="r", *args, **kw):
            if "r" in mode and os.stat(name).st_ino == damaged:
                raise OSError(errno.EIO, os.strerror(errno.EIO), name)
            return open(name, mode, *args, **kw)
        carry_over.open = eio_open
        try:
            yield
        finally:
            del carry_over.open
    not_read = "el/observa1.dat, your observatory list, could not be read ({}), so its record list el/observat.dat " \
               "could not be built"
    cases = [
        # what, obswrite, the user's list (its bytes, or what makes it of a list), the build's outcome (True or
        # words of its failure), files afterwards
        ("a FIFO in place of the list", BUILD, fifo, not_read.format("a FIFO, not a file"), {}),
        ("a link to nothing in place of the list", BUILD, dangling,
         not_read.format("a link to observa1.lost, which names no file"), {}),
        ("a list whose read fails", BUILD, failing_read, not_read.format("Input/output error"), {}),
        ("obswrite cannot write the record list", no_records, None,
         "el/observat.dat, the record list of your el/observa1.dat, could not be written (obswrite: cannot write "
         "file " + os.path.join(tmp, "obswrite", ".package."), {}),
        ("obswrite killed", killed, None, "could not be written (obswrite stopped by signal 25)", {}),
        ("a list obswrite refuses", BUILD, bad, True,
         {"el/observa1.dat": observatories(b"Station"), "el/observa1.dat.user": bad}),
        ("a list obswrite builds", BUILD, None, True, {}),
    ]
    out = os.path.join(tmp, "obswrite")
    for what, tools, user_list, outcome, expect in cases:
        with_user(linked)(out)
        lists = edit_list(out)
        reading = None
        if callable(user_list):
            reading = user_list(os.path.join(out, "el", "observa1.dat"))
            lists = {"el/observat.dat": lists["el/observat.dat"]}
        elif user_list is not None:
            write(os.path.join(out, "el", "observa1.dat"), user_list)
            lists = {}
        before = snapshot(out) if callable(user_list) else None
        with reading or contextlib.nullcontext():
            result, console = build(out, 2, tools=tools)
        check(before is None or snapshot(out) == before, f"{what}: the package directory changed")
        check(result is True if outcome is True else result is not True and outcome in result, f"{what}: {result}")
        check(whole(out) == (2 if outcome is True else 1) and not user_files_kept(out, lists.items()) and
              beside(out) == [], f"{what}: {whole(out)} {user_files_kept(out, lists.items())} {beside(out)}")
        for rel, data in expect.items():
            check(read(os.path.join(out, rel)) == data, f"{what}: {rel} is not {data[:20]}...")
        if outcome is True and user_list is not None:
            check("el/observa1.dat: yours does not build the record list (obswrite: Line 5 of the observatory list"
                  in console, f"{what}: not said: {console}")
        shutil.rmtree(out)

    # ---- As user nobody, with a folder of root's in the package ----------------------------------
    def as_nobody(act):
        """act() in a child process as user nobody: what it returns (JSON)."""
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(r)
                user = pwd.getpwnam("nobody")
                os.setgroups([])
                os.setgid(user.pw_gid)
                os.setuid(user.pw_uid)
                try:
                    answer = act()
                except BaseException as e:
                    answer = f"{type(e).__name__}: {e}"
                with os.fdopen(w, "w") as f:
                    json.dump(answer, f)
            finally:
                os._exit(0)
        os.close(w)
        with os.fdopen(r) as f:
            answer = f.read()
        os.waitpid(pid, 0)
        return json.loads(answer) if answer else "the child said nothing"

    if os.geteuid() == 0:
        os.chmod(tmp, 0o711)
        home = os.path.join(tmp, "nobody")
        os.makedirs(home)
        os.chown(home, pwd.getpwnam("nobody").pw_uid, pwd.getpwnam("nobody").pw_gid)
        out = os.path.join(home, "pkg")
        check(as_nobody(lambda: with_user(linked)(out)) is None, "nobody's package not built")
        write(os.path.join(out, "work", "rootdir", "x"), b"left by a run as root")  # the parent does as root
        mine = {"work/rootdir/x": b"left by a run as root"}.items()
        result, console = as_nobody(lambda: build(out, 2))
        old = beside(out)
        check(result is True and whole(out) == 2 and not user_files_kept(out, mine) and len(old) == 1 and
              f"/{old[0]}, which held the package before, left in place: work/rootdir/x could not be deleted "
              "(Permission denied)" in console and not os.path.lexists(os.path.join(out, ".package-build.json")),
              f"nobody, a folder of root's in the package in place: {result} {console} {old}")
        result, console = as_nobody(lambda: build(out, 3))
        check(result is True and whole(out) == 3 and not user_files_kept(out, mine) and beside(out) == old,
              f"nobody, the build after the leftover: {result} {console} {beside(out)}")

        # Stopped after the carry; root writes into the package it made; the next build undoes it.
        def stopped_after_carry():
            try:
                build(out, 4, lambda name: name == "carried" and throw(Stop(name)))
            except Stop:
                return "stopped"
        check(as_nobody(stopped_after_carry) == "stopped", "nobody: the build not stopped after the carry")
        scratch = json.loads(read(os.path.join(out, ".package-build.json")))["scratch"]
        write(os.path.join(out, scratch, "work", "rootdir2", "y"), b"left by a run as root")
        result, console = as_nobody(lambda: build(out, 5))
        check(result is True and whole(out) == 5 and not user_files_kept(out, mine) and
              f"/{scratch}, the package a stopped build made, left in place: work/rootdir2/y could not be deleted "
              "(Permission denied)" in console and beside(out) == sorted(old + [scratch]),
              f"nobody, a folder of root's in the package of a stopped build: {result} {console} {beside(out)}")
        result, console = as_nobody(lambda: build(out, 6))
        check(result is True and whole(out) == 6 and beside(out) == sorted(old + [scratch]),
              f"nobody, the build after that leftover: {result} {console} {beside(out)}")
    else:
        print("not the superuser: the builds as user nobody are left out")

    # A list its owner made unreadable: the build stops, saying so, and the
    # list stays in use (as user nobody where the superuser, who reads any
    # file, runs this).
    def unreadable_list(out):
        with_user(linked)(out)
        edit_list(out, b"the records")
        os.chmod(os.path.join(out, "el", "observa1.dat"), 0)
        return build(out, 2)
    if os.geteuid() == 0:
        out = os.path.join(home, "unreadable")
        answer = as_nobody(lambda: unreadable_list(out))
        result, console = answer if isinstance(answer, list) else (answer, "")
    else:
        out = os.path.join(tmp, "unreadable")
        result, console = unreadable_list(out)
    listed = os.path.join(out, "el", "observa1.dat")
    check(result is not True and not_read.format("Permission denied") in result and whole(out) == 1 and
          not user_files_kept(out) and beside(out) == [] and stat.S_IMODE(os.lstat(listed).st_mode) == 0,
          f"an unreadable list: {result} {whole(out)} {beside(out)}")
finally:
    shutil.rmtree(tmp, ignore_errors=True)

finish("the package directory keeps the user's files in every state and at every stop")
