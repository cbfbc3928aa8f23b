#!/bin/bash
# Compares the reports and logs that bench/run_benchmarks.sh kept for two builds, case by case: reports whole
# apart from their first line (the time the report was started), logs whole apart from the durations of the
# lines that name a time. Usage: bench/compare_outputs.sh BUILD_DIR_A BUILD_DIR_B; status 1 when any differ.
set -u
a=${1:?usage: compare_outputs.sh BUILD_DIR_A BUILD_DIR_B}/bench_results
b=${2:?usage: compare_outputs.sh BUILD_DIR_A BUILD_DIR_B}/bench_results
untimed() { sed -E '/[Tt]ime/ s/[0-9][0-9.e+-]*$/<seconds>/' "$1"; }
status=0
for dir in "$a"/*/; do
    name=$(basename "$dir")
    if [ ! -d "$b/$name" ]; then
        echo "$name: only in $a"
        continue
    fi
    if ! cmp -s <(sed 1d "$dir/report.txt") <(sed 1d "$b/$name/report.txt"); then
        echo "$name: reports differ"
        status=1
    elif ! cmp -s <(untimed "$dir/log.txt") <(untimed "$b/$name/log.txt"); then
        echo "$name: logs differ"
        status=1
    else
        echo "$name: same report and log"
    fi
done
exit $status
