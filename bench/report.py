#!/usr/bin/env python3
"""Reads the benchmark programs' JSON lines and prints the figures with
their floors (median, min, max over the runs) as a table and as JSON.

    report.py RESULTS.jsonl [SUMMARY.json]
"""
import json
import statistics
import sys


def load(path):
    runs = {}
    with open(path) as results:
        for line in results:
            line = line.strip()
            if line.startswith("{"):
                record = json.loads(line)
                runs.setdefault(record["kind"], []).append(record)
    return runs


def chapter(record, row):
    return next(c for c in record["chapters"] if c["row"] == row)


def stats(values):
    values = [v for v in values if v is not None and v >= 0]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "n": len(values)}


def main():
    runs = load(sys.argv[1])
    reader, bare, widgets_start, reader_start = (
        runs.get(kind, []) for kind in ("reader", "bare_webview", "start_bare_widgets", "start_reader"))

    rows = []  # (figure, value stats, floor stats, unit, target text, met)

    def add(figure, values, floor_values, unit, target, check):
        value, floor = stats(values), stats(floor_values) if floor_values is not None else None
        met = check(value, floor) if value else None
        rows.append({"figure": figure, "unit": unit, "value": value, "floor": floor,
                     "target": target, "met": met})

    add("window shown and painted (process start)",
        [r["painted_ms"] for r in reader_start], [r["painted_ms"] for r in widgets_start], "ms",
        "<= 1.5 x floor (bare Qt Widgets window)",
        lambda v, f: f is not None and v["median"] <= 1.5 * f["median"])
    add("window mapped (process start)",
        [r["mapped_ms"] for r in reader_start], [r["mapped_ms"] for r in widgets_start], "ms",
        "(information)", lambda v, f: None)
    add("engine warm-up: longest event-loop stall before the click",
        [r["busy_before_click_ms"] for r in reader], None, "ms", "(information)", lambda v, f: None)
    for row, name in ((1, "first chapter (cold)"), (2, "later chapter (warm)")):
        add(f"{name}: click to load event",
            [chapter(r, row)["load_ms"] for r in reader], [chapter(r, row)["load_ms"] for r in bare],
            "ms", "< 300 (slide end) and <= floor (warm bare view, same page)",
            lambda v, f: v["median"] < 300 and f is not None and v["median"] <= f["median"])
        add(f"{name}: click to page shown in place",
            [chapter(r, row)["shown_ms"] for r in reader], [chapter(r, row)["shown_ms"] for r in bare],
            "ms", "(information; floor: load to painted in a bare view)", lambda v, f: None)
        add(f"{name}: longest frame gap in the slide (window frames)",
            [chapter(r, row)["frame_gap_ms"] for r in reader], None, "ms", "<= 50",
            lambda v, f: v["median"] <= 50)
        add(f"{name}: longest frame gap in the slide (screen)",
            [chapter(r, row)["screen_gap_ms"] for r in reader], None, "ms", "<= 50",
            lambda v, f: v["median"] <= 50)
    add("chapters 3-11: click to load event",
        [c["load_ms"] for r in reader for c in r["chapters"] if c["row"] > 2],
        [c["load_ms"] for r in bare for c in r["chapters"] if 2 < c["row"] < 11],
        "ms", "<= floor", lambda v, f: f is not None and v["median"] <= f["median"])
    add("chapters 3-11: longest frame gap in the slide (window frames)",
        [max(c["frame_gap_ms"] for c in r["chapters"] if c["row"] > 2) for r in reader], None,
        "ms", "<= 50", lambda v, f: v["median"] <= 50)
    add("bare view, first load of a run (engine start)", [], [chapter(r, 11)["load_ms"] for r in bare],
        "ms", "(floor only)", lambda v, f: None)
    add("window re-created on a chapter (runs)", [sum(1 for r in reader if r["window_recreated"])],
        None, "runs", "0", lambda v, f: v["max"] == 0)
    add("memory of the process tree after 11 chapters",
        [r["tree_memory_mb"] for r in reader], [r["tree_memory_mb"] for r in bare], "MB",
        "<= 1.1 x floor (bare view, same 11 pages)",
        lambda v, f: f is not None and v["median"] <= 1.1 * f["median"])
    add("idle CPU of the process tree over 5 s, page shown",
        [r["idle_cpu_percent"] for r in reader], [r["idle_cpu_percent"] for r in bare],
        "% of a core", "< 1", lambda v, f: v["median"] < 1)

    def cell(s):
        return "-" if not s else f"{s['median']:.1f} ({s['min']:.1f}-{s['max']:.1f})"

    def ratio(r):
        v, f = r["value"], r["floor"]
        return f"{v['median'] / f['median']:.2f}" if v and f and f["median"] > 0 else "-"

    header = ("figure", "reader median (min-max)", "floor median (min-max)", "ratio", "unit", "target", "met")
    table = [header, tuple("---" for _ in header)]
    for r in rows:
        met = {True: "yes", False: "NO", None: ""}[r["met"]]
        table.append((r["figure"], cell(r["value"]), cell(r["floor"]), ratio(r), r["unit"], r["target"], met))
    for line in table:
        print("| " + " | ".join(line) + " |")

    runs_count = len(reader)
    method = reader[0]["memory_method"] if reader else ""
    summary = {"runs": runs_count, "memory_method": method, "figures": rows}
    print()
    print(json.dumps(summary, ensure_ascii=False, indent=1))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as out:
            json.dump(summary, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
