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


def cell(s, digits=1):
    return "-" if not s else f"{s['median']:.{digits}f} ({s['min']:.{digits}f}-{s['max']:.{digits}f})"


def print_table(header, lines):
    print("| " + " | ".join(header) + " |")
    print("| " + " | ".join("---" for _ in header) + " |")
    for line in lines:
        print("| " + " | ".join(line) + " |")
    print()


# The reader beside the bare engine view and two web browsers, one figure a
# row; the last column: the reader against the best of the others.
PROGRAMS = (("reader", "the reader"), ("bare_webview", "bare QWebEngineView"),
            ("chromium", "Chromium, app mode"), ("minibrowser", "WebKitGTK MiniBrowser"))


def later_rows(kind, record):
    # The bare view loads chapter 11 first (engine start), then 1-10.
    first = 11 if kind == "bare_webview" else 1
    return [c["load_ms"] for c in record["chapters"] if c["row"] != first]


def first_row(kind, record):
    first = 11 if kind == "bare_webview" else 1
    return next((c["load_ms"] for c in record["chapters"] if c["row"] == first), None)


def peers_table(runs):
    complete = {kind: [r for r in runs.get(kind, []) if r.get("complete", True)] for kind, _ in PROGRAMS}
    starts = {"reader": runs.get("start_reader", []), "bare_webview": runs.get("start_bare_webview", []),
              "chromium": complete["chromium"], "minibrowser": complete["minibrowser"]}
    figures = (
        ("start to window mapped", "ms", lambda kind, r: [r["mapped_ms"]], starts),
        ("first chapter, click to load event", "ms", lambda kind, r: [first_row(kind, r)], complete),
        ("later chapters, click to load event (median of all)", "ms", later_rows, complete),
        ("memory of the process tree after 11 chapters", "MiB", lambda kind, r: [r.get("tree_memory_mb")],
         complete),
        ("idle CPU over 5 s, page shown", "% of a core", lambda kind, r: [r.get("idle_cpu_percent")],
         complete),
    )
    rows = []
    for name, unit, values_of, source in figures:
        per_program = {kind: stats([v for r in source[kind] for v in values_of(kind, r)])
                       for kind, _ in PROGRAMS}
        others = [s["median"] for kind, s in per_program.items() if kind != "reader" and s]
        best = min(others) if others else None
        reader = per_program["reader"]
        rows.append({"figure": name, "unit": unit, "programs": per_program,
                     "reader_to_best": reader["median"] / best if reader and best else None})
    header = ("figure", "unit") + tuple(title for _, title in PROGRAMS) + ("reader / best other",)
    lines = []
    for row in rows:
        ratio = row["reader_to_best"]
        lines.append((row["figure"], row["unit"])
                     + tuple(cell(row["programs"][kind]) for kind, _ in PROGRAMS)
                     + ("-" if ratio is None else f"{ratio:.2f}",))
    print("Beside other programs (median (min-max) over the runs):\n")
    print_table(header, lines)
    return rows


def phases_table(bare):
    # Where a warm chapter's time goes in the bare view, as the page's own
    # timings tell it (from the load call, ms).
    phases = ("navigation_start", "response_start", "response_end", "pictures_asked",
              "pictures_request", "pictures_end", "dom_content_loaded", "load_event")
    later = [c for r in bare for c in r["chapters"] if c["row"] != 11 and c.get("phases")]
    rows = [{"phase": name, "ms": stats([c["phases"].get(name + "_ms") for c in later])} for name in phases]
    rows.append({"phase": "loadFinished signal", "ms": stats([c["load_ms"] for c in later])})
    print("A warm chapter in the bare view, from the load call (ms, median (min-max)):\n")
    print_table(("phase", "ms"), [(r["phase"].replace("_", " "), cell(r["ms"])) for r in rows])
    return rows


def module_split_table(runs):
    # Why the engine is a module: the same window, linked against the engine.
    programs = (("start_bare_widgets", "bare Qt Widgets window"), ("start_reader", "the reader as built"),
                ("start_reader_linked", "the reader linked against Qt WebEngine"))
    floor = stats([r["painted_ms"] for r in runs.get("start_bare_widgets", [])])
    rows = []
    for kind, title in programs:
        painted = stats([r["painted_ms"] for r in runs.get(kind, [])])
        mapped = stats([r["mapped_ms"] for r in runs.get(kind, [])])
        rows.append({"program": title, "painted": painted, "mapped": mapped,
                     "ratio": painted["median"] / floor["median"] if painted and floor else None})
    print("Start to the window painted (ms, median (min-max)):\n")
    print_table(("program", "window mapped", "window painted", "painted / bare window"),
                [(r["program"], cell(r["mapped"]), cell(r["painted"]),
                  "-" if r["ratio"] is None else f"{r['ratio']:.2f}") for r in rows])
    return rows


def main():
    runs = load(sys.argv[1])
    runs["reader"] = [r for r in runs.get("reader", []) if r.get("chapters")]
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
    add("memory of the process tree after 211 chapter openings (long read)",
        [r.get("long_read_memory_mb") for r in reader], [r["tree_memory_mb"] for r in reader], "MB",
        "<= 1.1 x floor (the reader after 11 chapters)",
        lambda v, f: f is not None and v["median"] <= 1.1 * f["median"])
    add("idle CPU of the process tree over 5 s, page shown",
        [r["idle_cpu_percent"] for r in reader], [r["idle_cpu_percent"] for r in bare],
        "% of a core", "< 1", lambda v, f: v["median"] < 1)

    def ratio(r):
        v, f = r["value"], r["floor"]
        return f"{v['median'] / f['median']:.2f}" if v and f and f["median"] > 0 else "-"

    header = ("figure", "reader median (min-max)", "floor median (min-max)", "ratio", "unit", "target", "met")
    lines = []
    for r in rows:
        met = {True: "yes", False: "NO", None: ""}[r["met"]]
        lines.append((r["figure"], cell(r["value"]), cell(r["floor"]), ratio(r), r["unit"], r["target"], met))
    print("The reader against its floors:\n")
    print_table(header, lines)

    peer_rows = peers_table(runs)
    phase_rows = phases_table(bare)
    module_rows = module_split_table(runs)

    runs_count = len(reader)
    method = reader[0]["memory_method"] if reader else ""
    summary = {"runs": runs_count, "memory_method": method, "figures": rows, "peers": peer_rows,
               "module_split": module_rows, "bare_view_phases": phase_rows}
    print(json.dumps(summary, ensure_ascii=False, indent=1))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as out:
            json.dump(summary, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
