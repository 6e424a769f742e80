#!/usr/bin/python3
"""Builds a data package and puts it in place (run by make_package.sh).

    package_build.py OUT BUILD STEPS_DIR

OUT/work, OUT/el and OUT/TMP are links to .current/work, .current/el and
.current/TMP, and OUT/.current a link to the package in place, a directory
OUT/.package.XXXXXX. A build runs the steps STEPS_DIR/NN-name.sh into a
directory .package.XXXXXX of its own, carries the user's files of the package
in place into it (carry_over.py) and puts it in place with one rename(2) of a
new .current link over the old one, so that OUT/work and OUT/el are at every
moment one whole package, the old one or the new one.

The build deletes only what its own journal (OUT/.package-build.json, there
while a build runs) names: the package it made, when it did not put it in
place, and after the rename the directories it carried from, once every file
in them is one it looked at, unchanged since. Anything else under OUT is left
in place (and named, when an older builder could have made it), or the build
stops before it changes anything, with a message naming what it does not
know how to treat. A build stopped at any point (killed, a step failing)
leaves the journal, and the next build, or this one on SIGTERM, SIGINT or a
failure, completes or undoes it: stopped before the rename, the package it
made is deleted; after it, the links and the deletions that follow it are
done. The journal marks the swap while the new .current link stands beside
the old one, just before the rename: from then on the new package may be the
one in use, and it is never deleted. Where .current is then missing, it is
linked to the new package again (when that is whole) and the build
completed; where .current names the package before it, that one stays in
place and the new one is left beside it, named; else (.current naming a
third package, or missing with the new package not whole) the build stops
and names it, changing nothing. A journal is read only when every name in
it is one of the names the builder gives (.package.XXXXXX, its
.link.XXXXXX.NAME): one that names anything else does not read, and the
build stops without deleting anything.
Every failure to write (the journal, the carry, a link) stops the build, which
is then undone; what cannot be deleted (a folder another user owns) is left
in place and named, and does not stop this build or a later one.

A package of real directories work/, el/ and TMP/ (the older layout) gets
the links at its first rebuild: before the new package goes in place, each
directory is swapped with its link by one rename(2) with RENAME_EXCHANGE, so
that the old package stays whole and in place throughout. What a killed
build of an older builder left (the old package's directories moved into
.replaced.PID) is put back where the directory is missing.

ZELVO_PACKAGE_HOLD=NAME (for tests) stops the build at the step boundary of
that name (before-swap, after-swap, ...), saying so, until it is killed.
"""
import contextlib
import ctypes
import errno
import fcntl
import glob
import json
import os
import random
import re
import shutil
import signal
import stat
import string
import subprocess
import sys
import time

import carry_over
from carry_over import PARTS, shown

JOURNAL = ".package-build.json"
SHOWN = 20  # lines of the carry's log on the console
# Names an older builder made beside the package; left in place and named.
OLDER_NAMES = re.compile(r"\.package\.[A-Za-z0-9]{6}|\.(building|replaced)\.[0-9]+|\.(current|work|el|TMP)\.new")
PACKAGE = re.compile(r"\.package\.[A-Za-z0-9]{6}")  # the name free() gives a package


class Refused(Exception):
    """A state of OUT the build does not change: stop, naming it."""


class Terminated(BaseException):
    """SIGTERM or SIGINT."""

    def __init__(self, signum):
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


_libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
AT_FDCWD = -100
exchange_supported = hasattr(_libc, "renameat2")


def exchange(a, b):
    """Swaps two names in one step; False where the file system cannot."""
    if not exchange_supported:
        return False
    if _libc.renameat2(AT_FDCWD, os.fsencode(a), AT_FDCWD, os.fsencode(b), RENAME_EXCHANGE) == 0:
        return True
    e = ctypes.get_errno()
    if e in (errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP):
        return False
    raise OSError(e, os.strerror(e), a)


def remove_tree(path):
    """Deletes a directory tree, read-only folders in it too, as far as it
    can: returns what it could not delete, [(path, OSError)]."""
    failed = []
    for top, dirs, _ in os.walk(path):
        for d in dirs:
            p = os.path.join(top, d)
            with contextlib.suppress(OSError):  # what stays is found below
                st = os.lstat(p)
                if stat.S_ISDIR(st.st_mode) and not st.st_mode & stat.S_IWUSR:
                    os.chmod(p, st.st_mode | stat.S_IWUSR)
    shutil.rmtree(path, onerror=lambda func, p, exc: failed.append((p, exc[1])))
    # A folder that could not be emptied is not the cause.
    return [f for f in failed if f[1].errno != errno.ENOTEMPTY] or failed


