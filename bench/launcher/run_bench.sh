#!/bin/bash
# Usage: run_bench.sh BIN_DIR WORK_DIR [RUNS] [ARCHIVE_MB]
# Times RUNS background launcher runs of `arj l` against RUNS direct runs (the launcher's own cost
# per command), then zip2exe, the self-extractor and pkzipfix on an archive of ARCHIVE_MB megabytes
# against Info-ZIP's unzip.
set -euo pipefail
bin=$1
work=$2
runs=${3:-50}
mb=${4:-200}
rm -rf "$work"
mkdir -p "$work/KX5TEMP" "$work/src" "$work/out" "$work/unzip"
cd "$work"
dos() { echo "C:${1//\//\\}"; }
now() { date +%s.%N; }
secs() { python3 -c "print('%.3f' % ($2 - $1))"; }

echo hello > src/a.txt
(cd src && arj a ../small.arj a.txt >/dev/null)
t0=$(now)
for _ in $(seq "$runs"); do arj l small.arj </dev/null >/dev/null; done
t1=$(now)
for _ in $(seq "$runs"); do
  printf '%s' "C:\\KESTRIX\\ARJ l $(dos "$work/small.arj")" > KX5TEMP/cmndargs
  DISPLAY= "$bin/kxkbdtrp.exe" "$(dos "$work/KX5TEMP")" -B
done
t2=$(now)
direct=$(secs "$t0" "$t1")
launched=$(secs "$t1" "$t2")
echo "arj l, $runs runs: direct ${direct}s, through the launcher ${launched}s," \
  "$(python3 -c "print('%.1f' % (($t2 - $t1 - ($t1 - $t0)) * 1000 / $runs))") ms launcher cost per run"

head -c $((mb * 1024 * 1024 / 2)) /dev/urandom > src/random.bin
head -c $((mb * 1024 * 1024 / 2)) /dev/zero | tr '\0' 'k' > src/text.txt
(cd src && zip -q -1 ../Big.zip random.bin text.txt)
t0=$(now); "$bin/zip2exe" "$(dos "$work/Big.zip")" >/dev/null; t1=$(now)
(cd out && ./../Big.exe >/dev/null); t2=$(now)
(cd unzip && unzip -q ../Big.zip); t3=$(now)
echo "zip2exe of a $(du -m Big.zip | cut -f1) MB archive: $(secs "$t0" "$t1")s;" \
  "the self-extractor extracts it in $(secs "$t1" "$t2")s, unzip in $(secs "$t2" "$t3")s"
cmp out/random.bin unzip/random.bin

python3 - "$work/Big.zip" "$work/Broken.zip" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
central = struct.unpack('<I', data[-6:-2])[0]  # from the end record (no archive comment)
open(sys.argv[2], 'wb').write(data[:central])
PY
t0=$(now); "$bin/pkzipfix" Broken.zip "$(dos "$work")" >/dev/null; t1=$(now)
echo "pkzipfix rebuilds it in $(secs "$t0" "$t1")s"
unzip -tq PKFIXED.ZIP
