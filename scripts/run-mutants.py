#!/usr/bin/env python3
"""Puts the faults of tests/mutants/faults.txt into the code one at a time and runs the tests
against each: a fault that no test notices has survived, and the run fails.

The faults go into a mirror of the tree under the build folder, never into the tree itself, so
an interrupted run leaves nothing broken behind, and the mirror gets each file back as soon as
its fault has been tried. The mirror's build is incremental: a fault costs one file's rebuild
and the links.

    scripts/run-mutants.py                 # every fault, then a list of the ones that survive
    scripts/run-mutants.py --check         # only that each pattern is found once in src/
    scripts/run-mutants.py --only Profile  # the faults whose entry mentions "Profile"
"""

import argparse
import filecmp
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FAULTS = ROOT / "tests" / "mutants" / "faults.txt"
KEYS = ("file", "find", "replace", "tests")
# Seconds a test may take under a fault; the slowest take a few without sanitizers.
TEST_TIMEOUT = 60


@dataclass
class Fault:
    line: int                      # where its entry starts in the list
    why: list = field(default_factory=list)
    file: str = ""
    find: str = ""
    replace: str = ""
    tests: str = ""
    has_replace: bool = False
    # Filled in by locate(): the one file under src/ whose text holds the pattern once.
    path: str = ""
    span: tuple = (0, 0)
    at_line: int = 0

    def name(self):
        return f"{self.path or self.file or '?'}:{self.at_line or '?'}"


class ListError(Exception):
    pass


def read_faults(text):
    """Entries are separated by blank lines; '#' lines say why, 'key: value' lines the rest."""
    faults, current = [], None
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.rstrip()
        if not line.strip():
            if current is not None:
                faults.append(current)
            current = None
            continue
        if current is None:
            current = Fault(line=number)
        if line.lstrip().startswith("#"):
            current.why.append(line.lstrip()[1:].strip())
            continue
        key, colon, value = line.partition(":")
        key = key.strip()
        if not colon or key not in KEYS:
            raise ListError(f"faults.txt:{number}: expected '# why' or one of "
                            f"{', '.join(k + ':' for k in KEYS)} but read: {raw}")
        if getattr(current, key) or (key == "replace" and current.has_replace):
            raise ListError(f"faults.txt:{number}: a second '{key}:' in one entry")
        setattr(current, key, value.strip())
        if key == "replace":
            current.has_replace = True
    if current is not None:
        faults.append(current)
    # A block of '#' lines alone is a note to the reader of the list.
    faults = [f for f in faults if f.find or f.has_replace or f.file or f.tests]
    for fault in faults:
        if not fault.find:
            raise ListError(f"faults.txt:{fault.line}: an entry without 'find:'")
        if not fault.has_replace:
            raise ListError(f"faults.txt:{fault.line}: an entry without 'replace:' "
                            "(write 'replace:' with nothing after it to delete the text)")
        if fault.find == fault.replace:
            raise ListError(f"faults.txt:{fault.line}: the replacement is the text itself")
        if not fault.why:
            raise ListError(f"faults.txt:{fault.line}: say in a '#' line what the fault breaks")
    return faults


def source_files(tree):
    src = tree / "src"
    return sorted(p for p in src.rglob("*") if p.is_file() and p.suffix in (".cpp", ".h"))


def spans(text, find):
    """Where find stands in text: anywhere in a line, or, written as ^text, only as the start
    of a line (after its indentation), for a line that is also a part of longer ones."""
    if find.startswith("^"):
        pattern = re.compile(r"^[ \t]*(" + re.escape(find[1:]) + ")", re.M)
        return [m.span(1) for m in pattern.finditer(text)]
    found, at = [], text.find(find)
    while at >= 0:
        found.append((at, at + len(find)))
        at = text.find(find, at + 1)
    return found


def locate(faults, tree):
    """Each pattern must be found exactly once (in its file, else in all of src/): a pattern that
    moved or that also matches elsewhere would silently try the wrong fault."""
    texts = {p.relative_to(tree).as_posix(): p.read_text(encoding="utf-8", errors="surrogateescape")
             for p in source_files(tree)}
    problems = []
    for fault in faults:
        if fault.file and fault.file not in texts:
            problems.append(f"faults.txt:{fault.line}: no file {fault.file}")
            continue
        places = [fault.file] if fault.file else list(texts)
        hits = [(path, span) for path in places for span in spans(texts[path], fault.find)]
        if len(hits) != 1:
            where = f"in {fault.file}" if fault.file else "in src/"
            seen = ", ".join(sorted({p for p, _ in hits})) or "nowhere"
            problems.append(f"faults.txt:{fault.line}: found {len(hits)} times {where} "
                            f"({seen}), needs exactly once: {fault.find}")
            continue
        fault.path, fault.span = hits[0]
        fault.at_line = texts[fault.path].count("\n", 0, fault.span[0]) + 1
    if problems:
        raise ListError("\n".join(problems))


def tree_files():
    """The files of the tree as git sees them: tracked and new ones, none it ignores."""
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         cwd=ROOT, check=True, capture_output=True).stdout
    return sorted({Path(name) for name in out.decode("utf-8", "surrogateescape").split("\0")
                   if name and (ROOT / name).is_file()})


