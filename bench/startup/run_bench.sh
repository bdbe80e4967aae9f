#!/bin/bash
# usage: run_bench.sh BIN_DIR WORK_DIR [RUNS]
# Times five starts of kx52 on one archive of 10,000 members, from the start of the process to the
# moment the automation interface reports the program idle (the frame and the archive window made
# and painted), on the headless back end.
set -euo pipefail
bin=$1 work=$2 runs=${3:-5}
rm -rf "$work"
mkdir -p "$work/program" "$work/data"
chmod 700 "$work"
cp "$bin/kx52" "$bin/libkxplatform.so" "$bin/libkxsdl.so" "$bin/libkxdraw.so" "$bin/kxkbdtrp.exe" "$work/program/"
python3 - "$work/data/big.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(10000):
        z.writestr(f"dir{i % 50}/member{i:05d}.txt", f"member {i}\n")
PY
times=()
for run in $(seq "$runs"); do
  rm -f "$work/program/kx52.ini" "$work/automation"
  start=$(date +%s%N)
  KX_HEADLESS=1 KX_WINDIR="$work" XDG_RUNTIME_DIR="$work" KX_AUTOMATION="$work/automation" \
    "$work/program/kx52" "$work/data/big.zip" >/dev/null 2>"$work/kx52.log" &
  pid=$!
  KX_AUTOMATION="$work/automation" "$bin/kxauto" --wait 60 idle
  end=$(date +%s%N)
  rows=$(KX_AUTOMATION="$work/automation" "$bin/kxauto" tree | python3 -c \
    "import json,sys
def walk(n):
    for c in n:
        if c['class'] == 'kxlistbox' and c['id'] == 1000: print(len(c['items']))
        walk(c.get('children', []))
walk(json.load(sys.stdin))")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  times+=($(( (end - start) / 1000000 )))
  echo "run $run: $(( (end - start) / 1000000 )) ms to the first idle frame, $rows rows in the archive pane"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "startup with 10,000 members: median ${sorted[$(( runs / 2 ))]} ms over $runs runs"
