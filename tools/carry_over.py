#!/usr/bin/python3
"""Carries the user's files of the package in place into a new package.

package_build.py calls carry_over() with the directories that hold the
package in place (its work/, el/ and TMP/, and a directory that stands in
place of one of their links) and the new package, complete but not yet in
place. The programs keep the user's files beside the package's own: the
windows' settings (trace.cfg, plate.cfg, omc.cfg, ...) and the documents in
work/, the observatory list edited through Tasks|Observatories in el/.

What the builder made is recorded in NEW/work/package-files.json: per file
(path from the package directory, as "el/observa1.dat") its SHA-256, size and
modification time as the build left it. A file of the package in place is

  - the builder's, and left behind, when the last build's record holds it
    unchanged (same size and SHA-256; its time is not taken for its bytes);
  - the user's version of a builder's file, when the record holds it with
    other bytes: kept in place when this build makes the file as the last one
    did (the user's change applies as it stands), else the new one goes in
    place and the user's beside it as NAME.user (NAME.user2, ... when that
    name is taken);
  - the user's own otherwise, carried over with its path; where this build
    makes a file of that path, the user's goes beside it as above.

A directory of the user's where this build makes a file goes beside it the
same way, whole (every file in it carried), as does a file of the user's
where this build makes a directory.

The computations read the observatories from the record list el/observat.dat,
which the program builds from the text list el/observa1.dat after every
edit: when the user's text list stands in place, the record list is built
from it here too (BUILD/tools/obswrite), and a user's record list that
differs from that is kept beside it as above; a list that obswrite refuses
for what it holds goes beside, the new one in place, with the reason; one
that cannot be read (a link to nothing, no permission, a FIFO, a read that
fails) stops the build, saying so and why.

Every failure to write (a link, a copy, the record list, the log) is a
failure of the carry: it raises, naming the file, and the build is undone;
it never sets a user's file aside.

A damaged record counts for none, but every file of the package in place that
is not as this build makes it is kept beside the new one. A package built
before the record was kept has none: there the files this
build makes count as the builder's, except the two observatory lists the
programs rewrite (el/observa1.dat, el/observat.dat), which are the user's
version when their bytes differ from this build's. The element list's caches
of the old catalogue (el/_elemdat, el/_elemtxt) are left behind: they would
show the old catalogue's elements, and the program builds them again.

Files are carried as hard links (copies where the file system refuses one),
so that the package in place stays whole until the new one replaces it.
What was carried and kept goes to NEW/work/carried.log (with what the
builder said before it, and paths with their control characters escaped).
A path held in two of the directories (a directory in place of a link, and
the package's own) is carried from the one the user sees; the other is kept
beside it as NAME.user when its bytes differ.
"""
import errno
import hashlib
import json
import os
import shutil
import stat
import subprocess

PARTS = ("work", "el", "TMP")
RECORD = "work/package-files.json"
LOG = "work/carried.log"
# Rewritten by the programs, so the user's version in a package without a record.
OBSERVATORY_LIST, OBSERVATORY_RECORDS = "el/observa1.dat", "el/observat.dat"
PROGRAM_WRITTEN = {OBSERVATORY_LIST, OBSERVATORY_RECORDS}
# Caches of the package's catalogue that the programs build from it.
CATALOGUE_CACHES = {"el/_elemdat", "el/_elemtxt"}
OBSWRITE_REFUSED = 1  # obswrite's status for a list that does not read


class CarryFailed(Exception):
    """A file of the new package that could not be written."""


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def entry(path):
    st = os.lstat(path)
    return {"sha256": sha256(path), "size": st.st_size, "mtime_ns": st.st_mtime_ns}


