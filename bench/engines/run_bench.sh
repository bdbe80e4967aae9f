#!/bin/bash
# Usage: run_bench.sh BIN_DIR WORK_DIR [CORPUS_MB]
# Makes the corpus (text, binaries, already-compressed files copied from this machine), then times
# creating, testing and extracting with zip/unzip, 7z and ours in one run, and prints the figures.
set -euo pipefail
bin=$(realpath "$1")
work=$(realpath -m "$2")
limit_mb=${3:-400}
corpus=$work/corpus
mkdir -p "$work"
cd "$work"

copy_some() {  # copy_some DEST MB FIND-ARGS...: regular files up to MB megabytes
  local dest=$1 mb=$2
  shift 2
  mkdir -p "$corpus/$dest"
  find "$@" -type f -readable -size -64M -print0 2>/dev/null | sort -z |
    python3 -c '
import os, shutil, sys
dest, budget = sys.argv[1], int(sys.argv[2]) << 20
for i, p in enumerate(sys.stdin.buffer.read().split(b"\0")):
    if not p or budget <= 0: continue
    try:
        n = os.path.getsize(p)
        q = os.path.join(dest, "%05d-%s" % (i, os.path.basename(p).decode(errors="replace")))
        shutil.copyfile(p, q); budget -= n
    except OSError: pass' "$corpus/$dest" "$mb"
}

if [ ! -d "$corpus" ]; then
  copy_some text $((limit_mb * 35 / 100)) /usr/share/doc /usr/share/common-licenses /usr/include \( -name '*.h' -o -name '*.txt' -o -name 'copyright' -o -name '*.html' -o ! -name '*.*' \)
  copy_some binaries $((limit_mb * 45 / 100)) /usr/lib/x86_64-linux-gnu /usr/bin -name '*'
  copy_some packed $((limit_mb * 20 / 100)) /usr/share /usr/lib \( -name '*.gz' -o -name '*.png' -o -name '*.jar' -o -name '*.xz' -o -name '*.zip' \)
fi
echo "corpus: $(du -sm "$corpus" | cut -f1) MB in $(find "$corpus" -type f | wc -l) files; $(nproc) cores"

declare -A wall
run() {  # run LABEL COMMAND...: wall seconds, peak memory
  local label=$1
  shift
  sync
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$work/mem.$label" "$@" >/dev/null 2>"$work/err.$label" || {
    echo "$label failed:"; cat "$work/err.$label"; exit 1; }
  t1=$(date +%s.%N)
  wall[$label]=$(echo "$t1 - $t0" | bc)
  printf "  %-18s %8.2f s  %6d MiB peak\n" "$label" "${wall[$label]}" $(( $(cat "$work/mem.$label") / 1024 ))
}
size() { stat -c %s "$1"; }
ratio() { echo "scale=3; $1 / $2" | bc; }

rm -rf out-* *.zip names.lst
cd "$corpus"
echo "create (default level):"
run zip zip -qr "$work/info.zip" .
run 7z 7z a -tzip -mmt=on -bd -bso0 "$work/7z.zip" .
run ours "$bin/pkzip" -a -rp "$work/ours.zip" '*.*' -w -q
echo "create (maximum):"
run zip-9 zip -qr9 "$work/info9.zip" .
run ours-ex "$bin/pkzip" -a -rp -ex "$work/ours9.zip" '*.*' -w -q
cd "$work"
echo "test:"
run unzip-t unzip -tq info.zip
run ours-t "$bin/pkunzip" -t ours.zip -q
echo "extract:"
mkdir -p out-unzip out-ours
run unzip bash -c "cd out-unzip && unzip -qo ../info.zip"
run ours-x bash -c "cd out-ours && '$bin/pkunzip' -d -o ../ours.zip -q"
diff -r out-ours "$corpus" >/dev/null && echo "  extracted tree equals the corpus"
echo "delete every other member, named in a list:"
unzip -Z1 ours.zip | awk 'NR % 2' > names.lst
cp ours.zip del-ours.zip
cp info.zip del-info.zip
run zip-d bash -c "zip -q -d del-info.zip -@ < names.lst"
run ours-d "$bin/pkzip" -d del-ours.zip @names.lst -q
[ "$(unzip -Z1 del-ours.zip)" = "$(unzip -Z1 ours.zip | awk 'NR % 2 == 0')" ] && echo "  exactly the other members are left"

echo "one large file (1 GiB):"
mkdir -p large
if [ ! -f large/one.bin ]; then
  python3 - "$corpus/binaries" large/one.bin <<'PY'
import os, sys
src, dest, want = sys.argv[1], sys.argv[2], 1 << 30
names = sorted(os.listdir(src))
with open(dest, "wb") as out:
    while out.tell() < want:
        for n in names:
            data = open(os.path.join(src, n), "rb").read()[: want - out.tell()]
            out.write(data)
            if out.tell() >= want:
                break
PY
fi
cd large
/usr/bin/time -f "  ours: %e s wall, %U s user, %S s system, %P CPU, %M KiB peak" "$bin/pkzip" -a "$work/large.zip" one.bin -q
cd "$work"
rm -f large.zip

echo "figures:"
echo "  create time ours/zip:        $(ratio "${wall[ours]}" "${wall[zip]}") (goal <= 0.5)"
echo "  create time ours/7z:         $(ratio "${wall[ours]}" "${wall[7z]}") (goal <= 1)"
echo "  archive size ours/zip:       $(ratio "$(size ours.zip)" "$(size info.zip)") (goal <= 1.01)"
echo "  maximum size ours -ex/zip -9: $(ratio "$(size ours9.zip)" "$(size info9.zip)") (goal <= 1)"
echo "  test time ours/unzip -t:     $(ratio "${wall[ours-t]}" "${wall[unzip-t]}") (goal <= 0.5)"
echo "  extract time ours/unzip:     $(ratio "${wall[ours-x]}" "${wall[unzip]}") (goal <= 0.5)"
echo "  delete by name ours/zip -d:  $(ratio "${wall[ours-d]}" "${wall[zip-d]}")"
