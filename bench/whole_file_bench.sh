#!/bin/sh
# Runs each case of whole_file_bench in a process of its own, so that each peak-memory figure is that case's
# own, and prints one table: reader, file, seconds, peak resident MiB and what the reader kept (the figures
# are also kept in BUILD_DIR/whole_file_bench_results). A case whose process fails (out of memory under a
# limit set with ulimit -v, say) is listed with the end of its standard error.
# Usage: bench/whole_file_bench.sh BUILD_DIR [FILTER]
#   BUILD_DIR  a Release build with -DVELTRO_BUILD_BENCH=ON
#   FILTER     a --benchmark_filter of the cases to run (all by default)
# The files (64 MiB each, 200 MiB for the nickname table) are made once in $TMPDIR/veltro_whole_file_bench.
set -eu
build=${1:?usage: whole_file_bench.sh BUILD_DIR [FILTER]}
filter=${2:-.}
bench=$build/bin/whole_file_bench
out=$build/whole_file_bench_results
rm -rf "$out"
mkdir -p "$out"
for case in $("$bench" --benchmark_list_tests --benchmark_filter="$filter"); do
    name=$(echo "$case" | tr '/:' '__')
    start=$(date +%s.%N)
    if ! "$bench" --benchmark_filter="^$case\$" --benchmark_out="$out/$name.json" --benchmark_out_format=json \
        >/dev/null 2>"$out/$name.stderr"; then
        end=$(date +%s.%N)
        printf '%s %s %s\n' "$case" "$(echo "$end - $start" | bc)" "$(tail -c 200 "$out/$name.stderr" | tr '\n' ' ')" \
            >"$out/$name.failed"
        rm -f "$out/$name.json"
    fi
done
python3 - "$out" <<'PY'
import glob, json, os, sys
readers = ["configuration", "options.ini", "veltro.his", "record layout", "field list", "nickname table"]
files = ["64 MiB of LF", "64 MiB of CR LF", "64 MiB of a=b LF", "64 MiB of a=b CR LF",
         "1 Mi lines of 64 bytes (at both bounds)", "200 MiB of one line"]
rows = []
for path in glob.glob(os.path.join(sys.argv[1], "*.json")):
    for b in json.load(open(path))["benchmarks"]:
        parts = b["name"].split("/")
        rows.append((int(parts[1]), int(parts[2]), "%.2f" % b["real_time"], "%.0f" % b["peak_MiB"],
                     "%.0f" % b["kept"]))
for path in glob.glob(os.path.join(sys.argv[1], "*.failed")):
    case, seconds, why = open(path).read().split(" ", 2)
    parts = case.split("/")
    rows.append((int(parts[1]), int(parts[2]), "%.2f" % float(seconds), "-", "failed: " + why.strip()))
rows.sort()
print("| reader | file | s | peak MiB | kept |")
print("|---|---|---|---|---|")
for r, f, s, peak, kept in rows:
    print("| %s | %s | %s | %s | %s |" % (readers[r], files[f], s, peak, kept))
PY
