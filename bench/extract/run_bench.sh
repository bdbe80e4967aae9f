#!/bin/bash
# Usage: run_bench.sh BIN_DIR WORK_DIR [CORPUS_DIR]
# Zips the corpus (the engine benchmark's, or a small one made here), then extracts every member
# with unzip, and with the program's Extract command on the internal route and on the DOS route:
# the program runs under Xvfb, driven by kxauto; its time runs from the command to the idle queue.
set -euo pipefail
bin=$(realpath "$1")
work=$(realpath -m "$2")
corpus=${3:-}
rm -rf "$work"
mkdir -p "$work"
chmod 700 "$work"
cd "$work"
if [ -z "$corpus" ] || [ ! -d "$corpus" ]; then
  corpus=$work/corpus
  mkdir -p "$corpus"
  cp -r /usr/share/doc "$corpus/doc" 2>/dev/null || true
  find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -size -8M -name '*.so*' | head -300 | xargs -I{} cp {} "$corpus/" 2>/dev/null || true
fi
(cd "$corpus" && zip -qr "$work/corpus.zip" .)
echo "archive: $(du -m corpus.zip | cut -f1) MB, $(unzip -Z1 corpus.zip | grep -vc '/$') files, $(du -sm "$corpus" | cut -f1) MB unpacked"

program=$work/program
mkdir -p "$program"
for f in kx52 libkxplatform.so libkxsdl.so libkxdraw.so kxkbdtrp.exe KXDLL2.DLL pkunzip; do cp "$bin/$f" "$program/"; done

elapsed() { echo "$2 - $1" | bc; }

t0=$(date +%s.%N)
mkdir out-unzip && (cd out-unzip && unzip -qo ../corpus.zip)
t1=$(date +%s.%N)
printf "  %-22s %8.2f s\n" "unzip" "$(elapsed "$t0" "$t1")"

for route in internal dos; do
  out=$work/out-$route
  mkdir -p "$out"
  pkzip=Off; [ $route = dos ] && pkzip=On
  printf '[Confirmation]\ntarget_dir=False\n[Defaults]\nTarget=C:%s\n[switches]\nuse_pkzip=%s\nrestore_subdirs=On\n' \
    "${out//\//\\}" "$pkzip" > "$program/kx52.ini"
  export KX_AUTOMATION=$work/automation KX_WINDIR=$work XDG_RUNTIME_DIR=$work KX_TERMINAL=/nonexistent
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    cd "$1" && "$2/kx52" corpus.zip 2>/dev/null &
    pid=$!
    auto="$3/kxauto"
    "$auto" --wait 30 idle
    frame=$("$auto" tree | python3 -c "import json,sys; print(next(w[\"handle\"] for w in json.load(sys.stdin) if w[\"class\"]==\"Kestrix5\"))")
    "$auto" command "$frame" 913 send
    t0=$(date +%s.%N)
    "$auto" command "$frame" 907 send
    while [ -e "$1/program/KX5TEMP/cmndargs" ]; do sleep 0.01; done
    "$auto" idle
    t1=$(date +%s.%N)
    echo "$t0 $t1" > "$1/times"
    "$auto" command "$frame" 906
    wait $pid' _ "$work" "$program" "$bin"
  read -r a b < "$work/times"
  printf "  %-22s %8.2f s\n" "Kestrix, $route" "$(elapsed "$a" "$b")"
  diff -r "$out" out-unzip >/dev/null && echo "    the same tree as unzip gives" || echo "    a tree OTHER than unzip gives"
done
