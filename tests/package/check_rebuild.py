#!/usr/bin/python3
"""A package rebuilt over the user's files keeps them.

    check_rebuild.py SOURCE_DIR BUILD_DIR SMALL_PACKAGE

  - A copy of the small package (SMALL_PACKAGE, the tests' fixture) with the
    user's files in it, as the programs leave them: documents and a window's
    settings in work/ (one in a folder of its own), notes in el/, a file in
    TMP/, the observatory list edited and its record list built again from
    it (as Tasks|Observatories does), the element list's caches. Rebuilt by
    tools/make_package.sh --small: every file of the user's is there with its
    bytes, the edited lists stand in place (this build makes them as the last
    one did), the caches of the old catalogue are left behind, a folder of the
    user's at the name of a heading template (el/EPH.HD2/) goes beside it
    whole as el/EPH.HD2.user, and the console and work/carried.log name each.
  - The same rules on packages of a stand-in build (the real make_package.sh
    and carry_over.py beside a step that writes a few files, so that each
    build takes a moment), case by case: a list the build makes anew (the
    user's goes beside it as NAME.user), a user's file of a name the build
    now makes, a user's list that does not build its record list, a package
    built before the builder kept its record, a second rebuild, a folder set
    aside at the last build.
  - A build stopped by SIGTERM or SIGKILL just before or just after the
    rename that puts its package in place, or by SIGINT (Ctrl+C) before it
    (make_package.sh holds there with ZELVO_PACKAGE_HOLD): the old package
    stands whole with the user's files, or the new one with them (a build
    stopped by SIGTERM or SIGINT undoes or completes itself, and says so);
    the next build puts its own in place and leaves nothing beside it. A second build into the same directory waits
    for the first. A package of real directories (the builder's layout
    before the links), and what a killed build of that builder left after
    it had moved the old work/ aside (put back; the package it was building
    left in place), rebuilt with the user's files; the first rebuild of a
    package of real directories killed at each step from the carry to the
    rename leaves a whole package the program starts on. A rebuild of the
    link layout killed at each of its steps, the user writing into work/ and
    el/ after it and removing .current: the next build keeps every file of
    the user's (or stops, naming the package, and changes nothing).
Exits 1 on a fault.
"""
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from checks import check, finish, read, run

SRC, BUILD, SMALL = sys.argv[1:4]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


