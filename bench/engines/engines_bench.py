"""The engines against Info-ZIP zip/unzip and 7-Zip, side by side in one run.

Usage: engines_bench.py BIN_DIR WORK_DIR

Environment: ROUNDS (default 3), ROWS (comma-separated row names, default all), CORES (the core
counts of the cores table, default "2,4,8,15" capped at the cores this process may use), STARTS
(default 20: how often the start-up row starts each program a round).

The corpus is made once in WORK_DIR from files of this machine (/usr/include and /usr/share, about
15,000 files and 150 MB, with names that differ only in case), plus one 1 GiB file. Every row runs
its programs round-robin for ROUNDS rounds; the figures are medians of wall time, CPU time (user +
system), the cores kept busy (CPU / wall) and peak memory (resident set), read from wait4.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

MiB = 1 << 20
figures = os.path.join(tempfile.mkdtemp(), 'time')  # GNU time's report, outside every tree measured


def make_corpus(corpus):
    if os.path.isdir(corpus):
        return
    part = corpus + '.part'
    shutil.rmtree(part, ignore_errors=True)
    # (source, file budget, byte budget): real text, headers, manuals and packed files
    for root, files, size in [('/usr/include', 6500, 60 * MiB), ('/usr/share', 9000, 95 * MiB)]:
        for top, dirs, names in os.walk(root):
            dirs.sort()
            for n in sorted(names):
                src = os.path.join(top, n)
                if files <= 0 or size <= 0:
                    break
                try:
                    if os.path.islink(src) or not os.path.isfile(src) or os.path.getsize(src) > 8 * MiB:
                        continue
                    dest = os.path.join(part, root.strip('/').replace('/', '_'), os.path.relpath(src, root))
                    os.makedirs(os.path.dirname(dest), exist_ok=True)
                    shutil.copyfile(src, dest)
                    files -= 1
                    size -= os.path.getsize(src)
                except OSError:
                    pass
    # Names that differ only in case, as real trees have.
    cases = os.path.join(part, 'cases')
    os.makedirs(cases)
    for i in range(9):
        for name in ('readme%d.txt' % i, 'README%d.txt' % i):
            with open(os.path.join(cases, name), 'w') as f:
                f.write(name * (100 + i))
    os.rename(part, corpus)


def make_large(path, source):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    want = 1 << 30
    with open(path + '.part', 'wb') as out:
        while out.tell() < want:
            for top, dirs, names in os.walk(source):
                dirs.sort()
                for n in sorted(names):
                    with open(os.path.join(top, n), 'rb') as f:
                        out.write(f.read()[: want - out.tell()])
                    if out.tell() >= want:
                        break
                if out.tell() >= want:
                    break
    os.rename(path + '.part', path)


def make_small(path):
    """An archive of two small members, for the start-up row."""
    if os.path.exists(path):
        return
    with zipfile.ZipFile(path + '.part', 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('readme.txt', b'a small archive\n' * 20)
        z.writestr('docs/notes.txt', b'notes\n')
    os.rename(path + '.part', path)


def make_many(path, empty):
    """An archive of 100,000 members (empty ones for the test row)."""
    if os.path.exists(path):
        return
    with zipfile.ZipFile(path + '.part', 'w', zipfile.ZIP_DEFLATED) as z:
        for i in range(100_000):
            info = zipfile.ZipInfo('dir%03d/Member_%06d.txt' % (i % 500, i), (2020, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0))
            z.writestr(info, b'' if empty else b'payload %d\n' % i)
    os.rename(path + '.part', path)


def run(command, cwd, stdin=None):
    """Wall seconds, CPU seconds and peak KiB of one run; output discarded. GNU time reports the
    CPU and the peak, as a forked copy of this script would count its own memory."""
    with open(stdin or os.devnull, 'rb') as given:
        start = time.perf_counter()
        p = subprocess.run(['/usr/bin/time', '-f', '%U %S %M', '-o', figures] + command, cwd=cwd,
                           stdin=given, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
    with open(figures) as f:
        last = f.read().split('\n')[-2]
    os.remove(figures)
    if p.returncode != 0:
        sys.exit('%s failed (%d): %s' % (' '.join(command), p.returncode, p.stderr.decode(errors='replace')))
    user, system, kib = last.split()
    return wall, float(user) + float(system), int(kib)


def started(command):
    """Wall and CPU seconds of one short run, spawned and reaped here: GNU time's own start would
    be most of the figure. The peak is not read here, as a spawned copy of this script starts with
    the script's memory counted."""
    with open(os.devnull, 'r+b') as null:
        quiet = [(os.POSIX_SPAWN_DUP2, null.fileno(), fd) for fd in (0, 1, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(command[0], command, os.environ, file_actions=quiet)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('%s failed (%d)' % (' '.join(command), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_utime + usage.ru_stime


def pinned(cores, command):
    return ['taskset', '-c', '0-%d' % (cores - 1)] + command


def main():
    bin_dir, work = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    rounds = int(os.environ.get('ROUNDS', '3'))
    usable = len(os.sched_getaffinity(0))
    core_counts = [c for c in map(int, os.environ.get('CORES', '2,4,8,15').split(',')) if c <= usable]
    pkzip, pkunzip, kxlist = (os.path.join(bin_dir, n) for n in ('pkzip', 'pkunzip', 'kxlist'))
    os.makedirs(work, exist_ok=True)
    corpus = os.path.join(work, 'corpus')
    make_corpus(corpus)
    large = os.path.join(work, 'large', 'one.bin')
    make_large(large, corpus)
    many, empty = os.path.join(work, 'members100k.zip'), os.path.join(work, 'empty100k.zip')
    make_many(many, False)
    make_many(empty, True)
    small = os.path.join(work, 'small.zip')
    make_small(small)
    nfiles = sum(len(f) for _, _, f in os.walk(corpus))
    nbytes = sum(os.path.getsize(os.path.join(t, n)) for t, _, f in os.walk(corpus) for n in f)
    print('corpus: %d files, %.0f MB; %d cores usable; %d rounds' % (nfiles, nbytes / 1e6, usable, rounds))

    z = lambda name: os.path.join(work, name)
    out = lambda name: os.path.join(work, 'out-' + name)

    def fresh(d):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)

    def zip_gone(name):
        return lambda: os.path.exists(z(name)) and os.remove(z(name))

    def copy_for_delete(name):
        def prep():
            shutil.copyfile(z('info.zip'), z('del-' + name + '.zip'))
            names = subprocess.run(['unzip', '-Z1', z('info.zip')], capture_output=True, check=True).stdout
            with open(z('names.lst'), 'wb') as f:
                f.write(b'\n'.join(names.split(b'\n')[::2]) + b'\n')
        return prep

    # row -> [(label, command, cwd, preparation[, stdin])]
    create = [('zip', ['zip', '-qr', z('info.zip'), '.'], corpus, zip_gone('info.zip')),
              ('7z', ['7z', 'a', '-tzip', '-mmt=on', '-bd', '-bso0', z('7z.zip'), '.'], corpus, zip_gone('7z.zip')),
              ('ours', [pkzip, '-a', '-rp', z('ours.zip'), '*.*', '-w', '-q'], corpus, zip_gone('ours.zip'))]
    rows = {
        'create': create,
        'create-max': [('zip -9', ['zip', '-qr9', z('info9.zip'), '.'], corpus, zip_gone('info9.zip')),
                       ('ours -ex', [pkzip, '-a', '-rp', '-ex', z('ours9.zip'), '*.*', '-w', '-q'], corpus, zip_gone('ours9.zip'))],
        'extract': [('unzip', ['unzip', '-qo', z('info.zip')], out('unzip'), lambda: fresh(out('unzip'))),
                    ('7z', ['7z', 'x', '-y', '-bd', '-bso0', z('info.zip')], out('7z'), lambda: fresh(out('7z'))),
                    ('ours', [pkunzip, '-d', '-o', z('info.zip'), '-q'], out('ours'), lambda: fresh(out('ours')))],
        'test': [('unzip -t', ['unzip', '-tq', z('info.zip')], work, None),
                 ('7z t', ['7z', 't', '-bd', '-bso0', z('info.zip')], work, None),
                 ('ours -t', [pkunzip, '-t', z('info.zip'), '-q'], work, None)],
        'list100k': [('unzip -Z1', ['unzip', '-Z1', many], work, None),
                     ('kxlist', [kxlist, many], work, None)],
        'test-empty100k': [('unzip -t', ['unzip', '-tq', empty], work, None),
                           ('ours -t', [pkunzip, '-t', empty, '-q'], work, None)],
        # Start-up: programs that read a two-member archive, each started STARTS times a round.
        'startup': [('unzip -t', ['unzip', '-tq', small], work, None),
                    ('ours -t', [pkunzip, '-t', small, '-q'], work, None),
                    ('unzip -l', ['unzip', '-l', small], work, None),
                    ('kxlist', [kxlist, small], work, None)],
        'delete': [('zip -d', ['zip', '-q', '-d', z('del-info.zip'), '-@'], work, copy_for_delete('info'), z('names.lst')),
                   ('ours -d', [pkzip, '-d', z('del-ours.zip'), '@' + z('names.lst'), '-q'], work, copy_for_delete('ours'))],
        'large': [('zip', ['zip', '-q', z('large-info.zip'), 'one.bin'], os.path.dirname(large), zip_gone('large-info.zip')),
                  ('7z', ['7z', 'a', '-tzip', '-mmt=on', '-bd', '-bso0', z('large-7z.zip'), 'one.bin'], os.path.dirname(large), zip_gone('large-7z.zip')),
                  ('ours', [pkzip, '-a', z('large-ours.zip'), 'one.bin', '-q'], os.path.dirname(large), zip_gone('large-ours.zip'))],
        'large-test': [('unzip -t', ['unzip', '-tq', z('large-info.zip')], work, None),
                       ('ours -t', [pkunzip, '-t', z('large-info.zip'), '-q'], work, None)],
    }
    # The cores table: every count for ours, the single-threaded peers at 2 cores.
    for name, base in [('create', rows['create']), ('extract', rows['extract']), ('test', rows['test'])]:
        rows[name + '@cores'] = [('%s %d' % (label, c), pinned(c, cmd), cwd, prep)
                                 for c in core_counts for label, cmd, cwd, prep in base
                                 if label.startswith('ours') or c == 2]
    wanted = os.environ.get('ROWS', '').split(',') if os.environ.get('ROWS') else list(rows)
    # Rows that read an archive need it made first.
    for name in wanted:
        if name not in rows:
            sys.exit('no row ' + name)
    if not os.path.exists(z('info.zip')):
        run(['zip', '-qr', z('info.zip'), '.'], corpus)
    if any(w.startswith('large-test') for w in wanted) and not os.path.exists(z('large-info.zip')):
        run(['zip', '-q', z('large-info.zip'), 'one.bin'], os.path.dirname(large))

    short_rows, starts = {'startup'}, int(os.environ.get('STARTS', '20'))
    results = {}  # (row, label) -> [(wall, cpu, kib)]
    for r in range(rounds):
        for name in wanted:
            for label, cmd, cwd, prep, *stdin in rows[name]:
                if prep:
                    prep()
                if name in short_rows:
                    peak = run(cmd, cwd)[2]
                    results.setdefault((name, label), []).extend(started(cmd) + (peak,) for _ in range(starts))
                    continue
                subprocess.run(['sync'])
                results.setdefault((name, label), []).append(run(cmd, cwd, *stdin))
        print('round %d of %d done' % (r + 1, rounds), flush=True)

    def med(name, label, i):
        return statistics.median(x[i] for x in results[(name, label)])

    for name in wanted:
        print('\n%s (medians of %d %s)' % (name, rounds * starts if name in short_rows else rounds,
                                           'starts' if name in short_rows else 'rounds'))
        print('  %-16s %9s %9s %7s %9s' % ('', 'wall s', 'CPU s', 'cores', 'peak MiB'))
        for label, *_ in rows[name]:
            w, c, k = (med(name, label, i) for i in range(3))
            print('  %-16s %9.4f %9.4f %7.1f %9.1f' % (label, w, c, c / w, k / 1024))

    def ratio(row, ours, peer):
        if (row, ours) in results and (row, peer) in results:
            print('  %-34s %6.2f' % ('%s: %s / %s' % (row, ours, peer), med(row, ours, 0) / med(row, peer, 0)))

    print('\nratios of median wall time (ours / peer)')
    for row, ours, peers in [('create', 'ours', ['zip', '7z']), ('create-max', 'ours -ex', ['zip -9']),
                             ('extract', 'ours', ['unzip', '7z']), ('test', 'ours -t', ['unzip -t', '7z t']),
                             ('list100k', 'kxlist', ['unzip -Z1']), ('test-empty100k', 'ours -t', ['unzip -t']),
                             ('startup', 'ours -t', ['unzip -t']), ('startup', 'kxlist', ['unzip -l']),
                             ('delete', 'ours -d', ['zip -d']), ('large', 'ours', ['zip', '7z']), ('large-test', 'ours -t', ['unzip -t']),
                             ('create@cores', 'ours 2', ['zip 2']), ('extract@cores', 'ours 2', ['unzip 2']),
                             ('test@cores', 'ours -t 2', ['unzip -t 2'])]:
        for peer in peers:
            ratio(row, ours, peer)
    sizes = [('ours.zip', 'info.zip'), ('ours9.zip', 'info9.zip')]
    for ours, peer in sizes:
        if os.path.exists(z(ours)) and os.path.exists(z(peer)):
            print('  size %-28s %6.3f' % ('%s / %s' % (ours, peer), os.path.getsize(z(ours)) / os.path.getsize(z(peer))))
    if os.path.isdir(out('ours')) and 'extract' in wanted:
        same = subprocess.run(['diff', '-r', out('ours'), corpus], stdout=subprocess.DEVNULL).returncode == 0
        print('  extracted tree %s the corpus' % ('equals' if same else 'DIFFERS FROM'))
    if os.path.exists(z('ours.zip')):
        same = subprocess.run(['unzip', '-tq', z('ours.zip')], stdout=subprocess.DEVNULL).returncode == 0
        print('  unzip -t of our archive: %s' % ('good' if same else 'FAILED'))


main()