def left_over(failed, base):
    """The line part naming what remove_tree could not delete under base."""
    names = sorted({shown(os.path.relpath(p, base)) for p, _ in failed} - {"."}) or ["it"]
    return (f"{', '.join(names[:3])}{' ...' if len(names) > 3 else ''} could not be deleted "
            f"({failed[0][1].strerror}); remove it with the rights of its owner")


def syncfs(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        if _libc.syncfs(fd) != 0:
            e = ctypes.get_errno()
            raise OSError(e, os.strerror(e), path)
    finally:
        os.close(fd)


def journal_fault(j):
    """Why j is not a journal this builder writes, or None: every name in it
    must be one it gives, a single name in the package directory."""
    if not isinstance(j, dict):
        return "it is not a record of names"
    scratch = j.get("scratch")
    if not isinstance(scratch, str) or not PACKAGE.fullmatch(scratch):
        return f"its package {scratch!r} is not a name the builder gives"
    links = j.get("links")
    ours = re.compile(re.escape(".link." + scratch[len(".package."):]) + r"\.(current|work|el|TMP)")
    if not isinstance(links, list) or not all(isinstance(n, str) and ours.fullmatch(n) for n in links):
        return f"its links {links!r} are not the names the builder gives them"
    for key in ("converted", "retired"):
        name = j.get(key)
        if name is not None and (not isinstance(name, str) or not PACKAGE.fullmatch(name) or name == scratch):
            return f"its {key} package {name!r} is not a name the builder gives"
    if not isinstance(j.get("swap", False), bool):
        return f"its mark of the swap {j['swap']!r} is not yes or no"
    if not isinstance(j.get("old"), (str, type(None))):
        return f"its old package {j['old']!r} is not a name"
    seen = j.get("seen", {})
    if not isinstance(seen, dict) or not all(
            isinstance(v, list) and len(v) == 2 and all(type(x) is int for x in v) for v in seen.values()):
        return "its list of the files carried is not one"
    return None


class Build:
    """One build into OUT. make(scratch) runs the build steps into the new
    package; stop(name) is called at every step boundary (tests stop there)."""

    def __init__(self, out, make, tools, stop=None):
        self.out = out
        self.make = make
        self.tools = tools
        self.stop = stop or (lambda name: None)
        self.log = []
        self.j = None
        self.sync = True  # tests leave the disk to the kernel

    def path(self, *names):
        return os.path.join(self.out, *names)

    def say(self, line):
        self.log.append(line)
        print("package:", line, flush=True)

    def current(self):
        """The text of the .current link, or None."""
        return os.readlink(self.path(".current")) if os.path.islink(self.path(".current")) else None

    def free(self, prefix):
        while True:
            name = prefix + "".join(random.choices(string.ascii_letters + string.digits, k=6))
            if not os.path.lexists(self.path(name)):
                return name

    def save(self):
        """Writes the journal; a write that fails leaves the one before it,
        no temporary, and stops the build."""
        tmp = self.path(JOURNAL + ".new")
        try:
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(self.j, f)
                f.flush()
                if self.sync:
                    os.fsync(f.fileno())
            os.rename(tmp, self.path(JOURNAL))
        except BaseException as e:
            with contextlib.suppress(OSError):
                os.unlink(tmp)
            if isinstance(e, OSError) and not e.filename:
                raise OSError(e.errno, e.strerror, tmp) from None
            raise

    def link(self, target, name, why, made=None):
        """name becomes a link to target by one rename (a new link beside it
        first, and then made() when given)."""
        tmp = self.beside(name)
        if tmp not in self.j["links"]:
            self.j["links"].append(tmp)
            self.save()
        if os.path.lexists(self.path(tmp)):
            os.unlink(self.path(tmp))
        os.symlink(target, self.path(tmp))
        self.stop(f"{why}: {name} made beside")
        if made:
            made()
        os.rename(self.path(tmp), self.path(name))
        self.stop(f"{why}: {name} in place")

    def beside(self, name):
        """The name of the new link the build makes beside name."""
        return ".link." + self.j["scratch"][len(".package."):] + "." + name.lstrip(".")

    def swapped(self):
        """Whether the rename that puts the package built in place may have
        been made: the journal marks the swap once the new .current stands
        beside, and the rename takes that link away. (The journal of the builder
        before the mark names the new .current among its links from the swap on,
        and from the conversion on, which leaves the converted package in place.)"""
        if os.path.lexists(self.path(self.beside(".current"))):
            return False
        if "swap" in self.j:
            return self.j["swap"]
        converted = self.j.get("converted")
        return self.beside(".current") in self.j["links"] and not (converted and self.current() == converted)

    # ---- The states, in the order a build passes them ----------------------------

    def run(self):
        self.recover()
        sources = self.survey()
        self.begin()
        self.make(self.path(self.j["scratch"]))
        self.stop("built")
        self.carry(sources)
        self.convert()
        self.swap()
        self.relink()
        self.tidy()

    def recover(self):
        """Completes or undoes what a stopped build left, by its journal."""
        try:
            with open(self.path(JOURNAL), encoding="utf-8") as f:
                j = json.load(f)
        except FileNotFoundError:
            return
        except ValueError as e:
            j, fault = None, str(e)
        else:
            fault = journal_fault(j)
        if fault:
            raise Refused(f"{self.path(JOURNAL)}, the journal of a stopped build, does not read ({fault}); "
                          "the build does not guess what it did") from None
        self.j = j
        scratch, converted = self.j["scratch"], self.j.get("converted")
        swapped = self.swapped()
        if swapped:
            self.placeable()  # or stop before anything changes
        elif self.j.get("swap", True):  # the rename not made (an older builder's journal: not known before)
            self.j["swap"] = False
            self.save()
            self.stop("recover: the swap's mark taken back")
        for name in self.j["links"]:
            if os.path.islink(self.path(name)):
                os.unlink(self.path(name))
                self.stop("recover: a link removed")
        if swapped and self.current() is None:
            os.symlink(scratch, self.path(".current"))  # where no name is, one step
            self.stop("recover: .current linked")
            self.say(f"{self.out}/.current, the link to the package in place, was missing: linked to {scratch}, "
                     "which a stopped build had put in place")
        elif swapped and self.current() != scratch:
            # The package before it is in place: the user's, which the next
            # carry reads. The new one may have been in place too: kept.
            if os.path.lexists(self.path(scratch)):
                self.say(f"{shown(self.path(scratch))}, the package a stopped build was putting in place, left in "
                         f"place: {self.out}/.current names the package before it, which stays in place; remove it "
                         "when nothing in it is yours")
            os.unlink(self.path(JOURNAL))
            self.stop("recover: journal removed")
            self.j = None
            return
        if self.current() == scratch:
            self.relink()
            self.tidy()
            return
        if converted and not os.path.lexists(self.path(".current")) and self.holds_parts(converted):
            # .current to the converted package missing, and a directory of the
            # package before already moved into it: it is the package in place.
            os.symlink(converted, self.path(".current"))
            self.stop("recover: .current linked")
            self.say(f"{self.out}/.current, the link to the package in place, was missing: linked to {converted}, "
                     "which holds the package before it")
        if converted and self.current() == converted:
            self.convert()  # the old package, put into the links, stays in place
        elif converted and os.path.isdir(self.path(converted)) and not os.path.islink(self.path(converted)):
            for part in PARTS:
                link = self.path(converted, part)
                if os.path.islink(link) and os.readlink(link) == ".current/" + part:
                    os.unlink(link)
            try:
                os.rmdir(self.path(converted))
            except OSError as e:
                self.say(f"{shown(self.path(converted))}, which a stopped build made, left in place ({e.strerror})")
            self.stop("recover: the links' directory removed")
        base = self.path(scratch)
        if os.path.isdir(base) and not os.path.islink(base):
            strange = sorted(set(os.listdir(base)) - {*PARTS, ".aside"})
            if strange:  # not what a build makes: not the package the journal's build made
                self.say(f"{shown(base)}, which the journal of a stopped build names, left in place: it holds "
                         f"{', '.join(shown(n) for n in strange[:3])}, which no build makes")
            else:
                failed = remove_tree(base)
                if failed:
                    self.say(f"{shown(base)}, the package a stopped build made, left in place: "
                             + left_over(failed, base))
                self.stop("recover: the package built removed")
        os.unlink(self.path(JOURNAL))
        self.stop("recover: journal removed")
        self.j = None

    def holds_parts(self, name, every=False):
        """Whether the directory name (in OUT) holds a real work/, el/ or TMP/
        (every: all three)."""
        base = self.path(name)
        return os.path.isdir(base) and not os.path.islink(base) and (all if every else any)(
            os.path.isdir(os.path.join(base, p)) and not os.path.islink(os.path.join(base, p)) for p in PARTS)

    def placeable(self):
        """After the swap began, the package in place is the stopped build's,
        or, where .current still names it, the one before it. Refuses, naming
        the stopped build's package, what is neither: .current missing and that
        package not whole, or .current naming some third package."""
        scratch = self.j["scratch"]
        base, cur = self.path(scratch), self.current()
        fault = None
        if cur is not None:
            if cur not in (scratch, self.j.get("old"), self.j.get("converted")):
                fault = f"{self.out}/.current names {shown(cur)}, neither that package nor the one before it"
        elif os.path.lexists(self.path(".current")):
            fault = f"{self.out}/.current is not the builder's link to the package in place"
        elif not os.path.isdir(base) or os.path.islink(base):
            fault = f"{self.out}/.current is missing, and that package is not there"
        elif not self.holds_parts(scratch, every=True):
            fault = f"{self.out}/.current is missing, and that package is not whole"
        if fault:
            raise Refused(f"a stopped build may have put {shown(base)} in place, with your files in it, and the "
                          f"build does not know which package is yours: {fault}. Link the package you use "
                          f"(ln -sfn .package.XXXXXX {self.out}/.current), remove {self.path(JOURNAL)}, then build "
                          "again")

    def survey(self):
        """What OUT holds: the directories to carry from, per part. Refuses
        what it does not know; relinks .current and puts back an older
        builder's directories where that is certain."""
        cur = self.current()
        if cur is None and os.path.lexists(self.path(".current")):
            raise Refused(f"{self.out}/.current is not the builder's link to the package in place: "
                          "move it away, then build again")
        for part in PARTS:
            p = self.path(part)
            if os.path.islink(p) and os.readlink(p) != ".current/" + part:
                raise Refused(f"{p} is a link to {os.readlink(p)}, not to the package (.current/{part}); the build "
                              "does not change it: move what you keep there into the package, remove the link, "
                              "then build again")
            if os.path.lexists(p) and not os.path.islink(p) and not os.path.isdir(p):
                raise Refused(f"{p} is not a directory: move it away, then build again")
        names = sorted(os.listdir(self.out))
        if cur is None and any(os.path.islink(self.path(part)) for part in PARTS):
            # .current removed: the package it named, when only one can be it.
            packages = [n for n in names if n.startswith(".package.") and not os.path.islink(self.path(n))
                        and os.path.isdir(self.path(n, "work"))]
            if len(packages) != 1:
                raise Refused(f"{self.out}/.current, the link to the package in place, is missing, and "
                              f"{'no' if not packages else 'more than one'} package beside it could be the one"
                              f"{': ' + ', '.join(packages) if packages else ''}; link the one in place "
                              f"(ln -s .package.XXXXXX {self.out}/.current), then build again")
            cur = packages[0]
            os.symlink(cur, self.path(".current"))
            self.say(f"{self.out}/.current, the link to the package in place, was missing: linked again to {cur}")
        for name in names:
            m = re.fullmatch(r"\.replaced\.([0-9]+)", name)
            if cur is None and m and os.path.isdir(self.path(name)) and not alive(int(m.group(1))):
                # An older builder moved the old package's directories here.
                for part in PARTS:
                    if os.path.isdir(self.path(name, part)) and not os.path.lexists(self.path(part)):
                        os.rename(self.path(name, part), self.path(part))
                        self.say(f"{self.path(part)}, which a stopped build had moved aside, put back")
                if not os.listdir(self.path(name)):
                    os.rmdir(self.path(name))
                    continue
            if OLDER_NAMES.fullmatch(name) and name != cur:
                self.say(f"{shown(self.path(name))} left in place: not made by this build "
                         "(remove it when nothing in it is yours)")
        package = cur if cur is not None and os.path.isdir(self.path(cur)) else None
        sources = {}
        for part in PARTS:
            p = self.path(part)
            sources[part] = [p] if os.path.isdir(p) and not os.path.islink(p) else []
            if sources[part] and cur is not None:
                self.say(f"{p} is a directory in place of the link to the package: its files are carried, "
                         "and the link put back")
            if package and os.path.isdir(self.path(package, part)):
                sources[part].append(self.path(package, part))
        return sources

    def begin(self):
        self.j = {"scratch": self.free(".package."), "links": [], "swap": False}
        self.save()
        self.stop("begin: journal")
        scratch = self.path(self.j["scratch"])
        os.mkdir(scratch)
        for d in ("work/setpar.d", "el", "TMP"):
            os.makedirs(os.path.join(scratch, d))
        self.stop("begin: made")

    def carry(self, sources):
        scratch = self.path(self.j["scratch"])
        said = len(self.log)
        self.j["seen"] = carry_over.carry_over(self.out, sources, scratch, self.tools, self.log)
        for line in self.log[said:said + SHOWN]:
            print("package:", line)
        if len(self.log) > said + SHOWN:
            print(f"package: ... {len(self.log) - said - SHOWN} more in {carry_over.LOG}")
        self.j["old"] = self.current()
        if self.sync:
            syncfs(scratch)  # on the disk before it is in place
        self.save()
        self.stop("carried")

    def convert(self):
        """Real directories work/, el/, TMP/ with no .current (the older
        layout): .current to a directory whose links each directory is
        exchanged with, so that the old package stays whole in place."""
        if self.j.get("converted") is None:
            if self.current() is not None or not any(os.path.isdir(self.path(p)) for p in PARTS):
                return
            self.j["converted"] = self.j["old"] = self.free(".package.")
            self.save()
            self.stop("convert: journal")
        base = self.j["converted"]
        if not os.path.isdir(self.path(base)):
            os.mkdir(self.path(base))
            for part in PARTS:
                if os.path.isdir(self.path(part)) and not os.path.islink(self.path(part)):
                    os.symlink(".current/" + part, self.path(base, part))
            self.stop("convert: links made")
        if self.current() != base:
            self.link(base, ".current", "convert")
        for part in PARTS:
            self.into_link(part, base)

    def into_link(self, part, base):
        """The real directory OUT/part goes to base/part, its link .current/part
        (made there beforehand) in its place."""
        p, held = self.path(part), self.path(base, part)
        if os.path.isdir(p) and not os.path.islink(p) and os.path.islink(held):
            if exchange(p, held):
                self.stop(f"{part}: exchanged with its link")
                return
            os.unlink(held)
            os.rename(p, held)
            self.stop(f"{part}: moved aside")
        if not os.path.lexists(p) and os.path.isdir(held) and not os.path.islink(held):
            self.link(".current/" + part, part, "link")

    def swap(self):
        """The new .current beside, the swap marked, then the rename: from the
        mark on, the new link gone means the package built is in place, or was."""
        self.stop("before-swap")

        def mark():
            self.j["swap"] = True
            self.save()
            self.stop("swap: journal")
        self.link(self.j["scratch"], ".current", "swap", mark)
        self.stop("after-swap")

    def relink(self):
        """Each part the link into the package in place: a directory that
        stands in place of one goes aside (its files were carried)."""
        for part in PARTS:
            p = self.path(part)
            if os.path.isdir(p) and not os.path.islink(p):
                if self.j.get("retired") is None:
                    self.j["retired"] = self.free(".package.")
                    self.save()
                base = self.path(self.j["retired"])
                os.makedirs(base, exist_ok=True)
                if not os.path.lexists(os.path.join(base, part)):
                    os.symlink(".current/" + part, os.path.join(base, part))
                self.stop(f"relink {part}: link made")
                self.into_link(part, self.j["retired"])
            elif not os.path.lexists(p):
                self.link(".current/" + part, part, "link")

    def tidy(self):
        """Deletes the directories carried from, when every file in them is
        one the carry looked at, unchanged."""
        seen = self.j.get("seen", {})
        for what, name in (("old", self.j.get("old")), ("retired", self.j.get("retired"))):
            if not name or not PACKAGE.fullmatch(name) or name == self.j["scratch"]:
                continue
            base = self.path(name)
            if not os.path.isdir(base) or os.path.islink(base):
                continue
            late = []
            for top, dirs, files in os.walk(base):
                for f in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
                    st = os.lstat(os.path.join(top, f))
                    if seen.get(f"{st.st_dev}:{st.st_ino}") != [st.st_size, st.st_mtime_ns] and not (
                            stat.S_ISLNK(st.st_mode) and top == base and f in PARTS):
                        late.append(os.path.relpath(os.path.join(top, f), base))
            if late:
                late.sort()
                self.say(f"{base}, which held the package before, left in place: "
                         f"{', '.join(shown(n) for n in late[:3])}{' ...' if len(late) > 3 else ''} "
                         "changed or came after the files were carried; take what you keep, then remove it")
                continue
            failed = []
            for entry in sorted(os.listdir(base)):
                e = os.path.join(base, entry)
                if os.path.isdir(e) and not os.path.islink(e):
                    failed += remove_tree(e)
                else:
                    try:
                        os.unlink(e)
                    except OSError as err:
                        failed.append((e, err))
                self.stop(f"tidy {what}: {entry} removed")
            try:
                os.rmdir(base)
            except OSError as err:
                self.say(f"{shown(base)}, which held the package before, left in place: "
                         + left_over(failed or [(base, err)], base))
        os.unlink(self.path(JOURNAL))
        self.stop("tidy: journal removed")
        self.j = None


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except OSError:
        return True
    return True


def reason(e):
    """A failure as a line: an OSError with the file it names."""
    if isinstance(e, OSError) and e.filename is not None:
        names = shown(os.fsdecode(e.filename))
        if e.filename2 is not None:
            names += " -> " + shown(os.fsdecode(e.filename2))
        return f"{names}: {e.strerror}"
    return str(e)


def stopped(build, e):
    """The build stopped on e (a failure, SIGTERM or SIGINT): completes or
    undoes it by its journal, and returns the line to exit with."""
    if isinstance(e, Refused):
        return f"make_package: {e}"  # nothing changed
    scratch = build.j["scratch"] if build.j else None
    try:
        build.recover()
    except Exception as again:  # the journal stays for the next build
        return (f"make_package: {reason(e)}; undoing it failed too ({reason(again)}): "
                "the next build completes or undoes it")
    placed = ("the new package is in place" if scratch and build.current() == scratch
              else "the package in place is as it was")
    if isinstance(e, Terminated):
        return f"make_package: stopped by {e}: {placed}"
    if isinstance(e, subprocess.CalledProcessError):
        return f"make_package: {os.path.basename(e.cmd[-1])} failed: {placed}"
    return f"make_package: {reason(e)}: {placed}"


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: package_build.py OUT BUILD STEPS_DIR")
    out, tools, steps = sys.argv[1:4]
    sys.stdout.reconfigure(line_buffering=True, errors="backslashreplace")

    def terminated(signum, frame):
        raise Terminated(signum)

    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, terminated)

    # One build at a time: the lock is on OUT itself.
    lock = os.open(out, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print(f"make_package: waiting for the build running into {out}")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX)
        except Terminated as e:
            print(f"make_package: stopped by {e} while waiting: nothing changed", file=sys.stderr)
            sys.exit(128 + e.signum)

    def make(scratch):
        env = dict(os.environ, PKG_DATA=os.path.join(scratch, "el") + "/", PKG_WORK=os.path.join(scratch, "work"))
        for step in sorted(glob.glob(os.path.join(steps, "[0-9][0-9]-*.sh"))):
            print("package:", os.path.basename(step))
            subprocess.run(["bash", step], env=env, check=True)

    def hold(name):
        if os.environ.get("ZELVO_PACKAGE_HOLD") == name:
            print("package: holding", name)
            while True:
                time.sleep(0.1)

    build = Build(out, make, tools, hold)
    try:
        build.run()
    except (Exception, Terminated) as e:
        for sig in (signal.SIGTERM, signal.SIGINT):
            signal.signal(sig, signal.SIG_IGN)  # the recovery runs to its end
        print(stopped(build, e), file=sys.stderr)
        sys.exit(128 + e.signum if isinstance(e, Terminated) else 1)
    print(f"package ready: working directory {out}/work, data directory {out}/el/")


if __name__ == "__main__":
    main()
