#!/usr/bin/python3
"""A mutation run: applies each fault of tools/mutants.list to a copy of the
sources, one fault to a copy at a time, runs the tests, and prints which
faults no test caught.

    tools/mutants.py [--build BUILD_DIR] [--jobs N] [--sandbox] [--only NUMBER]... [--check]

Each of N workers (default: half the processors, at most 8) has a copy of
the checkout's files and a build of it of its own, made when the run
starts, and takes the next fault when it is done with one; the checkout
itself is never changed. The tests that need no sandbox run for every
fault, stopping at the first that fails: for a fault in work/, the script
tests on stand-ins and the reader's and writer's stubs, the contract with the
tool, the reader's text rules and the rewrite of a profile; for a fault in the tool's layers (platform/ to app/),
the unit and window tests, in C.UTF-8, and for one in the executable's own
sources its command-line test. With
--sandbox (as root) a fault in work/ they let through is tried against the
end-to-end tests on the sandbox network too, one fault at a time. BUILD_DIR
(default build/) only gives the build type. Exits 1 when a fault survived.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAST_TESTS = r'^(scripts\.(helpers|networkAdapterList|networkAdapterConfiguration|enableStatic|enableDHCP|static_settings|nm_read|nm_write|nm_read\.faults|nm_write\.faults|within|address_probe)|.*Script(Contract|RunTest)\..*C\.UTF-8|.*(VisibleText|SsidText|TerseEscaped|SettingsRewrite|DnsServerRule).*C\.UTF-8)$'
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
# the printed-text rules and the rewrite of a profile (with the words of a
# change and the DNS-server rule) into the unit tests too.
# The reader and the writer, and their builds that fail a call of sd-bus
# where a test asks (tests/programs/bus_faults.cpp).
PROGRAMS = ('nm_read', 'nm_write', 'nm_read_faults', 'nm_write_faults')
TARGETS = {
    'work/programs/nm_read.cpp': ('nm_read', 'nm_read_faults'),
    'work/programs/device_reading.cpp': ('nm_read', 'nm_read_faults'),
    'work/programs/device_printing.cpp': ('nm_read', 'nm_read_faults'),
    'work/programs/device_words.cpp': ('nm_read', 'nm_read_faults'),
    'work/programs/udev_names.cpp': ('nm_read', 'nm_read_faults'),
    'work/programs/nm_write.cpp': ('nm_write', 'nm_write_faults'),
    'work/programs/printed_text.cpp': PROGRAMS + ('tolvara_unit_tests',),
    'work/programs/settings_value.cpp': PROGRAMS + ('tolvara_unit_tests',),
    'work/programs/settings_rewrite.cpp': PROGRAMS + ('tolvara_unit_tests',),
    'work/programs/dns_server.cpp': PROGRAMS + ('tolvara_unit_tests',),
    'work/programs/change_words.cpp': PROGRAMS + ('tolvara_unit_tests',),
    'work/programs/within.cpp': ('within',),
    'work/programs/seconds.cpp': PROGRAMS + ('within',),
    'work/programs/address_probe.cpp': ('address_probe',),
}
# The tool's own layers are built into the unit tests and the window tests,
# and a fault in them is run against those, in one locale.
TOOL_LAYERS = ('platform/', 'bridge/', 'widgets/', 'about/', 'window/', 'app/')
TOOL_TESTS = ('tolvara_unit_tests', 'tolvara_window_tests')
TOOL_FAST_TESTS = r'\.C\.UTF-8$'
TOOL_FAST_EXCLUDED = r'^smoke\.'
# The tests that test a file, which a fault there first meets: those whose
# name holds the file's (scripts.enableStatic for work/enableStatic.vbs,
# ConfigurationViewTest for window/configuration_view.cpp), or for a file
# that others share, those of the files that use it. Only a fault they all
# let through runs the rest of its choice, so that a fault's verdict is the
# same and a killed one costs its own tests alone.
FIRST_TESTS = {
    'work/nm_facts.sh': r'^scripts\.(networkAdapterConfiguration|enableStatic|enableDHCP|static_settings|helpers)$',
    'work/exchange_values.sh': r'^scripts\.(helpers|enableStatic|static_settings|networkAdapterConfiguration)$|DnsServerRule',
    'work/nm_changes.sh': r'^scripts\.(enableStatic|enableDHCP|helpers)$',
    'work/script_common.sh': r'^scripts\.(helpers|networkAdapterConfiguration|enableStatic|enableDHCP)$|ScriptRunTest',
    'work/exchange_files.sh': r'ScriptContract|ScriptRunTest',
    # The way back is the change scripts' too: scripts.static_settings runs it.
    'work/enableStatic.vbs': r'^scripts\.(enableStatic|static_settings|helpers)$',
    'work/enableDHCP.vbs': r'^scripts\.(enableDHCP|static_settings|helpers)$',
    'work/exit_statuses.sh': r'ExitStatus|^scripts\.helpers$',
    'work/programs/printed_text.cpp': r'VisibleText|SsidText|TerseEscaped|^scripts\.nm_read$',
    'work/programs/settings_value.cpp': r'SettingsRewrite|^scripts\.nm_write$',
    'work/programs/bus_value.cpp': r'^scripts\.nm_write$',
    'work/programs/device_reading.cpp': r'^scripts\.nm_read$',
    'work/programs/device_printing.cpp': r'^scripts\.nm_read$',
    'work/programs/change_words.cpp': r'^scripts\.nm_write$',
    'work/programs/nm_bus.cpp': r'^scripts\.nm_(read|write)$',
    'work/programs/nm_properties.cpp': r'^scripts\.nm_(read|write)$',
    'work/programs/nm_lookup.cpp': r'^scripts\.nm_(read|write)$',
    'work/programs/nm_names.h': r'^scripts\.nm_(read|write)$',
    'work/programs/seconds.cpp': r'^scripts\.within$',
    'window/dhcp_wait.cpp': r'DhcpSwitch',
    'window/octet_editing.cpp': r'OctetEditing|MaskRules|ConfigurationView',
    'widgets/selector_index.cpp': r'ConfigurationView|StaticChange',
    'widgets/outcome_box.cpp': r'StaticChange|DhcpSwitch|MessageBox',
    'widgets/error_display.cpp': r'FaultTest|MessageBox|StartupTest',
    'platform/program_lookup.cpp': r'FindProgram',
    'platform/integer_conversion.cpp': r'ConvertToInteger',
    'bridge/script_contract.h': r'ScriptContract|ScriptRunTest',
    'bridge/script_contract.cpp': r'ScriptContract|ScriptRunTest',
    'tests/lib/stand_in_work.sh': r'ScriptContract',
    'bridge/exchange_file.cpp': r'ExchangeFile',
    'about/ABOUT.cpp': r'AboutBox',
}


def squeezed(name):
    """A name to match by: lower case, without underscores."""
    return name.lower().replace('_', '')


def tests_of(file, names):
    """The tests of NAMES that test FILE (FIRST_TESTS, or by name); a
    script's own helpers are tested one by one by scripts.helpers too."""
    if file in FIRST_TESTS:
        rule = re.compile(FIRST_TESTS[file])
        return [name for name in names if rule.search(name)]
    stem = squeezed(os.path.splitext(os.path.basename(file))[0])
    script = file.startswith('work/') and file.endswith('.vbs')
    return [name for name in names if stem in squeezed(name) or (script and name == 'scripts.helpers')]


