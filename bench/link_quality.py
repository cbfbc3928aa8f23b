#!/usr/bin/env python3
"""Precision, recall and F1 of a linkage report's pairs against the generator's true pairs.

usage: link_quality.py REPORT TRUEPAIRS

The report's match section holds each pair as two lines, the file-1 record and then the file-2 record, with
the 1-based record number in the third tab-separated column. The true-pair list (veltro_datagen --pairs)
holds a header line and then "file1,file2" per pair, 0-based.
"""
import sys


def report_pairs(path):
    pairs = set()
    with open(path, encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    try:
        start = next(i for i, l in enumerate(lines) if l.startswith("Linkage ID\t"))
    except StopIteration:
        return pairs
    rows = [l for l in lines[start + 1:] if l.strip()]
    for first, second in zip(rows[0::2], rows[1::2]):
        pairs.add((int(first.split("\t")[2]) - 1, int(second.split("\t")[2]) - 1))
    return pairs


def true_pairs(path):
    with open(path, encoding="ascii") as f:
        next(f)
        return {tuple(int(x) for x in line.split(",")) for line in f if line.strip()}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kept = report_pairs(sys.argv[1])
    truth = true_pairs(sys.argv[2])
    hits = len(kept & truth)
    precision = hits / len(kept) if kept else 0.0
    recall = hits / len(truth) if truth else 0.0
    f1 = 2 * precision * recall / (precision + recall) if hits else 0.0
    print(f"kept {len(kept)}  true {len(truth)}  correct {hits}  "
          f"precision {precision:.4f}  recall {recall:.4f}  F1 {f1:.4f}")


if __name__ == "__main__":
    main()
