"""Times kxlist, unzip -Z1 and zipinfo listing one archive of 100,000 members.

Usage: zip_list_bench.py KXLIST WORKDIR. The archive is made once in WORKDIR and kept. Each program
runs several times; the best and the median wall times are shown, output discarded.
"""
import os
import statistics
import subprocess
import sys
import time
import zipfile

MEMBERS = 100_000
RUNS = 7


def archive(workdir):
    path = os.path.join(workdir, 'members100k.zip')
    if not os.path.exists(path):
        tmp = path + '.part'
        with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED) as z:
            for i in range(MEMBERS):
                info = zipfile.ZipInfo('dir%03d/Member_%06d.txt' % (i % 500, i), (2020, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0))
                info.comment = b'note' if i % 1000 == 0 else b''
                z.writestr(info, b'payload %d\n' % i)
        os.rename(tmp, path)
    return path


def timed(command):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)


def main():
    kxlist, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    path = archive(workdir)
    lines = subprocess.run([kxlist, path], capture_output=True, check=True).stdout.count(b'\r\n')
    print('archive: %s (%d members, %d bytes); kxlist writes %d lines' % (path, MEMBERS, os.path.getsize(path), lines))
    results = {}
    for name, command in [('kxlist', [kxlist, path]), ('unzip -Z1', ['unzip', '-Z1', path]), ('zipinfo', ['zipinfo', path])]:
        results[name] = timed(command)
        print('%-10s best %7.1f ms   median %7.1f ms' % (name, results[name][0] * 1000, results[name][1] * 1000))
    ratio = results['kxlist'][1] / results['unzip -Z1'][1]
    print('kxlist / unzip -Z1 (median): %.2f  (target: at most 0.50)' % ratio)


main()
