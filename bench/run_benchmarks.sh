#!/bin/sh
# Runs the whole-run benchmarks (linkage cases and deduplication at 10^5 and 10^6 records a file) and prints
# one table of their phases. Usage: bench/run_benchmarks.sh BUILD_DIR [--quick]
#   BUILD_DIR  a Release build with -DVELTRO_BUILD_BENCH=ON (its bin/ holds the benchmarks and veltro_datagen)
#   --quick    only the 10^5 runs
# VELTRO_THREADS sets the scoring threads (default: every core); VELTRO_BENCH_LOW_CUTOFF the first-stage cutoff
# (large: quick score only; very negative: every pair fully scored). Results also go to BUILD_DIR/bench_results.
# "pairs/s" is candidate pairs per second of the scoring phase; "pairs/CPU-s" for a linkage is pairs per
# processor second of its scoring loop (without the phase's set-up), with VELTRO_THREADS=1 the rate of one
# core even on a busy machine. Each case's report and log are kept in BUILD_DIR/bench_results/<case>/.
set -eu
build=${1:?usage: run_benchmarks.sh BUILD_DIR [--quick]}
quick=${2:-}
bin=$build/bin
out=$build/bench_results
mkdir -p "$out"
here=$(dirname "$0")

if [ "$quick" = "--quick" ]; then
    link_filter='BM_LinkageRun/100000/'
    dedup_filter='BM_DedupRun/100000/'
else
    link_filter='BM_LinkageRun/'
    dedup_filter='BM_DedupRun/'
fi

data=${TMPDIR:-/tmp}

# Keeps a case's report and log beside its figures, so that two builds' outputs can be compared whole
# (bench/compare_outputs.sh).
keep() {
    mkdir -p "$out/$1"
    cp "$2" "$out/$1/report.txt"
    cp "$(dirname "$2")/log.txt" "$out/$1/log.txt"
}

# One process a case, so that each peak-memory figure is that case's own.
for case in $("$bin/linkage_bench" --benchmark_list_tests --benchmark_filter="$link_filter"); do
    name=$(echo "$case" | tr '/:' '__')
    "$bin/linkage_bench" --benchmark_filter="^$case\$" --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >/dev/null
    keep "$name" "$data/veltro_linkage_bench_$(echo "$case" | cut -d/ -f2)/report.txt"
done
for case in $("$bin/dedup_bench" --benchmark_list_tests --benchmark_filter="$dedup_filter"); do
    name=$(echo "$case" | tr '/:' '__')
    "$bin/dedup_bench" --benchmark_filter="^$case\$" --benchmark_out="$out/$name.json" \
        --benchmark_out_format=json >/dev/null
    keep "$name" "$data/veltro_dedup_bench/DedupReport.txt"
done

python3 - "$out" <<'PY'
import glob, json, os, sys
cases = {0: "SC1 delimited", 1: "SC1 fixed-width file 1", 2: "SC2 delimited", 3: "SC1 20% empty blocking-only",
         4: "SC1 quality configuration", 5: "SC1 missing values"}
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    for b in json.load(open(path))["benchmarks"]:
        parts = b["name"].split("/")
        c = b
        g = lambda k: c.get(k, float("nan"))
        if parts[0] == "BM_LinkageRun":
            label = cases.get(int(parts[2]), parts[2])
            rows.append((int(parts[1]), label, g("file1_records_per_s"), g("candidate_pairs"),
                         g("pairs_scored_per_s"), g("loop_pairs_per_cpu_s"), g("em_s"), g("report_s"),
                         g("total_s"), g("peak_MiB"), g("bytes_per_record")))
        else:
            rows.append((int(parts[1]), "SC dedup", g("records_per_s"), g("candidate_pairs"), g("pairs_per_s"),
                         g("pairs_per_cpu_s"), g("index_em_u_s"), g("report_s"), g("total_s"), g("peak_MiB"),
                         g("bytes_per_record")))
rows.sort(key=lambda r: (r[1], r[0]))
head = ("records", "run", "read rec/s", "cand. pairs", "pairs/s", "pairs/CPU-s", "EM s", "report s", "total s",
        "peak MiB", "B/record")
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for r in rows:
    cells = [str(r[0]), r[1]] + [("-" if v != v else f % v) for f, v in
                                  zip(("%.3g", "%.4g", "%.3g", "%.3g", "%.2f", "%.2f", "%.1f", "%.0f", "%.0f"), r[2:])]
    print("| " + " | ".join(cells) + " |")
PY
