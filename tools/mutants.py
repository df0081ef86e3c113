#!/usr/bin/python3
"""A mutation run: applies each fault of tools/mutants.list to the sources,
one at a time, runs the tests, and prints which faults no test caught.

    tools/mutants.py [--build BUILD_DIR] [--sandbox] [--only NUMBER]... [--check]

The tests that need no sandbox (the script tests on stand-ins and the
reader's stub, the script table and the reader's text rules) run for every
fault; with --sandbox (as root) a fault they let through is tried against
the end-to-end tests on the sandbox network too. The build folder must hold
a build of the sources as they are; every file is put back afterwards, also
when the run is interrupted. Exits 1 when a fault survived.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAST_TESTS = r'^(scripts\.(helpers|recorded|facts|changes|reader_stub|writer_stub)|.*ScriptTable.*C\.UTF-8|.*(VisibleText|SsidText|TerseEscaped).*C\.UTF-8)$'
SANDBOX_TESTS = r'^e2e\.(scripts|reader_equality)$'


@dataclass
class Mutant:
    number: int
    fault: str
    file: str
    find: str
    replace: str


def unescaped(text):
    """The text of a list line: \\n a line break, \\t a tab, \\\\ a backslash."""
    out, i = [], 0
    while i < len(text):
        if text[i] == '\\' and i + 1 < len(text) and text[i + 1] in 'nt\\':
            out.append({'n': '\n', 't': '\t', '\\': '\\'}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def read_list(path):
    """The faults, records of 'fault:', 'file:', 'find:' and 'replace:' lines
    separated by blank lines; '#' starts a comment line."""
    mutants, record = [], {}

    def close():
        if record:
            missing = {'fault', 'file', 'find', 'replace'} - record.keys()
            if missing:
                sys.exit(f'mutants: a record lacks {", ".join(sorted(missing))}: {record}')
            mutants.append(Mutant(len(mutants) + 1, record['fault'], record['file'], unescaped(record['find']),
                                  unescaped(record['replace'])))
            record.clear()

    with open(path, encoding='utf-8') as listing:
        for line in listing:
            line = line.rstrip('\n')
            if line.startswith('#'):
                continue
            if not line.strip():
                close()
                continue
            key, _, value = line.partition(': ')
            if key not in ('fault', 'file', 'find', 'replace'):
                sys.exit(f'mutants: not a record line: {line}')
            record[key] = value
    close()
    return mutants


class Interrupted(Exception):
    pass


def interrupted(_signum, _frame):
    raise Interrupted()


# What a source of work/programs/ is built into: the reader's and the
# writer's own sources into one program each, the shared ones into both, and
# the printed-text rules into the unit tests too.
PROGRAMS = ('nm_read', 'nm_write')
TARGETS = {
    'work/programs/nm_read.cpp': ('nm_read',),
    'work/programs/nm_write.cpp': ('nm_write',),
    'work/programs/printed_text.cpp': PROGRAMS + ('tolvara_unit_tests',),
}
BUILT = {'nm_read': 'work/nm_read', 'nm_write': 'work/nm_write', 'tolvara_unit_tests': 'tests/tolvara_unit_tests'}


def build_targets(build, targets):
    built = subprocess.run(['cmake', '--build', build, '--target', *targets], capture_output=True, text=True)
    if built.returncode != 0:
        print(built.stdout[-2000:] + built.stderr[-2000:], file=sys.stderr)
        raise subprocess.CalledProcessError(built.returncode, built.args)


def rebuild(build, mutant):
    """Puts the source file as it is now where the tests find it."""
    if mutant.file.startswith('work/programs/'):
        build_targets(build, TARGETS.get(mutant.file, PROGRAMS))
    else:
        name = os.path.basename(mutant.file)
        with open(os.path.join(SOURCE, mutant.file), 'rb') as source, \
                open(os.path.join(build, 'work', name), 'wb') as copy:
            copy.write(source.read())


def put_back(build, mutant, pristine):
    """Puts back what the tests find as the sources are: a script is copied
    again, and a program is the copy kept from before the run (its objects
    are rebuilt by the next build that needs them, and at the end)."""
    if not mutant.file.startswith('work/programs/'):
        rebuild(build, mutant)
        return
    for target in TARGETS.get(mutant.file, PROGRAMS):
        shutil.copy2(os.path.join(pristine, target), os.path.join(build, BUILT[target]))


def passes(build, tests, parallel):
    ran = subprocess.run(['ctest', '--test-dir', build, '-R', tests, '-j', parallel, '--stop-on-failure'],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return ran.returncode == 0


def run(arguments):
    mutants = read_list(os.path.join(SOURCE, 'tools', 'mutants.list'))
    if arguments.only:
        mutants = [m for m in mutants if m.number in arguments.only]
    for mutant in mutants:
        with open(os.path.join(SOURCE, mutant.file), encoding='utf-8', newline='') as source:
            if source.read().count(mutant.find) != 1:
                sys.exit(f'mutants: #{mutant.number} ({mutant.fault}): its text is not found once in {mutant.file}')
    if arguments.check:
        print(f'mutants: all {len(mutants)} faults apply to the sources as they are')
        return 0
    build = os.path.abspath(arguments.build)
    parallel = str(os.cpu_count() or 1)
    if not passes(build, FAST_TESTS, parallel):
        sys.exit('mutants: the tests fail on the sources as they are; nothing to measure')
    survived, broken = [], []
    started = time.monotonic()
    pristine = tempfile.mkdtemp(prefix='tolvara-mutants.')
    for target, built in BUILT.items():
        shutil.copy2(os.path.join(build, built), os.path.join(pristine, target))
    try:
        survived, broken = run_faults(build, mutants, pristine, parallel, arguments.sandbox)
    finally:
        shutil.rmtree(pristine, ignore_errors=True)
        # The objects the faults left behind are built again from the sources.
        build_targets(build, list(BUILT))
    seconds = time.monotonic() - started
    for mutant in broken:
        print(f'#{mutant.number:<3} {"DOES NOT BUILD":<28} {mutant.fault}  ({mutant.file}): mend the list')
    killed = len(mutants) - len(survived) - len(broken)
    print(f'mutants: {killed} killed, {len(survived)} survived, in {seconds:.0f} s')
    return 1 if survived or broken else 0


def run_faults(build, mutants, pristine, parallel, sandbox):
    """Applies each fault in turn; returns the faults that survived and those
    that did not build."""
    survived, broken = [], []
    for mutant in mutants:
        path = os.path.join(SOURCE, mutant.file)
        with open(path, encoding='utf-8', newline='') as source:
            original = source.read()
        try:
            with open(path, 'w', encoding='utf-8', newline='') as source:
                source.write(original.replace(mutant.find, mutant.replace))
            try:
                rebuild(build, mutant)
            except subprocess.CalledProcessError:
                broken.append(mutant)
                continue
            if not passes(build, FAST_TESTS, parallel):
                verdict = 'killed'
            elif sandbox and not passes(build, SANDBOX_TESTS, '1'):
                verdict = 'killed by the sandbox tests'
            else:
                verdict = 'SURVIVED'
                survived.append(mutant)
        finally:
            with open(path, 'w', encoding='utf-8', newline='') as source:
                source.write(original)
            put_back(build, mutant, pristine)
        print(f'#{mutant.number:<3} {verdict:<28} {mutant.fault}  ({mutant.file})', flush=True)
    return survived, broken


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--sandbox', action='store_true', help='try survivors on the sandbox network (root)')
    parser.add_argument('--only', type=int, action='append', help='run only the fault of this number')
    parser.add_argument('--check', action='store_true', help='only check that every fault applies to the sources')
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    try:
        return run(parser.parse_args())
    except (Interrupted, KeyboardInterrupt):
        print('mutants: interrupted; every file is back as it was', file=sys.stderr)
        return 130


if __name__ == '__main__':
    sys.exit(main())
