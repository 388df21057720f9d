#!/usr/bin/env python3
"""The conversion a Python user would write with pandas, for comparison.

Reads every answer in ANSWERS_DIR (one Tiingo CSV answer per fund, named
<code>.csv, as `pipeline_bench answers` writes them), and writes one file
per fund into OUT_DIR in the program's default layout: code, "D", date as
MM/DD/YY, open, high, low, close, volume, newest day first, no header.
Prints the seconds and megabytes per second of the conversion alone.

    bench/pandas_convert.py ANSWERS_DIR OUT_DIR
"""
import os
import sys
import time

import pandas as pd


def main() -> int:
    answers, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    names = sorted(n for n in os.listdir(answers) if n.endswith(".csv"))
    raw_bytes = sum(os.path.getsize(os.path.join(answers, n)) for n in names)
    start = time.perf_counter()
    for name in names:
        code = name[:-4]
        frame = pd.read_csv(os.path.join(answers, name))
        frame["date"] = pd.to_datetime(frame["date"], format="%Y-%m-%d").dt.strftime("%m/%d/%y")
        frame = frame.iloc[::-1]
        lines = frame[["date", "open", "high", "low", "close", "volume"]]
        lines.insert(0, "kind", "D")
        lines.insert(0, "code", code)
        lines.to_csv(os.path.join(out, name), header=False, index=False)
    seconds = time.perf_counter() - start
    print(f"pandas funds={len(names)} raw_MB={raw_bytes / 1e6:.1f} seconds={seconds:.3f} "
          f"MB_per_s={raw_bytes / 1e6 / seconds:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