def mirror(dest):
    """Copies each file of the tree whose bytes the mirror does not hold (also one a killed run
    left with its fault in), so the build stays incremental, and drops files the tree no longer
    has. A copy is newer than anything built before it, so no object made from a fault's text
    is ever kept."""
    wanted = set()
    for rel in tree_files():
        src, dst = ROOT / rel, dest / rel
        wanted.add(dst)
        if dst.is_file() and filecmp.cmp(src, dst, shallow=False):
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, dst)
        shutil.copymode(src, dst)
    for path in dest.rglob("*"):
        if path.is_file() and path not in wanted:
            path.unlink()


def ctest_regexes(gtest_filter):
    """A gtest filter (A.*:B.C-D.E) as ctest's include and exclude expressions."""
    def one(patterns):
        parts = []
        for pattern in filter(None, patterns.split(":")):
            body = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern)
            # Parameterised tests carry "  # GetParam() = ..." after their name.
            parts.append(f"^{body}($| )")
        return "|".join(parts)
    positive, _, negative = gtest_filter.partition("-")
    return one(positive), one(negative)


def _logged(cmd, log, cwd, env, watch):
    """Runs cmd with its output in log, in a process group of its own; watch(line) may end it
    early by returning True. Interrupted, the whole group ends at once, so that no compiler
    goes on to write an object from a fault's text after the file is back."""
    with open(log, "ab") as out:
        out.write(("\n$ " + " ".join(cmd) + "\n").encode())
        out.flush()
        child = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        stopped = False
        try:
            for line in child.stdout:
                out.write(line)
                if watch is not None and watch(line.decode(errors="replace")):
                    stopped = True
                    break
        finally:
            if child.poll() is None and (stopped or sys.exc_info()[0] is not None):
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            child.stdout.close()
            status = child.wait()
    return status


def run(cmd, log, cwd=None, env=None):
    return _logged(cmd, log, cwd, env, None)


FAILED = re.compile(r"Test +#\d+: (\S+) .*\*\*\*(Failed|Timeout|Exception|Not Run)")


def run_tests(cmd, log, cwd, env):
    """Runs ctest until the first test fails: ctest's own --stop-on-failure waits for the tests
    under way (and one that writes much then hangs on its unread pipe). Returns whether all
    passed, and the test that failed."""
    failed = []

    def watch(line):
        match = FAILED.search(line)
        if match:
            failed.append(match.group(1))
        return bool(match)

    status = _logged(cmd, log, cwd, env, watch)
    return status == 0 and not failed, failed


