"""Makes the ZIP archives of the catalogue tests with Python's zipfile: make_zip.py KIND PATH."""
import os
import random
import struct
import sys
import zipfile


def dates(path):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, when in [('Last1999.txt', (1999, 12, 31, 23, 59, 58)),
                           ('Y2001.txt', (2001, 6, 15, 0, 0, 0)),
                           ('Noon.txt', (1995, 3, 4, 12, 30, 0)),
                           ('Morning.txt', (2003, 11, 9, 1, 5, 0)),
                           ('Evening.txt', (2024, 2, 29, 13, 7, 0)),
                           ('Epoch.txt', (1980, 1, 1, 11, 59, 0))]:
            z.writestr(zipfile.ZipInfo(name, when), name * 20)


def ratios(path):
    rnd = random.Random(7)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('Random.bin', bytes(rnd.getrandbits(8) for _ in range(20)))
        z.writestr('Zeros.bin', bytes(100000))
        z.writestr('Empty.txt', b'')
        z.writestr(zipfile.ZipInfo('Stored.txt'), b'abc' * 10)


def comments(path):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, comment in [('Docs/Notes.TXT', b'short note'), ('Long.dat', bytes(range(256)) * 20),
                              ('src/Main.c', b''), ('Last.txt', b'final\r\nline')]:
            info = zipfile.ZipInfo(name, (2010, 5, 6, 7, 8, 10))
            info.comment = comment
            z.writestr(info, name.encode() * 3)
        z.comment = b'Title of the archive\r\nsecond line ' + b'x' * 4970


def names(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('Caf\u00e9/\u00dcber.TXT', b'utf8 flagged')
        z.writestr('OEMxy/z.txt', b'oem')
        z.writestr('Dir/' + 'n' * 300 + '.txt', b'long')
        z.writestr('Tab\tand\rCR.txt', b'control characters')
    # Code page 437 bytes without the UTF-8 flag, in the local and the central header.
    with open(path, 'rb') as f:
        data = f.read()
    with open(path, 'wb') as f:
        f.write(data.replace(b'OEMxy/z.txt', b'OEM\x82\x9a/\xe1.txt'))


def empty(path):
    zipfile.ZipFile(path, 'w').close()


def empty_commented(path):
    with zipfile.ZipFile(path, 'w') as z:
        z.comment = b'nothing inside'


def many(path):
    """A central directory of several megabytes; some members carry comments of up to 60,000 bytes,
    so that headers of every size start and end anywhere in it."""
    with zipfile.ZipFile(path, 'w') as z:
        for i in range(70000):
            info = zipfile.ZipInfo('d%02d/F%05d.txt' % (i % 37, i))
            if i % 4999 == 17:
                info.comment = (b'comment %05d ' % i) * (i % 4500)
            z.writestr(info, b'')


def streamed(path):
    # A stream that cannot seek makes zipfile write data descriptors.
    class Pipe:
        def __init__(self, f):
            self.f = f
        def write(self, b):
            return self.f.write(b)
        def flush(self):
            self.f.flush()
    with open(path, 'wb') as f:
        with zipfile.ZipFile(Pipe(f), 'w', zipfile.ZIP_DEFLATED) as z:
            for i in range(3):
                z.writestr('Part%d.txt' % i, b'streamed data ' * (i + 1) * 50)


def huge(path):
    # One deflated member that claims 5 GB of output and sits past 4 GiB nowhere: ZIP64 sizes in
    # the central directory, a ZIP64 end record and its locator.
    name = b'Huge.bin'
    data = b'\x03\x00'
    usize = 5_000_000_000
    local = struct.pack('<IHHHHHIIIHH', 0x04034B50, 45, 0, 8, 0, 0x21, 0, len(data), 0xFFFFFFFF, len(name), 20)
    local += name + struct.pack('<HHQQ', 1, 16, usize, len(data)) + data
    extra = struct.pack('<HHQ', 1, 8, usize)
    central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 45, 45, 0, 8, 0, 0x21, 0, len(data), 0xFFFFFFFF,
                          len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
    cd_off = len(local)
    z64 = struct.pack('<IQHHIIQQQQ', 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(central), cd_off)
    loc = struct.pack('<IIQI', 0x07064B50, 0, cd_off + len(central), 1)
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 1, 1, len(central), cd_off, 0)
    with open(path, 'wb') as f:
        f.write(local + central + z64 + loc + end)


def oversized(path):
    # 200 members that share one local header and each claim 9 * 10^16 bytes: 1.8 * 10^19 in all,
    # more than 63 bits hold.
    name = b'Big.bin'
    local = struct.pack('<IHHHHHIIIHH', 0x04034B50, 45, 0, 8, 0, 0x21, 0, 0, 0, len(name), 0) + name
    extra = struct.pack('<HHQ', 1, 8, 9 * 10 ** 16)
    entry = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 45, 45, 0, 8, 0, 0x21, 0, 0, 0xFFFFFFFF,
                        len(name), len(extra), 0, 0, 0, 0, 0) + name + extra
    central = entry * 200
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 200, 200, len(central), len(local), 0)
    with open(path, 'wb') as f:
        f.write(local + central + end)


def beyond4g(path):
    # Members whose local headers lie past 4 GiB, behind a sparse run of zeros.
    with open(path, 'wb') as f:
        f.truncate(5 * 1024 ** 3)
    with zipfile.ZipFile(path, 'a') as z:
        z.writestr('Beyond.txt', b'past four gigabytes')
        info = zipfile.ZipInfo('Far/Second.txt', (2030, 7, 8, 9, 10, 0))
        info.comment = b'far comment'
        z.writestr(info, b'x' * 100)


globals()[sys.argv[1]](sys.argv[2])