# The executable's own sources: what it answers on its command line, before
# any window.
EXECUTABLE_SOURCES = ('app/main.cpp', 'app/command_line.cpp')
EXECUTABLE_TESTS = r'^smoke\.command_line\.C\.UTF-8$'
BUILT = {'nm_read': 'work/nm_read', 'nm_write': 'work/nm_write', 'nm_read_faults': 'tests/nm_read_faults',
         'nm_write_faults': 'tests/nm_write_faults', 'tolvara_unit_tests': 'tests/tolvara_unit_tests',
         'tolvara_window_tests': 'tests/tolvara_window_tests', 'tolvara': 'tolvara',
         'within': 'work/within', 'address_probe': 'work/address_probe'}
# What the fast tests run: the programs the scripts call, the unit tests and
# the window tests.
WORKER_TARGETS = ('tolvara', 'tolvara_unit_tests', 'tolvara_window_tests', 'nm_read', 'nm_write', 'nm_read_faults',
                  'nm_write_faults', 'within', 'address_probe')


def built_into(file):
    """The targets a source is built into, or None for a script of work/,
    which the tests find copied into the build."""
    if file.startswith('work/programs/'):
        return TARGETS.get(file, PROGRAMS)
    if file in EXECUTABLE_SOURCES:
        return ('tolvara',)
    if file.startswith(TOOL_LAYERS):
        return TOOL_TESTS
    return None