tmp = tempfile.mkdtemp(prefix="check-rebuild-")
try:
    # ---- The small package, rebuilt over the user's files -----------------------------
    pkg = os.path.join(tmp, "package")
    subprocess.run(["cp", "-a", SMALL, pkg], check=True)
    make = os.path.join(SRC, "tools", "make_package.sh")
    if not os.path.exists(os.path.join(pkg, "work", "package-files.json")):
        # Built by an older builder, which kept no record of its files.
        subprocess.run([make, BUILD, pkg, "--small"], check=True, capture_output=True)
    user = {
        "work/my_observations.oc": b"     C2026 01 15.12345 03 12 45.67 +15 23 45.6          18.5 V      568\r\n",
        "work/trace.cfg": bytes(range(256)),
        "work/nights/2026-01-15.txt": b"seeing 1.2\"\n",
        "el/my_notes.txt": b"notes\n",
        "TMP/run.tmp": b"\0" * 100,
    }
    for rel, data in user.items():
        write(os.path.join(pkg, rel), data)
    os.chmod(os.path.join(pkg, "work", "nights"), 0o750)
    # The observatory list edited as the list window does: a line of the
    # 79-byte records changed, and the record list built again from it.
    obs = bytearray(read(os.path.join(pkg, "el", "observa1.dat")))
    line = 79 * 568
    check(obs[line:line + 3] == b"568", "line 569 of the observatory list is not code 568")
    obs[line + 30:line + 50] = b"My own Mauna Kea    "
    write(os.path.join(pkg, "el", "observa1.dat"), bytes(obs))
    subprocess.run([os.path.join(BUILD, "tools", "obswrite"), os.path.join(pkg, "el") + "/"], check=True,
                   capture_output=True)
    records = read(os.path.join(pkg, "el", "observat.dat"))
    check(b"My own Mauna Kea" in records, "the record list was not built from the edited list")
    write(os.path.join(pkg, "el", "_elemdat"), b"cache of the old catalogue")
    # A folder of the user's at the name of the ephemeris heading template.
    os.unlink(os.path.join(pkg, "el", "EPH.HD2"))
    write(os.path.join(pkg, "el", "EPH.HD2", "my heading.txt"), b"my own heading\r\n")
    r = run([make, BUILD, pkg, "--small"])
    check(r.returncode == 0 and "package ready" in r.stdout, "rebuild: " + r.stdout[-300:] + r.stderr[-500:])
    for rel, data in user.items():
        path = os.path.join(pkg, rel)
        check(os.path.isfile(path) and read(path) == data, f"rebuild: {rel} lost or changed")
        check(f"package: {rel}: carried over" in r.stdout, f"rebuild: the console does not name {rel}")
    check(read(os.path.join(pkg, "el", "observa1.dat")) == bytes(obs), "rebuild: the edited observatory list lost")
    check(read(os.path.join(pkg, "el", "observat.dat")) == records, "rebuild: the record list not the user's list's")
    check(os.stat(os.path.join(pkg, "work", "nights")).st_mode & 0o777 == 0o750, "rebuild: a folder's mode lost")
    check(not os.path.exists(os.path.join(pkg, "el", "_elemdat")), "rebuild: the old catalogue's cache carried")
    log = read(os.path.join(pkg, "work", "carried.log")).decode()
    for rel in user:
        check(f"{rel}: carried over\n" in log, f"rebuild: work/carried.log does not name {rel}")
    for text in ("el/observa1.dat: changed since the last build, which made it as this one does: yours kept in place",
                 "el/observat.dat: changed since the last build, which made it as this one does: yours kept in place",
                 "el/observat.dat: built from your el/observa1.dat",
                 "el/_elemdat: a cache of the old catalogue, left behind"):
        check(text in log and text in r.stdout, f"rebuild: not said: {text}")
    check(read(os.path.join(pkg, "work", "setpath")) == (pkg + "/el/\r\n").encode(),
          "rebuild: the path file does not name the package's data directory")
    check(os.path.isfile(os.path.join(pkg, "el", "EPH.HD2")) and
          read(os.path.join(pkg, "el", "EPH.HD2.user", "my heading.txt")) == b"my own heading\r\n",
          "rebuild: the heading template not in place, or the user's folder at its name not kept beside it")
    aside = "el/EPH.HD2: this build makes a file of that name: the new one in place, your directory kept whole as " \
            "el/EPH.HD2.user"
    check(aside in log and aside in r.stdout, f"rebuild: not said: {aside}")

    # ---- The rules, case by case, on a stand-in build --------------------------------
    # The builder's two scripts beside a step that writes a few files: GEN and
    # LIST set what it writes. obswrite in upper case, written beside and
    # renamed as the real one does; a list with "bad" in it does not build.
    fake = os.path.join(tmp, "fake")
    os.makedirs(os.path.join(fake, "tools", "package"))
    for name in ("make_package.sh", "package_build.py", "carry_over.py"):
        shutil.copy2(os.path.join(SRC, "tools", name), os.path.join(fake, "tools", name))
    write(os.path.join(fake, "tools", "package", "10-files.sh"), b"""set -eu
[ -z "${FAKE_FAIL:-}" ] || { echo "10-files: failed" >&2; exit 1; }
printf 'settings %s\\n' "${GEN:-1}" > "$PKG_WORK/setpar"
printf '%s\\r\\n' "$PKG_DATA_FINAL" > "$PKG_WORK/setpath"
printf 'list %s\\n' "${LIST:-1}" > "${PKG_DATA}observa1.dat"
printf 'LIST %s\\n' "${LIST:-1}" > "${PKG_DATA}observat.dat"
printf 'data %s\\n' "${GEN:-1}" > "${PKG_DATA}elitel"
[ -z "${NEW_FILE:-}" ] || echo made > "$PKG_WORK/$NEW_FILE"
""")
    fake_build = os.path.join(tmp, "fake-build")
    write(os.path.join(fake_build, "tools", "obswrite"), b"""#!/bin/sh
if grep -q bad "$1observa1.dat"; then echo "obswrite: Line 1 of the observatory list: bad" >&2; exit 1; fi
tr a-z A-Z < "$1observa1.dat" > "$1observat.dat.new" && mv "$1observat.dat.new" "$1observat.dat"
""")
    os.chmod(os.path.join(fake_build, "tools", "obswrite"), 0o755)
    fake_make = os.path.join(fake, "tools", "make_package.sh")

    def build(out, **env):
        return run([fake_make, fake_build, out], env=dict(os.environ, **{k: str(v) for k, v in env.items()}))

    def edit_list(out, text):  # as the list window does: the text list, then the record list from it
        write(os.path.join(out, "el", "observa1.dat"), text)
        subprocess.run([os.path.join(fake_build, "tools", "obswrite"), os.path.join(out, "el") + "/"], check=True)

    def edit_kept_time(out, rel, data):  # same size, and the time the build left set back on it
        path = os.path.join(out, rel)
        st = os.stat(path)
        check(len(data) == st.st_size, f"{rel}: the edit changes the size")
        write(path, data)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))

    def older_package(out):  # a package of the builder before it kept a record of its files
        build(out)
        os.unlink(os.path.join(out, "work", "package-files.json"))

    def older_layout(out):  # real directories, as the builder made them before the links
        build(out)
        for part in ("work", "el", "TMP"):
            os.unlink(os.path.join(out, part))
            os.rename(os.path.join(out, ".current", part), os.path.join(out, part))
        shutil.rmtree(os.path.realpath(os.path.join(out, ".current")))
        os.unlink(os.path.join(out, ".current"))
        os.unlink(os.path.join(out, "work", "package-files.json"))

    cases = [
        # what, make the package in place, the rebuild's settings,
        # files expected afterwards (None: absent), texts of the log
        ("the build makes the list anew: the user's beside it",
         lambda out: (build(out), edit_list(out, b"list mine\n")), {"LIST": 2},
         {"el/observa1.dat": b"list 2\n", "el/observa1.dat.user": b"list mine\n",
          "el/observat.dat": b"LIST 2\n", "el/observat.dat.user": b"LIST MINE\n"},
         ["el/observa1.dat: changed since the last build, and this build makes it anew: the new one in place, "
          "yours kept as el/observa1.dat.user"]),
        ("a name taken: the user's beside the new one, a free name found",
         lambda out: (build(out), write(os.path.join(out, "work", "notes.txt"), b"mine"),
                      write(os.path.join(out, "work", "notes.txt.user"), b"older")), {"NEW_FILE": "notes.txt"},
         {"work/notes.txt": b"made\n", "work/notes.txt.user": b"older", "work/notes.txt.user2": b"mine"},
         ["work/notes.txt: this build makes a file of that name: the new one in place, "
          "yours kept as work/notes.txt.user2"]),
        ("a list that does not build: both lists the build's, the user's beside",
         lambda out: (build(out), write(os.path.join(out, "el", "observa1.dat"), b"list bad\n")), {},
         {"el/observa1.dat": b"list 1\n", "el/observa1.dat.user": b"list bad\n", "el/observat.dat": b"LIST 1\n"},
         ["el/observa1.dat: yours does not build the record list (obswrite: Line 1 of the observatory list: bad): "
          "the new one in place, yours kept as el/observa1.dat.user"]),
        ("a package without the record: the builder's names are its, but the lists",
         lambda out: (older_package(out), write(os.path.join(out, "el", "observa1.dat"), b"list mine\n"),
                      write(os.path.join(out, "work", "setpar"), b"settings older"),
                      write(os.path.join(out, "work", "trace.cfg"), b"trace")), {"GEN": 2},
         {"work/setpar": b"settings 2\n", "work/setpar.user": None, "work/trace.cfg": b"trace",
          "el/observa1.dat": b"list 1\n", "el/observa1.dat.user": b"list mine\n", "el/observat.dat.user": None},
         ["el/observa1.dat: not as this build makes it (the package in place has no record of its build): "
          "the new one in place, yours kept as el/observa1.dat.user", "work/trace.cfg: carried over"]),
        ("a second rebuild: the list again in place, the user's files once",
         lambda out: (build(out), edit_list(out, b"list mine\n"), build(out, LIST=2),
                      write(os.path.join(out, "el", "observa1.dat"), b"list mine again\n")), {"LIST": 2},
         {"el/observa1.dat": b"list mine again\n", "el/observat.dat": b"LIST MINE AGAIN\n",
          "el/observa1.dat.user": b"list mine\n", "el/observat.dat.user": b"LIST MINE\n",
          "el/observa1.dat.user2": None},
         ["el/observa1.dat: changed since the last build, which made it as this one does: yours kept in place",
          "el/observa1.dat.user: carried over"]),
        # The states a user can leave, from outside: each file kept and said.
        (".current removed: linked again to the one package beside",
         lambda out: (build(out), write(os.path.join(out, "work", "my_observations.oc"), b"mine"),
                      write(os.path.join(out, "el", "my_notes.txt"), b"notes"),
                      os.unlink(os.path.join(out, ".current"))), {"GEN": 2},
         {"work/setpar": b"settings 2\n", "work/my_observations.oc": b"mine", "el/my_notes.txt": b"notes"},
         ["work/my_observations.oc: carried over", "el/my_notes.txt: carried over"]),
        ("a real work/ in place of its link: both carried",
         lambda out: (build(out), write(os.path.join(out, "work", "only_in_package.txt"), b"old"),
                      os.unlink(os.path.join(out, "work")), write(os.path.join(out, "work", "new.txt"), b"new")),
         {"GEN": 2}, {"work/setpar": b"settings 2\n", "work/only_in_package.txt": b"old", "work/new.txt": b"new"},
         ["work/only_in_package.txt: carried over", "work/new.txt: carried over"]),
        ("an older builder's stale .replaced beside the live work/, and the user's .replaced.notes",
         lambda out: (older_layout(out), write(os.path.join(out, ".replaced.999999", "work", "setpar"), b"stale"),
                      write(os.path.join(out, ".replaced.notes", "work", "mine"), b"mine"),
                      write(os.path.join(out, "work", "new_since.txt"), b"new")), {"GEN": 2},
         {"work/setpar": b"settings 2\n", "work/new_since.txt": b"new", ".replaced.999999/work/setpar": b"stale",
          ".replaced.notes/work/mine": b"mine"}, ["work/new_since.txt: carried over"]),
        ("a folder set aside at the last build: carried as the user's own",
         lambda out: (build(out), os.unlink(os.path.join(out, "el", "elitel")),
                      write(os.path.join(out, "el", "elitel", "mine.txt"), b"mine"), build(out)), {"GEN": 2},
         {"el/elitel": b"data 2\n", "el/elitel.user/mine.txt": b"mine"}, ["el/elitel.user/mine.txt: carried over"]),
        # A change that keeps the size and the time (an edit within the file
        # system's tick, the time set back by hand) is the user's all the same.
        ("the builder's files changed with their size and time kept: the user's",
         lambda out: (build(out), edit_kept_time(out, "work/setpar", b"settings 9\n"),
                      edit_kept_time(out, "el/observa1.dat", b"list 9\n")), {"GEN": 2},
         {"work/setpar": b"settings 2\n", "work/setpar.user": b"settings 9\n", "el/observa1.dat": b"list 9\n",
          "el/observat.dat": b"LIST 9\n"},
         ["work/setpar: changed since the last build, and this build makes it anew: the new one in place, "
          "yours kept as work/setpar.user",
          "el/observa1.dat: changed since the last build, which made it as this one does: yours kept in place"]),
        ("a build that fails leaves the package in place as it was",
         lambda out: (build(out), write(os.path.join(out, "work", "omc.cfg"), b"omc")), {"FAKE_FAIL": 1, "GEN": 2},
         {"work/setpar": b"settings 1\n", "work/omc.cfg": b"omc"}, []),
    ]
    for k, (what, make_old, env, expect, said) in enumerate(cases):
        out = os.path.join(tmp, f"case{k}")
        make_old(out)
        r = build(out, **env)
        check((r.returncode == 0) == ("FAKE_FAIL" not in env), f"{what}: rc {r.returncode}: {r.stderr[-300:]}")
        for rel, data in expect.items():
            path = os.path.join(out, rel)
            if data is None:
                check(not os.path.lexists(path), f"{what}: {rel} should not be there")
            else:
                check(os.path.isfile(path) and read(path) == data,
                      f"{what}: {rel} holds {read(path) if os.path.isfile(path) else 'nothing'}, not {data}")
        log = read(os.path.join(out, "work", "carried.log")).decode() if said else ""
        for text in said:
            check(text in log and text in r.stdout, f"{what}: not said: {text}\n{log}")

    # ---- Stopped at the rename, and the next build ---------------------------------
    def tree(out):
        """Every file of the package in place, by path, with its bytes."""
        files = {}
        for part in ("work", "el", "TMP"):
            for top, _, names in os.walk(os.path.join(out, part)):
                for name in names:
                    path = os.path.join(top, name)
                    files[os.path.relpath(path, out)] = read(path)
        return files

    def leftovers(out):
        """What lies beside the package in place and its link."""
        current = os.readlink(os.path.join(out, ".current"))
        return sorted(n for n in os.listdir(out) if n.startswith(".") and n not in (".current", current))

    def start(out, **env):
        """A build that runs until it says it holds."""
        p = subprocess.Popen([fake_make, fake_build, out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             env=dict(os.environ, **{k: str(v) for k, v in env.items()}))
        said = []
        for line in p.stdout:
            said.append(line)
            if line.startswith("package: holding ") or line.startswith("make_package: waiting"):
                break
        return p, "".join(said)

    stops = [
        # what, signal, where; the package in place after it (GEN), packages left beside it
        ("SIGTERM before the rename", signal.SIGTERM, "before-swap", 1, 0),
        ("SIGKILL before the rename", signal.SIGKILL, "before-swap", 1, 1),
        ("SIGTERM after the rename", signal.SIGTERM, "after-swap", 2, 0),
        ("SIGKILL after the rename", signal.SIGKILL, "after-swap", 2, 1),
        ("SIGINT before the rename", signal.SIGINT, "before-swap", 1, 0),
    ]
    for k, (what, sig, where, gen, left) in enumerate(stops):
        out = os.path.join(tmp, f"stop{k}")
        build(out)
        write(os.path.join(out, "work", "my_observations.oc"), b"mine")
        before = tree(out)
        p, said = start(out, GEN=2, ZELVO_PACKAGE_HOLD=where)
        check(f"package: holding {where}" in said, f"{what}: the build did not reach the rename: {said}")
        p.send_signal(sig)
        p.wait(timeout=60)
        said = p.stdout.read()
        p.stdout.close()
        if sig != signal.SIGKILL:
            check(p.returncode == 128 + sig and "Traceback" not in said and
                  f"make_package: stopped by {signal.Signals(sig).name}: the "
                  f"{'package in place is as it was' if gen == 1 else 'new package is in place'}" in said,
                  f"{what}: rc {p.returncode}: {said}")
        after = tree(out)
        whole = after == before if gen == 1 else (
            after["work/setpar"] == b"settings 2\n" and after["el/elitel"] == b"data 2\n" and
            after["work/my_observations.oc"] == b"mine" and "work/package-files.json" in after)
        check(whole, f"{what}: the package in place is not the {'old' if gen == 1 else 'new'} one whole: {after}")
        check(len([n for n in leftovers(out) if n.startswith(".package.")]) == left,
              f"{what}: {leftovers(out)} beside the package")
        r = build(out, GEN=3)
        check(r.returncode == 0 and read(os.path.join(out, "work", "setpar")) == b"settings 3\n" and
              read(os.path.join(out, "work", "my_observations.oc")) == b"mine" and leftovers(out) == [],
              f"{what}: the next build: {r.stdout[-300:]} {r.stderr[-300:]} {leftovers(out)}")
        check(all(os.readlink(os.path.join(out, part)) == ".current/" + part for part in ("work", "el", "TMP")),
              f"{what}: the parts are not links into the package in place")

    # The steps of a rebuild (by the names it holds at), and a rebuild killed
    # at one of them.
    sys.path.insert(0, os.path.join(SRC, "tools"))
    import package_build

    def step_names(layout):
        probe, steps = os.path.join(tmp, "probe-" + layout.__name__), []
        layout(probe)
        with open(os.devnull, "w") as quiet, contextlib.redirect_stdout(quiet):
            package_build.Build(probe, lambda scratch: None, fake_build, steps.append).run()
        return steps

    def killed_at(out, step, mine, what):
        """The user's files mine written into the package at out, and a rebuild
        of it killed where it holds at step."""
        for rel, data in mine.items():
            write(os.path.join(out, rel), data)
        p, said = start(out, GEN=2, ZELVO_PACKAGE_HOLD=step)
        check(f"package: holding {step}" in said, f"{what}, {step}: the build did not get there: {said}")
        p.kill()
        p.wait(timeout=60)
        p.stdout.close()

    # Killed at every step of a rebuild, the user going on in the package in
    # place (work/ and el/), then .current removed: the next build keeps every
    # file of the user's and ends well, or stops naming the package and
    # changes nothing.
    before_stop = {"work/my_observations.oc": b"mine", "el/my_notes.txt": b"notes"}
    after_stop = {"work/after.oc": b"after the stop", "el/after.txt": b"after the stop"}
    for k, step in enumerate(step_names(build)):
        out = os.path.join(tmp, f"linked-stop{k}")
        build(out)
        killed_at(out, step, before_stop, "link layout")
        for rel, data in after_stop.items():
            write(os.path.join(out, rel), data)
        os.unlink(os.path.join(out, ".current"))
        r = build(out, GEN=3)
        mine = {**before_stop, **after_stop}
        kept = [rel for rel, data in mine.items()
                if not os.path.isfile(os.path.join(out, rel)) or read(os.path.join(out, rel)) != data]
        journal = os.path.join(out, ".package-build.json")
        check(not kept and (r.returncode == 0 and "package ready" in r.stdout and
                            read(os.path.join(out, "work", "setpar")) == b"settings 3\n" and leftovers(out) == [] or
                            r.returncode != 0 and os.path.exists(journal) and
                            json.loads(read(journal))["scratch"] in r.stderr),
              f"link layout killed at {step}, .current removed: the next build: rc {r.returncode} lost {kept} "
              f"{r.stdout[-300:]} {r.stderr[-300:]}")

    # A second build into the same directory waits for the first.
    out = os.path.join(tmp, "two")
    build(out)
    first, _ = start(out, GEN=2, ZELVO_PACKAGE_HOLD="before-swap")
    second, said = start(out, GEN=3)
    check("make_package: waiting for the build running into " in said, "a second build did not wait: " + said)
    first.terminate()
    first.wait(timeout=60)
    rest = second.communicate(timeout=60)[0]
    first.stdout.close()
    check(second.returncode == 0 and "package ready" in rest and
          read(os.path.join(out, "work", "setpar")) == b"settings 3\n" and leftovers(out) == [],
          f"two builds: {rest} {leftovers(out)}")

    # A package of real directories, as builders before the links made them,
    # and what such a builder left when it was killed after moving the old
    # work/ aside and before moving the new one in: both rebuilt into links,
    # the old package put back and its user's files kept.
    older = os.path.join(tmp, "older")
    for part, name, data in (("work", "setpar", b"settings 1\n"), ("work", "trace.cfg", b"trace"),
                             ("el", "elitel", b"data 1\n"), ("el", "my_notes.txt", b"notes"), ("TMP", "x.tmp", b"x")):
        write(os.path.join(older, part, name), data)
    killed = os.path.join(tmp, "killed")
    shutil.copytree(older, killed)
    gone = subprocess.Popen(["true"])
    gone.wait()
    os.makedirs(os.path.join(killed, f".replaced.{gone.pid}"))
    os.rename(os.path.join(killed, "work"), os.path.join(killed, f".replaced.{gone.pid}", "work"))
    for part in ("work", "el", "TMP"):
        write(os.path.join(killed, f".building.{gone.pid}", part, "new"), b"the killed build's")
    for out in (older, killed):
        r = build(out, GEN=2)
        check(r.returncode == 0 and read(os.path.join(out, "work", "setpar")) == b"settings 2\n" and
              read(os.path.join(out, "work", "trace.cfg")) == b"trace" and
              read(os.path.join(out, "el", "my_notes.txt")) == b"notes" and read(os.path.join(out, "TMP", "x.tmp")) == b"x"
              and all(os.path.islink(os.path.join(out, part)) for part in ("work", "el", "TMP")) and
              leftovers(out) == ([] if out == older else [f".building.{gone.pid}"]),
              f"{out}: {r.stdout[-500:]} {r.stderr[-300:]} {leftovers(out)}")
    check(f"package: {killed}/work, which a stopped build had moved aside, put back" in r.stdout and
          f"package: {killed}/.building.{gone.pid} left in place" in r.stdout,
          "the killed older build's package not put back, or its new one not left in place: " + r.stdout)

    # The first rebuild of a package of real directories killed at each step
    # from the carry to the rename: the program finds a whole package (its
    # path file names el/, which holds the data of its settings) with the
    # user's files, and the next build puts its own in place.
    steps = step_names(older_layout)
    steps = steps[steps.index("carried"):steps.index("after-swap") + 1]
    mine = {"work/trace.cfg": b"trace", "el/my_notes.txt": b"notes", "TMP/x.tmp": b"x"}
    for k, step in enumerate(steps):
        out = os.path.join(tmp, f"older-stop{k}")
        older_layout(out)
        killed_at(out, step, mine, "older layout")
        try:
            setpath = read(os.path.join(out, "work", "setpath")).decode().strip()
            gen = read(os.path.join(out, "work", "setpar")).split()[-1]
            whole = setpath == out + "/el/" and read(os.path.join(setpath, "elitel")) == b"data " + gen + b"\n"
        except OSError as e:
            whole = e
        check(whole is True and all(read(os.path.join(out, rel)) == data for rel, data in mine.items()),
              f"older layout killed at {step}: no whole package with the user's files: {whole}")
        r = build(out, GEN=3)
        check(r.returncode == 0 and read(os.path.join(out, "work", "setpar")) == b"settings 3\n" and
              all(read(os.path.join(out, rel)) == data for rel, data in mine.items()) and leftovers(out) == [],
              f"older layout killed at {step}: the next build: {r.stdout[-300:]} {r.stderr[-300:]} {leftovers(out)}")
finally:
    shutil.rmtree(tmp, ignore_errors=True)

finish("the rebuilt packages keep the user's files")