def made_by_build(new):
    """Every file of the new package: what the build made."""
    made = {}
    for part in PARTS:
        for top, dirs, files in os.walk(os.path.join(new, part)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(top, name)
                if stat.S_ISREG(os.lstat(path).st_mode):
                    made[os.path.relpath(path, new)] = entry(path)
    return made


def read_record(dirs):
    """The last build's record from the first of dirs (work/ directories) that
    holds one: (record, None); (None, None) when none does; (None, why) when
    it is damaged."""
    for d in dirs:
        path = os.path.join(d, os.path.basename(RECORD))
        if not os.path.lexists(path):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                record = json.load(f)
        except (OSError, ValueError) as e:
            return None, str(e)
        if not isinstance(record, dict) or not all(
                isinstance(e, dict) and isinstance(e.get("sha256"), str) and isinstance(e.get("size"), int)
                for e in record.values()):
            return None, "not a list of files"
        return record, None
    return None, None


def shown(rel):
    """A path as one line of the log: backslashes and control characters escaped."""
    return "".join("\\\\" if c == "\\" else "\\n" if c == "\n" else f"\\x{ord(c):02x}" if ord(c) < 32 or c == "\x7f"
                   else c for c in rel)


def same_as_recorded(path, recorded):
    """The file holds the bytes the record gives: its size, then its SHA-256.
    Its time says nothing: a change can keep it (an edit within the file
    system's tick, a time set back by hand)."""
    try:
        st = os.lstat(path)
        if not stat.S_ISREG(st.st_mode) or st.st_size != recorded.get("size"):
            return False
        return sha256(path) == recorded.get("sha256")
    except OSError:
        return False


def same_bytes(a, b):
    try:
        return os.path.getsize(a) == os.path.getsize(b) and sha256(a) == sha256(b)
    except OSError:
        return False


def unreadable(path):
    """Why the file at path cannot be read to its end, or None."""
    try:
        st = os.stat(path)
    except OSError as e:
        if e.errno == errno.ENOENT and os.path.islink(path):
            return f"a link to {shown(os.readlink(path))}, which names no file"
        return e.strerror
    if not stat.S_ISREG(st.st_mode):
        kind = ("a directory" if stat.S_ISDIR(st.st_mode) else "a FIFO" if stat.S_ISFIFO(st.st_mode)
                else "a socket" if stat.S_ISSOCK(st.st_mode) else "a device")
        return f"{kind}, not a file"
    try:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass
    except OSError as e:
        return e.strerror
    return None


def link_or_copy(src, dst):
    st = os.lstat(src)
    if stat.S_ISLNK(st.st_mode):
        os.symlink(os.readlink(src), dst)
        return
    try:
        os.link(src, dst, follow_symlinks=False)
    except OSError as e:
        if e.errno == errno.EEXIST or not stat.S_ISREG(st.st_mode):
            raise
        shutil.copy2(src, dst)


def free_name(dirs, rel):
    """A name beside rel that none of dirs (package roots) holds."""
    for k in range(1, 10000):
        candidate = rel + (".user" if k == 1 else f".user{k}")
        if not any(os.path.lexists(os.path.join(d, candidate)) for d in dirs):
            return candidate
    raise RuntimeError(f"no free name beside {rel}")


def carry_over(out, sources, new, build, log):
    """Carries the user's files from sources ({part: [directory, ...]}, the
    first directory of a part the one the user sees) under the package
    directory OUT into the package NEW.

    Appends what it did to log (lines without the "package: " prefix), writes
    NEW/work/carried.log and the record of NEW, and returns every file it
    looked at: {"device:inode": [size, mtime_ns]}, so that a directory it
    carried from can be checked before it is deleted."""
    made = made_by_build(new)
    record, damaged = read_record(sources.get("work", []))
    seen = {}
    carried = {}  # path: the user's file of it met first
    folders = set()  # the user's directories the build does not make, met first
    built = {}  # the builder's versions of the files the user's stand in place of
    aside = os.path.join(new, ".aside")  # beside the package's parts, out of the user's names
    roots = [new] + [os.path.dirname(d) for dirs in sources.values() for d in dirs]
    if damaged:
        log.append(f"{shown(RECORD)}: damaged ({damaged}): every file of yours that is not as this build makes it "
                   "kept beside the new one")

    def whole_tree(src, dst):
        """The directory src carried to dst as it is, every file in it seen."""
        os.mkdir(dst)
        for name in sorted(os.listdir(src)):
            s, d = os.path.join(src, name), os.path.join(dst, name)
            st = os.lstat(s)
            if stat.S_ISDIR(st.st_mode):
                whole_tree(s, d)
            else:
                seen[f"{st.st_dev}:{st.st_ino}"] = [st.st_size, st.st_mtime_ns]
                link_or_copy(s, d)
        shutil.copystat(src, dst, follow_symlinks=False)

    def beside(src, rel, why):
        kept = free_name(roots, rel)
        if os.path.isdir(src) and not os.path.islink(src):
            whole_tree(src, os.path.join(new, kept))
            log.append(f"{shown(rel)}: {why}: the new one in place, your directory kept whole as {shown(kept)}")
            return
        link_or_copy(src, os.path.join(new, kept))
        log.append(f"{shown(rel)}: {why}: the new one in place, yours kept as {shown(kept)}")

    def in_place(src, rel, why):
        built[rel] = os.path.join(aside, rel)
        os.makedirs(os.path.dirname(built[rel]), exist_ok=True)
        os.rename(os.path.join(new, rel), built[rel])
        link_or_copy(src, os.path.join(new, rel))
        log.append(f"{shown(rel)}: {why}: yours kept in place")

    def carry(src, rel, where):
        dst = os.path.join(new, rel)
        st = os.lstat(src)
        if stat.S_ISDIR(st.st_mode):
            if os.path.lexists(dst) and not os.path.isdir(dst):
                beside(src, rel, f"another version in {shown(where)}" if rel in carried
                       else "this build makes a file of that name")
                return
            if not os.path.lexists(dst):
                folders.add(rel)
            os.makedirs(dst, exist_ok=True)
            for name in sorted(os.listdir(src)):
                carry(os.path.join(src, name), os.path.join(rel, name), where)
            shutil.copystat(src, dst, follow_symlinks=False)
            return
        seen[f"{st.st_dev}:{st.st_ino}"] = [st.st_size, st.st_mtime_ns]
        if rel in (RECORD, LOG):
            return  # the last build's, written anew
        if rel in CATALOGUE_CACHES:
            log.append(f"{rel}: a cache of the old catalogue, left behind (the program builds it again)")
            return
        if record is not None and rel in record and same_as_recorded(src, record[rel]):
            return  # the last build's file as it made it
        if rel in carried:  # the same path in two places: the one the user sees went first
            if not same_bytes(src, carried[rel]):
                kept = free_name(roots, rel)
                link_or_copy(src, os.path.join(new, kept))
                log.append(f"{shown(rel)}: another version in {shown(where)}: kept as {shown(kept)}")
            return
        if os.path.isdir(dst) and not os.path.islink(dst):
            beside(src, rel, f"another version in {shown(where)}" if rel in folders
                   else "this build makes a directory of that name")
            return
        carried[rel] = src
        ours = made.get(rel)
        if record is not None and rel in record:
            if ours is not None and ours["sha256"] == record[rel].get("sha256"):
                in_place(src, rel, "changed since the last build, which made it as this one does")
            elif ours is not None:
                beside(src, rel, "changed since the last build, and this build makes it anew")
            else:
                link_or_copy(src, dst)
                log.append(f"{shown(rel)}: changed since the last build, which this one does not make: carried over")
            return
        if record is None and ours is not None:
            if same_bytes(src, dst) or (not damaged and rel not in PROGRAM_WRITTEN):
                return  # the older build's file
            beside(src, rel, "the record of the last build is damaged, and yours is not as this build makes it"
                   if damaged else "not as this build makes it (the package in place has no record of its build)")
            return
        if ours is not None:
            beside(src, rel, "this build makes a file of that name")
            return
        link_or_copy(src, dst)
        log.append(f"{shown(rel)}: carried over")

    for part in PARTS:
        for root in sources.get(part, []):
            where = os.path.relpath(root, out)
            for name in sorted(os.listdir(root)):
                carry(os.path.join(root, name), os.path.join(part, name), where)

    # The record list from the user's text list, as the program builds it.
    if OBSERVATORY_LIST in built:
        def not_read(why):
            return CarryFailed(f"{OBSERVATORY_LIST}, your observatory list, could not be read ({why}), so its record "
                               f"list {OBSERVATORY_RECORDS} could not be built")
        why = unreadable(os.path.join(new, OBSERVATORY_LIST))
        if why:
            raise not_read(why)
        records = os.path.join(new, OBSERVATORY_RECORDS)
        before = os.path.join(aside, "before", OBSERVATORY_RECORDS)
        os.makedirs(os.path.dirname(before), exist_ok=True)
        os.link(records, before)
        r = subprocess.run([os.path.join(build, "tools", "obswrite"), os.path.join(new, "el") + "/"],
                           capture_output=True, text=True, errors="backslashreplace")
        why = (r.stderr.strip().splitlines() or [f"obswrite ended with {r.returncode}"])[-1]
        if r.returncode == 0:
            log.append(f"{OBSERVATORY_RECORDS}: built from your {OBSERVATORY_LIST}")
            if OBSERVATORY_RECORDS in built and not same_bytes(before, records):
                beside(before, OBSERVATORY_RECORDS, "yours does not hold your list")
        elif r.returncode != OBSWRITE_REFUSED:  # a file it could not read or write, not the list
            why_not_read = unreadable(os.path.join(new, OBSERVATORY_LIST))
            if why_not_read:
                raise not_read(why_not_read)
            raise CarryFailed(f"{OBSERVATORY_RECORDS}, the record list of your {OBSERVATORY_LIST}, could not be "
                              f"written ({why if r.returncode > 0 else f'obswrite stopped by signal {-r.returncode}'})")
        else:
            # Both lists as this build made them; the user's beside.
            for rel in (OBSERVATORY_LIST, OBSERVATORY_RECORDS):
                if rel in built:
                    kept = free_name(roots, rel)
                    os.rename(os.path.join(new, rel), os.path.join(new, kept))
                    os.rename(built.pop(rel), os.path.join(new, rel))
                    log.append(f"{rel}: yours does not build the record list ({why}): "
                               f"the new one in place, yours kept as {kept}")
    shutil.rmtree(aside, ignore_errors=True)

    # Both are written into the new package, which is not in place yet, as
    # new files: a name there may be a link to a file of the package in place.
    def write(rel, text, encoding):
        tmp = os.path.join(new, rel + ".new")
        try:
            with open(tmp, "w", encoding=encoding, errors="backslashreplace") as f:
                f.write(text)
        except OSError as e:  # a failed write names no file
            raise OSError(e.errno, e.strerror, e.filename or tmp) from None
        os.replace(tmp, os.path.join(new, rel))

    write(LOG, "".join(line + "\n" for line in log), "utf-8")
    made[LOG] = entry(os.path.join(new, LOG))
    write(RECORD, json.dumps(made, indent=0, sort_keys=True), "ascii")
    return seen