class Children:
    """The processes the run started and that still run: each in a session
    of its own, ended with all it started when the run is interrupted."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopping = False

    def run(self, command, capture_output=False, **options):
        if capture_output:
            options.update(stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with self.lock:
            if self.stopping:
                raise Interrupted()
            child = subprocess.Popen(command, start_new_session=True, **options)
            self.running.add(child)
        try:
            out, err = child.communicate()
        finally:
            with self.lock:
                self.running.discard(child)
        if self.stopping:
            raise Interrupted()
        return subprocess.CompletedProcess(command, child.returncode, out, err)

    def end_all(self):
        with self.lock:
            self.stopping = True
            for child in self.running:
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass


CHILDREN = Children()


def checkout_files():
    """The checkout's files as git lists them: tracked ones and new ones not
    ignored, those deleted but not yet committed left out."""
    listed = subprocess.run(['git', '-C', SOURCE, 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                            capture_output=True, check=True).stdout
    return [name for name in listed.decode().split('\0') if name and os.path.lexists(os.path.join(SOURCE, name))]


def build_type(build):
    """The build type of BUILD_DIR's cache, RelWithDebInfo without one."""
    try:
        with open(os.path.join(build, 'CMakeCache.txt'), encoding='utf-8') as cache:
            for line in cache:
                if line.startswith('CMAKE_BUILD_TYPE:'):
                    return line.split('=', 1)[1].strip() or 'RelWithDebInfo'
    except FileNotFoundError:
        pass
    return 'RelWithDebInfo'


def compiler_cache():
    """The environment of the compiler cache the workers share with the
    build of the checkout (tools/build.sh), or None without ccache: paths
    below the checkout, where the copies are, are hashed as relative ones
    and the build folder is left out of the hash, so that each copy's build
    finds what the checkout's, or the first copy's, compiled."""
    if not shutil.which('ccache'):
        return None
    return dict(os.environ, CCACHE_BASEDIR=SOURCE, CCACHE_NOHASHDIR='1')


# The tests end at their first failure: one settles a fault.
FAILFAST = dict(TOLVARA_TEST_FAILFAST='1', GTEST_FAIL_FAST='1')


