"""Extraction of the read-only formats: the internal engine beside bsdtar and 7-Zip on the same files.

Usage: formats_bench.py EXTRACT_PROGRAM WORK_DIR

Environment: ROUNDS (default 3), MIB (the tar.gz's data, default 1024).

Made once in WORK_DIR: a tree of a few big files (MIB MiB, text-like blocks mixed with random ones)
packed as a tar.gz, and a corpus of many small and medium files packed as a 7z. Every row runs its
programs round-robin for ROUNDS rounds, each into a fresh directory; the figures are medians of wall
time and CPU time (user + system, from wait4). Every extraction is compared with its source tree by
diff -r, so a fast wrong result stops the run.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

MiB = 1 << 20


def text_pool(rng, size):
    words = [''.join(rng.choice('etaoinshrdlucmfwypvbgkqjxz') for _ in range(rng.randint(2, 9)))
             for _ in range(3000)]
    line, out, total = [], [], 0
    while total < size:
        line = ' '.join(rng.choice(words) for _ in range(rng.randint(4, 14))) + '\n'
        out.append(line)
        total += len(line)
    return ''.join(out).encode()[:size]


def write_mixed(path, size, rng, pool, block=64 * 1024):
    """Text-like blocks cut from the pool at random places, one block in three random bytes."""
    with open(path, 'wb') as out:
        left = size
        while left:
            n = min(block, left)
            if rng.random() < 1 / 3:
                out.write(rng.randbytes(n))
            else:
                at = rng.randrange(len(pool) - n)
                out.write(pool[at:at + n])
            left -= n


def build(path, make):
    """Runs make(part) once; the finished name appears only when it is complete."""
    if os.path.exists(path):
        return
    part = path + '.part'
    shutil.rmtree(part, ignore_errors=True)
    if os.path.exists(part):
        os.remove(part)
    make(part)
    os.rename(part, path)


def make_big_tree(tree, total, rng, pool):
    os.makedirs(os.path.join(tree, 'Data Set'))
    sizes = [total // 2, total // 4, total // 8, total - total // 2 - total // 4 - total // 8]
    for i, size in enumerate(sizes):
        write_mixed(os.path.join(tree, 'Data Set', 'Part %d.bin' % i), size, rng, pool)


def make_corpus(tree, rng, pool):
    """About 6,000 files in 120 folders: most of 100 B to 16 KiB, some of 64 KiB to 2 MiB."""
    for d in range(120):
        folder = os.path.join(tree, 'dir%03d' % d, 'Sub Folder' if d % 3 == 0 else 'sub')
        os.makedirs(folder)
        for f in range(50):
            size = rng.randint(64 * 1024, 2 * MiB) if f % 25 == 0 else rng.randint(100, 16 * 1024)
            write_mixed(os.path.join(folder, 'File_%02d%s' % (f, '.TXT' if f % 2 else '.txt')), size, rng, pool)


def run(command):
    """Wall and CPU seconds of one run, from wait4; a failure stops the benchmark."""
    start = time.perf_counter()
    p = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('%s failed: %s' % (' '.join(command), err.decode(errors='replace')))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    extract, work = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    rounds = int(os.environ.get('ROUNDS', '3'))
    total = int(os.environ.get('MIB', '1024')) * MiB
    os.makedirs(work, exist_ok=True)
    rng = random.Random(32)
    pool = text_pool(rng, 4 * MiB)

    big = os.path.join(work, 'big-%d' % (total // MiB))
    build(big, lambda part: make_big_tree(part, total, rng, pool))
    targz = big + '.tar.gz'
    build(targz, lambda part: subprocess.run(['tar', '-czf', part, '-C', big, '.'], check=True))
    corpus = os.path.join(work, 'corpus')
    build(corpus, lambda part: make_corpus(part, rng, pool))
    sevenz = corpus + '.7z'
    build(sevenz, lambda part: subprocess.run(['7z', 'a', '-t7z', '-bd', '-bso0', part, '.'],
                                              cwd=corpus, check=True))

    def sizes(tree):
        names = [os.path.join(t, n) for t, _, f in os.walk(tree) for n in f]
        return len(names), sum(os.path.getsize(n) for n in names)

    for label, archive, tree in [('tar.gz', targz, big), ('7z', sevenz, corpus)]:
        files, data = sizes(tree)
        print('%s: %d files, %.0f MiB of data, archive %.0f MiB' %
              (label, files, data / MiB, os.path.getsize(archive) / MiB))

    out = os.path.join(work, 'out')
    rows = [('tar.gz', targz, big, [('ours', lambda t: [extract, targz, t]),
                                    ('bsdtar -xf', lambda t: ['bsdtar', '-xf', targz, '-C', t])]),
            ('7z', sevenz, corpus, [('ours', lambda t: [extract, sevenz, t]),
                                    ('bsdtar -xf', lambda t: ['bsdtar', '-xf', sevenz, '-C', t]),
                                    ('7z x', lambda t: ['7z', 'x', '-y', '-bd', '-bso0', '-o' + t, sevenz])])]
    print('%d rounds, medians; every extraction compared with its source by diff -r' % rounds)
    print('%-8s %-12s %9s %9s %7s' % ('archive', 'program', 'wall s', 'CPU s', 'vs ours'))
    for label, archive, tree, programs in rows:
        times = {name: ([], []) for name, _ in programs}
        for _ in range(rounds):
            for name, command in programs:
                shutil.rmtree(out, ignore_errors=True)
                os.makedirs(out)
                wall, cpu = run(command(out))
                if subprocess.run(['diff', '-r', '-q', tree, out], stdout=subprocess.DEVNULL).returncode:
                    sys.exit('%s on %s: the extracted tree differs from the source' % (name, label))
                times[name][0].append(wall)
                times[name][1].append(cpu)
        ours = statistics.median(times['ours'][0])
        for name, _ in programs:
            wall, cpu = (statistics.median(v) for v in times[name])
            print('%-8s %-12s %9.2f %9.2f %6.2fx' % (label, name, wall, cpu, wall / ours))
    shutil.rmtree(out, ignore_errors=True)


main()