TEST_NAME = re.compile(r"^\s*TEST(?:_F)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)


def nearby_tests(tree, path):
    """The tests beside the fault's file (tests/ mirrors src/) and those of the files that
    include its header, or a header that includes it: they catch most faults, and run in
    seconds where the whole suite takes a minute."""
    source = Path(path)
    headers = {'"' + str(source.relative_to("src").with_suffix(".h")) + '"'}
    for h in (tree / "src").rglob("*.h"):
        if any(x in h.read_text(errors="replace") for x in list(headers)):
            headers.add('"' + str(h.relative_to(tree / "src")) + '"')
    beside = tree / "tests" / source.parent.relative_to("src")
    names = []
    for test in sorted((tree / "tests").rglob("*.cpp")):
        text = test.read_text(errors="replace")
        if test.parent == beside or any(h in text for h in headers):
            names += [f"{suite}.{name}" for suite, name in TEST_NAME.findall(text)]
    return names


def save_killers(path, killers):
    path.write_text(json.dumps(killers, indent=1, sort_keys=True))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="only check that every pattern is found once in src/")
    parser.add_argument("--only", metavar="TEXT", action="append",
                        help="only the faults whose entry mentions TEXT (may be repeated)")
    parser.add_argument("--build-dir", default=os.environ.get("MUTANTS_BUILD", "build-mutants"))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", "6")))
    args = parser.parse_args()

    try:
        faults = read_faults(FAULTS.read_text(encoding="utf-8"))
        locate(faults, ROOT)
    except ListError as error:
        print(error, file=sys.stderr)
        return 2
    if args.check:
        print(f"{len(faults)} faults, each pattern found once in src/")
        return 0
    if args.only:
        faults = [f for f in faults if any(word in s for word in args.only
                                           for s in [f.file, f.find, f.replace, f.tests, f.path, *f.why])]
        if not faults:
            print(f"no fault mentions {' or '.join(args.only)}", file=sys.stderr)
            return 2

    base = (ROOT / args.build_dir).resolve()
    tree, build, logs = base / "tree", base / "build", base / "logs"
    logs.mkdir(parents=True, exist_ok=True)
    for old in logs.glob("*.log"):
        old.unlink()

    # ^C or a kill ends the run through the finally clauses below, which put each file back.
    def stop(signum, _frame):
        raise KeyboardInterrupt(f"signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    started = time.monotonic()
    mirror(tree)
    # A run killed outright may have left an object built from a fault's text: the file it
    # was in is built again.
    marker = base / "mutated"
    if marker.exists():
        stale = tree / marker.read_text().strip()
        if stale.exists():
            os.utime(stale)
    try:
        locate(faults, tree)  # the mirror's text is what the faults go into
    except ListError as error:
        print(error, file=sys.stderr)
        return 2
    setup_log = logs / "build.log"
    print(f"building the unchanged tree in {build} (log {setup_log})", flush=True)
    # Without sanitizers, debug information or the default linker, a fault's rebuild takes
    # seconds and the tests a third of their time; a hang ends sooner than in make test.
    generator = ["-G", "Ninja"] if shutil.which("ninja") and not (build / "Makefile").exists() else []
    linker = ["-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold"] if shutil.which("ld.gold") else []
    build_cmd = ["cmake", "--build", str(build), "-j", str(args.jobs)]
    if run(["cmake", "-S", str(tree), "-B", str(build), *generator, *linker,
            "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-g0", "-DSKEIN_SANITIZE=OFF",
            "-DSKEIN_BENCH=OFF", f"-DSKEIN_TEST_TIMEOUT={TEST_TIMEOUT}"], setup_log) != 0 \
            or run(build_cmd, setup_log) != 0:
        print("the unchanged tree does not build", file=sys.stderr)
        return 2
    marker.unlink(missing_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # Not the check of this list's patterns, which fails with any fault in, nor the run of the
    # whole suite in one process, which tries again what the single tests try.
    ctest = ["ctest", "-j", str(args.jobs), "--timeout", "300", "--output-on-failure",
             "-E", r"^(Mutants|Suite)\."]
    passed, failed = run_tests(ctest, setup_log, build, env)
    if not passed:
        print(f"the unchanged tree fails {', '.join(failed) or 'its tests'}: see {setup_log}",
              file=sys.stderr)
        return 2

    killers_file = base / "killers.json"
    try:
        killers = json.loads(killers_file.read_text())
    except (OSError, ValueError):
        killers = {}
    survivors, broken = [], []
    for number, fault in enumerate(faults, start=1):
        target = tree / fault.path
        original = target.read_bytes()
        text = original.decode("utf-8", "surrogateescape")
        log = logs / f"{number:03d}.log"
        key = fault.find + "\n" + fault.replace
        print(f"[{number}/{len(faults)}] {fault.name()}: {fault.why[0]}", flush=True)
        t0 = time.monotonic()
        try:
            marker.write_text(fault.path)
            start, end = fault.span
            if text[start:end] != fault.find.lstrip("^"):
                raise ListError(f"{fault.path} changed during the run")
            target.write_bytes((text[:start] + fault.replace + text[end:])
                               .encode("utf-8", "surrogateescape"))
            if run(build_cmd, log) != 0:
                broken.append(fault)
                print(f"    does not build: see {log}", flush=True)
                continue
            # The test that caught this fault last time goes first: most faults end there.
            passed, caught = True, []
            if killers.get(key):
                passed, caught = run_tests(
                    ctest + ["-R", "|".join(f"^{re.escape(t)}($| )" for t in killers[key])],
                    log, build, env)
            nearby = [] if fault.tests else nearby_tests(tree, fault.path)
            if passed and nearby:
                passed, caught = run_tests(
                    ctest + ["-R", "|".join(f"^{re.escape(t)}($| )" for t in nearby)], log, build, env)
            if passed:
                cmd = list(ctest)
                if fault.tests:
                    include, exclude = ctest_regexes(fault.tests)
                    cmd += ["-R", include] if include else []
                    if exclude:
                        cmd[cmd.index("-E") + 1] += "|" + exclude
                    cmd += ["--no-tests=error"]
                passed, caught = run_tests(cmd, log, build, env)
        finally:
            # The file's own bytes and a fresh time stamp, so that the next build compiles it again.
            target.write_bytes(original)
            os.utime(target)
        seconds = time.monotonic() - t0
        if passed:
            survivors.append(fault)
            print(f"    SURVIVED ({seconds:.0f} s): no test failed with '{fault.find}' "
                  f"made '{fault.replace}'", flush=True)
        else:
            if caught:
                killers[key] = caught
                save_killers(killers_file, killers)
            print(f"    killed ({seconds:.0f} s) by {', '.join(caught) or 'the tests: see ' + str(log)}",
                  flush=True)

    # The last fault's file built again, so that the build holds no object made from a fault.
    if run(build_cmd, setup_log) == 0:
        marker.unlink(missing_ok=True)
    minutes = (time.monotonic() - started) / 60
    print(f"\n{len(faults)} faults in {minutes:.1f} min: {len(faults) - len(survivors) - len(broken)} killed, "
          f"{len(survivors)} survived, {len(broken)} do not build")
    for fault in survivors:
        print(f"  survived  faults.txt:{fault.line}  {fault.name()}  {' '.join(fault.why)}")
    for fault in broken:
        print(f"  no build  faults.txt:{fault.line}  {fault.name()}  {' '.join(fault.why)}")
    return 1 if survivors or broken else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("\ninterrupted; every file is back as it was", file=sys.stderr)
        sys.exit(130)