class Worker:
    """A copy of the sources and a build of it, for one fault at a time."""

    def __init__(self, folder, jobs, cache):
        # Laid out as the checkout is, its build folder inside it: the
        # compiler cache sees the same relative paths.
        self.source = os.path.join(folder, 'src')
        self.build = os.path.join(self.source, 'build')
        self.pristine = os.path.join(folder, 'pristine')
        self.jobs = str(jobs)
        self.cache = cache
        self.numbers = None

    def prepare(self, files, kind, build_jobs=None):
        for name in files:
            target = os.path.join(self.source, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, name), target, follow_symlinks=False)
        launcher = ['-DCMAKE_CXX_COMPILER_LAUNCHER=ccache', '-DCMAKE_C_COMPILER_LAUNCHER=ccache'] if self.cache else []
        configured = CHILDREN.run(['cmake', '-S', self.source, '-B', self.build, f'-DCMAKE_BUILD_TYPE={kind}',
                                   *launcher], capture_output=True, text=True, env=self.cache)
        if configured.returncode != 0:
            raise RuntimeError(f'mutants: cannot configure {self.build}:\n{configured.stderr[-2000:]}')
        self.build_targets(WORKER_TARGETS, build_jobs)
        os.makedirs(self.pristine)
        for target, built in BUILT.items():
            shutil.copy2(os.path.join(self.build, built), os.path.join(self.pristine, target))

    def build_targets(self, targets, jobs=None):
        built = CHILDREN.run(['cmake', '--build', self.build, '-j', str(jobs or self.jobs), '--target', *targets],
                             capture_output=True, text=True, env=self.cache)
        if built.returncode != 0:
            raise subprocess.CalledProcessError(built.returncode, built.args, built.stdout, built.stderr)

    def rebuild(self, mutant):
        """Puts the copy's source file as it is now where the tests find it."""
        targets = built_into(mutant.file)
        if targets:
            self.build_targets(targets)
        elif mutant.file.startswith('tests/'):
            # The tests read their own helpers from the copy's sources.
            return
        else:
            shutil.copyfile(os.path.join(self.source, mutant.file),
                            os.path.join(self.build, 'work', os.path.basename(mutant.file)))

    def put_back(self, mutant):
        """Puts back what the tests find as the sources are: a script is copied
        again, and a program is the copy kept from when the build was made
        (its objects are rebuilt by the next build that needs them)."""
        targets = built_into(mutant.file)
        if not targets:
            self.rebuild(mutant)
            return
        for target in targets:
            shutil.copy2(os.path.join(self.pristine, target), os.path.join(self.build, BUILT[target]))

    def test_names(self):
        """The tests of the copy's build by their numbers, read once."""
        if self.numbers is None:
            listed = CHILDREN.run(['ctest', '--test-dir', self.build, '-N'], capture_output=True, text=True)
            self.numbers = {}
            for line in listed.stdout.splitlines():
                found = re.match(r'\s*Test\s+#(\d+): (.*)$', line)
                if found:
                    self.numbers[found.group(2).strip()] = found.group(1)
        return self.numbers

    def passes(self, tests, jobs=None, excluded=None, first_for=None):
        """Whether the tests TESTS (a CTest pattern) pass, EXCLUDED left
        out; with FIRST_FOR, a fault's file, its own tests (tests_of) run
        first, and the rest only when they pass."""
        chosen = [name for name in self.test_names()
                  if re.search(tests, name) and not (excluded and re.search(excluded, name))]
        if not chosen:
            # A choice of tests that names none is a mistake of this run, not a pass.
            raise RuntimeError(f'mutants: no test matches {tests}')
        first = tests_of(first_for, chosen) if first_for else []
        rest = [name for name in chosen if name not in first]
        return all(self.pass_all(group, jobs) for group in (first, rest) if group)

    def pass_all(self, names, jobs=None):
        # A fault that makes a test loop must not hold the run.
        numbers = ','.join(self.test_names()[name] for name in names)
        command = ['ctest', '--test-dir', self.build, '-I', f'0,0,0,{numbers}', '-j', jobs or self.jobs,
                   '--stop-on-failure', '--timeout', '300', '--no-tests=error']
        ran = CHILDREN.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=dict(self.cache or os.environ, **FAILFAST))
        return ran.returncode == 0

    def verdict(self, mutant, sandbox, sandbox_lock):
        """Applies MUTANT to the copy, runs the tests, and puts the copy back:
        'killed', 'killed by the sandbox tests', 'SURVIVED' or None when the
        fault does not build."""
        path = os.path.join(self.source, mutant.file)
        with open(path, 'rb') as source:
            original = source.read()
        try:
            with open(path, 'wb') as source:
                source.write(original.replace(mutant.find.encode(), mutant.replace.encode()))
            try:
                self.rebuild(mutant)
            except subprocess.CalledProcessError:
                return None
            if mutant.file in EXECUTABLE_SOURCES:
                fast = self.passes(EXECUTABLE_TESTS)
            elif mutant.file.startswith(TOOL_LAYERS):
                fast = self.passes(TOOL_FAST_TESTS, excluded=TOOL_FAST_EXCLUDED, first_for=mutant.file)
            else:
                fast = self.passes(FAST_TESTS, first_for=mutant.file)
            if not fast:
                return 'killed'
            if sandbox and not mutant.file.startswith(TOOL_LAYERS):
                # One sandbox network at a time.
                with sandbox_lock:
                    if not self.passes(SANDBOX_TESTS, '1'):
                        return 'killed by the sandbox tests'
            return 'SURVIVED'
        finally:
            with open(path, 'wb') as source:
                source.write(original)
            self.put_back(mutant)


def in_parallel(count, function, items):
    """FUNCTION of each item on COUNT threads, the results in order; a
    failure or an interruption ends what the others started."""
    pool = concurrent.futures.ThreadPoolExecutor(count)
    try:
        return list(pool.map(function, items))
    except BaseException:
        CHILDREN.end_all()
        raise
    finally:
        pool.shutdown(wait=True, cancel_futures=True)


