#!/usr/bin/env python3
"""Puts hand-made faults into the viewer one at a time and says which ones the quick suite catches.

Each mutant in the list (tools/mutants.txt unless another is given) is one exact edit of one file.
The edit is made in a scratch copy of the tracked files, never in the tree itself; the copy is
built incrementally (only the targets the quick suite needs) and the suite runs on it. A mutant is
killed when a suite fails, fails to finish in time or crashes, survives when every suite passes,
and is not applicable when its text is not found exactly once (the code moved on: mend the list).
A mutant whose edit does not build is reported and left out of the score, as are those the list
marks equivalent (with the reason why no test can tell them from the original).

    tools/mutate.py [--jobs N] [--only TEXT] [--scratch DIR] [--check] [LIST]

The quick suites run for every mutant; a "suites:" line in a block adds slow ones (tmux, the
browser) for that mutant alone. A copy is checked unmutated against the quick suites only, so a
slow suite that fails on the tree itself shows as every such mutant killed: run it once first.

--jobs runs N mutants at once, each in its own copy and build directory (at most 4: the suites
are heavy); --only keeps the mutants whose name or file contains TEXT; --check only says which
mutants still apply to the tree, without building anything. The exit status is 1 when a
mutant survived or no longer applies.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent
BUILD_TARGETS = ["lectern", "image_tests", "pc_tests", "cli_tests", "cli_document_tests", "x86_tests",
                 "viewer_tests", "common_tests", "font_tests", "frontend_tests", "web_unit_tests", "cli_snapshot_tests"]
# Quickest first, so that most killed mutants end early.
SUITES = ["tests/common/common_tests", "tests/font/font_tests", "tests/terminal/frontend_tests",
          "tests/web/web_unit_tests", "tests/image_tests", "tests/pc_tests", "tests/x86/x86_tests",
          "tests/cli_tests", "tests/cli_document_tests", "tests/cli_snapshot_tests", "tests/viewer_tests"]
# Too slow to run for every mutant (tmux, a browser): a mutant that needs one names it with "suites:",
# and it runs after the quick suites.
SLOW_SUITES = ["tests/terminal/terminal_tests", "tests/web/web_page_tests"]
SUITE_TIMEOUT_SECONDS = 240
MOST_JOBS = 4


@dataclass
class Mutant:
    name: str
    file: str = ""
    find: str = ""
    replace: str = ""
    equivalent: str = ""
    suites: list = field(default_factory=list)
    line: int = 0


@dataclass
class Outcome:
    mutant: Mutant
    verdict: str  # killed, survived, not applicable, does not build, equivalent
    detail: str = ""
    seconds: float = 0.0


def unescape(value):
    """"\\n" in a value stands for a line break, "\\\\" for a backslash."""
    result = []
    index = 0
    while index < len(value):
        if value[index] == "\\" and index + 1 < len(value) and value[index + 1] in "n\\":
            result.append("\n" if value[index + 1] == "n" else "\\")
            index += 2
        else:
            result.append(value[index])
            index += 1
    return "".join(result)


def parse_list(path):
    """Blocks of "key: value" lines, a blank line between two mutants, "#" lines for comments."""
    mutants = []
    current = None
    for number, raw in enumerate(path.read_text().splitlines(), start=1):
        line = raw.rstrip("\n")
        if not line.strip():
            current = None
            continue
        if line.startswith("#"):
            continue
        key, separator, value = line.partition(":")
        if not separator or key not in ("mutant", "file", "find", "replace", "equivalent", "suites"):
            sys.exit(f"{path}:{number}: expected 'mutant:', 'file:', 'find:', 'replace:', 'equivalent:' or 'suites:'")
        value = value[1:] if value.startswith(" ") else value
        if key == "mutant":
            current = Mutant(name=value, line=number)
            mutants.append(current)
            continue
        if current is None:
            sys.exit(f"{path}:{number}: '{key}:' before the 'mutant:' line of its block")
        if key == "suites":
            unknown = [suite for suite in value.split() if suite not in SLOW_SUITES]
            if unknown:
                sys.exit(f"{path}:{number}: {' '.join(unknown)} is not one of the slow suites: {' '.join(SLOW_SUITES)}")
            current.suites = value.split()
            continue
        setattr(current, key, unescape(value))
    for mutant in mutants:
        if not mutant.file or not mutant.find:
            sys.exit(f"{path}:{mutant.line}: mutant '{mutant.name}' needs 'file:' and 'find:'")
    return mutants


def tracked_files():
    listing = subprocess.run(["git", "ls-files", "-z"], cwd=REPOSITORY, check=True, capture_output=True).stdout
    return [name for name in listing.decode().split("\0") if name]


def sync_copy(copy):
    """Makes the copy hold the tree's tracked files, rewriting only those that differ so that the
    build there stays incremental, and removing those the tree no longer has."""
    names = tracked_files()
    kept = set(names)
    for path in copy.rglob("*"):
        if path.is_file() and path.relative_to(copy).as_posix() not in kept:
            path.unlink()
    for name in names:
        source = REPOSITORY / name
        if not source.is_file():
            continue
        target = copy / name
        data = source.read_bytes()
        if target.is_file() and target.read_bytes() == data:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        target.chmod(source.stat().st_mode)


class Worker:
    def __init__(self, scratch, index):
        self.copy = scratch / f"copy-{index}" / "tree"
        self.build = scratch / f"copy-{index}" / "build"

    def prepare(self):
        self.copy.mkdir(parents=True, exist_ok=True)
        sync_copy(self.copy)
        if not (self.build / "build.ninja").is_file():
            subprocess.run(["cmake", "-S", str(self.copy), "-B", str(self.build), "-G", "Ninja",
                            "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
        built = self.compile()
        if built.returncode != 0:
            sys.exit(f"the tree without a mutant does not build in {self.build}: {last_error(built.stdout)}")
        failure = self.run_suites()
        if failure:
            sys.exit(f"the tree without a mutant fails its suites, so no mutant can be judged: {failure}")

    def compile(self, slow_suites=()):
        targets = BUILD_TARGETS + [Path(suite).name for suite in slow_suites]
        return subprocess.run(["ninja", "-C", str(self.build), "-j", "4"] + targets, capture_output=True, text=True)

    def run_suites(self, slow_suites=()):
        for suite in SUITES + list(slow_suites):
            try:
                result = subprocess.run([str(self.build / suite), "--gtest_brief=1", "--gtest_fail_fast"],
                                        cwd=self.build, capture_output=True, text=True,
                                        timeout=SUITE_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                return f"{Path(suite).name} did not finish in {SUITE_TIMEOUT_SECONDS} s"
            if result.returncode != 0:
                return f"{Path(suite).name}: {first_failure(result.stdout) or f'exit status {result.returncode}'}"
        return ""

    def try_mutant(self, mutant):
        started = time.monotonic()
        target = self.copy / mutant.file
        if not target.is_file():
            return Outcome(mutant, "not applicable", f"{mutant.file} is gone")
        original = target.read_text()
        found = original.count(mutant.find)
        if found != 1:
            return Outcome(mutant, "not applicable", f"the text occurs {found} times in {mutant.file}")
        target.write_text(original.replace(mutant.find, mutant.replace))
        try:
            built = self.compile(mutant.suites)
            if built.returncode != 0:
                return Outcome(mutant, "does not build", last_error(built.stdout))
            failure = self.run_suites(mutant.suites)
        finally:
            target.write_text(original)
        verdict = "killed" if failure else "survived"
        return Outcome(mutant, verdict, failure, time.monotonic() - started)


def applicability(mutant):
    target = REPOSITORY / mutant.file
    found = target.read_text().count(mutant.find) if target.is_file() else 0
    if found == 1:
        return Outcome(mutant, "equivalent" if mutant.equivalent else "applies", mutant.equivalent)
    return Outcome(mutant, "not applicable", f"the text occurs {found} times in {mutant.file}")


def first_failure(output):
    for line in output.splitlines():
        if line.startswith("[  FAILED  ]"):
            return line[len("[  FAILED  ]"):].strip()
    return ""


def last_error(output):
    errors = [line for line in output.splitlines() if "error:" in line]
    return errors[0].strip() if errors else "the build failed"


def report(outcomes):
    for outcome in outcomes:
        mutant = outcome.mutant
        detail = f" ({outcome.detail})" if outcome.detail else ""
        print(f"{outcome.verdict.upper():15} {mutant.name} [{mutant.file}]{detail}")
    counts = {verdict: sum(1 for outcome in outcomes if outcome.verdict == verdict)
              for verdict in ("killed", "survived", "applies", "not applicable", "does not build", "equivalent")}
    if counts["applies"]:
        print(f"\n{counts['applies']} apply, {counts['equivalent']} marked equivalent, "
              f"{counts['not applicable']} not applicable")
        return 1 if counts["not applicable"] else 0
    applied = counts["killed"] + counts["survived"]
    score = f"{100 * counts['killed'] // applied} %" if applied else "no mutant applied"
    print(f"\n{counts['killed']} killed of {applied} applied ({score}); {counts['equivalent']} equivalent, "
          f"{counts['not applicable']} not applicable, {counts['does not build']} do not build")
    return 1 if counts["survived"] or counts["not applicable"] else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("list", nargs="?", default=str(REPOSITORY / "tools" / "mutants.txt"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only", default="")
    parser.add_argument("--scratch", default=str(REPOSITORY / "build-mutants"))
    parser.add_argument("--check", action="store_true", help="only say which mutants still apply")
    arguments = parser.parse_args()
    if not 1 <= arguments.jobs <= MOST_JOBS:
        sys.exit(f"--jobs {arguments.jobs}: give 1 to {MOST_JOBS}")

    mutants = [mutant for mutant in parse_list(Path(arguments.list))
               if arguments.only in mutant.name or arguments.only in mutant.file]
    if arguments.check:
        return report([applicability(mutant) for mutant in mutants])
    outcomes = [Outcome(mutant, "equivalent", mutant.equivalent) for mutant in mutants if mutant.equivalent]
    pending = [mutant for mutant in mutants if not mutant.equivalent]
    scratch = Path(arguments.scratch).resolve()
    workers = [Worker(scratch, index) for index in range(min(arguments.jobs, max(len(pending), 1)))]
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for ready in pool.map(lambda worker: worker.prepare(), workers):
            pass
        free = list(workers)
        running = {}
        queue = list(pending)
        while queue or running:
            while queue and free:
                worker = free.pop()
                mutant = queue.pop(0)
                running[pool.submit(worker.try_mutant, mutant)] = worker
            done, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                free.append(running.pop(future))
                outcome = future.result()
                print(f"{outcome.verdict:15} {outcome.mutant.name} ({outcome.seconds:.0f} s)", flush=True)
                outcomes.append(outcome)
    order = {id(mutant): index for index, mutant in enumerate(mutants)}
    outcomes.sort(key=lambda outcome: order[id(outcome.mutant)])
    print()
    return report(outcomes)


if __name__ == "__main__":
    sys.exit(main())