def processors():
    """The processors this run may use (taskset's, where it is pinned)."""
    return len(os.sched_getaffinity(0))


def default_jobs():
    return max(1, min(8, processors() // 2))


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
    if not mutants:
        sys.exit('mutants: no fault to apply')
    count = max(1, min(arguments.jobs or default_jobs(), len(mutants)))
    # Each worker's tests share the processors with the others'; most of
    # them wait more than they compute.
    test_jobs = max(2, 2 * processors() // count)
    started = time.monotonic()
    # Below the checkout (in a folder git ignores), for the compiler cache.
    os.makedirs(os.path.join(SOURCE, 'build-mutants'), exist_ok=True)
    folder = tempfile.mkdtemp(prefix='run.', dir=os.path.join(SOURCE, 'build-mutants'))
    try:
        cache = compiler_cache()
        workers = [Worker(os.path.join(folder, f'w{n}'), test_jobs, cache) for n in range(count)]
        files = checkout_files()
        kind = build_type(os.path.abspath(arguments.build))
        # With a cache, the first copy is built alone, on every processor,
        # and the others from what it compiled.
        rest = workers
        if cache:
            workers[0].prepare(files, kind, processors())
            rest = workers[1:]
        if rest:
            in_parallel(len(rest), lambda worker: worker.prepare(files, kind), rest)
        made = time.monotonic() - started
        if not workers[0].passes(FAST_TESTS) or not workers[0].passes(TOOL_FAST_TESTS, excluded=TOOL_FAST_EXCLUDED):
            sys.exit('mutants: the tests fail on the sources as they are; nothing to measure')
        print(f'mutants: {count} copies of the sources built in {made:.0f} s; {len(mutants)} faults', flush=True)
        verdicts = run_faults(workers, mutants, arguments.sandbox)
    finally:
        CHILDREN.end_all()
        shutil.rmtree(folder, ignore_errors=True)
    seconds = time.monotonic() - started
    survived = [m for m in mutants if verdicts[m.number] == 'SURVIVED']
    broken = [m for m in mutants if verdicts[m.number] is None]
    for mutant in survived:
        print(f'#{mutant.number:<3} {"SURVIVED":<28} {mutant.fault}  ({mutant.file})')
    for mutant in broken:
        print(f'#{mutant.number:<3} {"DOES NOT BUILD":<28} {mutant.fault}  ({mutant.file}): mend the list')
    killed = len(mutants) - len(survived) - len(broken)
    print(f'mutants: {killed} killed, {len(survived)} survived, in {seconds:.0f} s with {count} workers')
    return 1 if survived or broken else 0


def run_faults(workers, mutants, sandbox):
    """Gives each fault to the next free worker; returns each fault's verdict
    by its number, printing each as it comes."""
    free = list(workers)
    free_lock = threading.Lock()
    sandbox_lock = threading.Lock()
    print_lock = threading.Lock()

    def one(mutant):
        with free_lock:
            worker = free.pop()
        started = time.monotonic()
        try:
            verdict = worker.verdict(mutant, sandbox, sandbox_lock)
        finally:
            with free_lock:
                free.append(worker)
        took = time.monotonic() - started
        with print_lock:
            print(f'#{mutant.number:<3} {verdict or "DOES NOT BUILD":<28} {mutant.fault}  ({mutant.file}, {took:.0f} s)',
                  flush=True)
        return mutant.number, verdict

    return dict(in_parallel(len(workers), one, mutants))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--jobs', type=int, help='how many faults at once (default: half the processors, at most 8)')
    parser.add_argument('--sandbox', action='store_true', help='try survivors on the sandbox network (root)')
    parser.add_argument('--only', type=int, action='append', help='run only the fault of this number')
    parser.add_argument('--check', action='store_true', help='only check that every fault applies to the sources')
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)
    try:
        return run(parser.parse_args())
    except (Interrupted, KeyboardInterrupt):
        CHILDREN.end_all()
        print('mutants: interrupted; the copies are removed and the checkout was not changed', file=sys.stderr)
        return 130


if __name__ == '__main__':
    sys.exit(main())
