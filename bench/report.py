#!/usr/bin/env python3
"""Reads the benchmark programs' JSON lines and prints the figures with
their floors (median, min, max over the runs) as tables and as JSON. Each
record of the reader's own programs names the build it measured (Debian 12
or the Debian 13 root); every build gets its own tables against its floors,
and a column of its own beside the browsers.

    report.py RESULTS.jsonl [SUMMARY.json]
"""
import json
import statistics
import sys


BUILDS = ("debian12", "debian13")


def load(path):
    """Returns {build: {kind: [records]}}; the browsers' records, which
    belong to no build, are under None."""
    runs = {}
    with open(path) as results:
        for line in results:
            line = line.strip()
            if line.startswith("{"):
                record = json.loads(line)
                build = record.get("build")
                runs.setdefault(build, {}).setdefault(record["kind"], []).append(record)
    return runs


def build_title(build, kinds):
    qt = next((r["qt_version"] for kind in ("reader", "bare_webview") for r in kinds.get(kind, [])
               if r.get("qt_version")), None)
    name = {"debian12": "Debian 12", "debian13": "Debian 13"}.get(build, build)
    return f"{name}, Qt {qt}" if qt else name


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


# The reader and the bare engine view of every build beside two web
# browsers, one figure a row; then each build's reader against the best of
# the others (its own bare view and the browsers) and, with two builds, the
# second build's reader against the first's.
BROWSERS = (("chromium", "Chromium, app mode"), ("minibrowser", "WebKitGTK MiniBrowser"))


def later_rows(kind, record):
    # The bare view loads chapter 11 first (engine start), then 1-10.
    first = 11 if kind == "bare_webview" else 1
    return [c["load_ms"] for c in record["chapters"] if c["row"] != first]


def first_row(kind, record):
    first = 11 if kind == "bare_webview" else 1
    return next((c["load_ms"] for c in record["chapters"] if c["row"] == first), None)


def growth(kind, record):
    first, last = record.get("first_chapter_memory_mb"), record.get("tree_memory_mb")
    return [last - first if first is not None and last is not None else None]


def peers_table(runs, builds, titles):
    browsers = runs.get(None, {})
    columns = []  # (key, title, kind, records of its pages, records of its start)
    for kind, start, title in (("reader", "start_reader", "the reader"),
                               ("bare_webview", "start_bare_webview", "bare QWebEngineView")):
        for build in builds:
            kinds = runs[build]
            columns.append((f"{kind}@{build}", f"{title} ({titles[build]})", kind,
                            [r for r in kinds.get(kind, []) if r.get("complete", True)], kinds.get(start, [])))
    for kind, title in BROWSERS:
        complete = [r for r in browsers.get(kind, []) if r.get("complete", True)]
        columns.append((kind, title, kind, complete, complete))
    figures = (
        ("start to window mapped", "ms", lambda kind, r: [r["mapped_ms"]], True),
        ("first chapter, click to load event", "ms", lambda kind, r: [first_row(kind, r)], False),
        ("later chapters, click to load event (median of all)", "ms", later_rows, False),
        ("memory of the process tree after 11 chapters", "MiB", lambda kind, r: [r.get("tree_memory_mb")],
         False),
        ("memory growth from the first chapter to the eleventh", "MiB", growth, False),
        ("idle CPU over 5 s, page shown", "% of a core", lambda kind, r: [r.get("idle_cpu_percent")],
         False),
    )
    rows = []
    for name, unit, values_of, from_start in figures:
        per_column = {key: stats([v for r in (starts if from_start else pages) for v in values_of(kind, r)])
                      for key, _, kind, pages, starts in columns}
        ratios = {}
        for build in builds:
            reader = per_column[f"reader@{build}"]
            others = [per_column[key]["median"] for key in (f"bare_webview@{build}",) + tuple(k for k, _ in BROWSERS)
                      if per_column.get(key)]
            best = min(others) if others else None
            ratios[build] = reader["median"] / best if reader and best else None
        between = None
        if len(builds) == 2:
            first, second = per_column[f"reader@{builds[0]}"], per_column[f"reader@{builds[1]}"]
            between = second["median"] / first["median"] if first and second and first["median"] else None
        rows.append({"figure": name, "unit": unit, "programs": per_column, "reader_to_best": ratios,
                     "second_to_first": between})
    ratio_text = lambda value: "-" if value is None else f"{value:.2f}"
    header = (("figure", "unit") + tuple(title for _, title, *_ in columns)
              + tuple(f"reader / best other ({titles[b]})" for b in builds))
    if len(builds) == 2:
        header += (f"reader {titles[builds[1]]} / {titles[builds[0]]}",)
    lines = []
    for row in rows:
        line = ((row["figure"], row["unit"]) + tuple(cell(row["programs"][key]) for key, *_ in columns)
                + tuple(ratio_text(row["reader_to_best"][b]) for b in builds))
        if len(builds) == 2:
            line += (ratio_text(row["second_to_first"]),)
        lines.append(line)
    print("Beside other programs (median (min-max) over the runs):\n")
    print_table(header, lines)
    return rows


def phases_table(bare, title):
    # Where a warm chapter's time goes in the bare view, as the page's own
    # timings tell it (from the load call, ms).
    phases = ("navigation_start", "response_start", "response_end", "pictures_asked",
              "pictures_request", "pictures_end", "dom_content_loaded", "load_event")
    later = [c for r in bare for c in r["chapters"] if c["row"] != 11 and c.get("phases")]
    rows = [{"phase": name, "ms": stats([c["phases"].get(name + "_ms") for c in later])} for name in phases]
    rows.append({"phase": "loadFinished signal", "ms": stats([c["load_ms"] for c in later])})
    print(f"A warm chapter in the bare view ({title}), from the load call (ms, median (min-max)):\n")
    print_table(("phase", "ms"), [(r["phase"].replace("_", " "), cell(r["ms"])) for r in rows])
    return rows


def module_split_table(runs, builds, titles):
    # Why the engine is a module: the same window, linked against the engine.
    programs = (("start_bare_widgets", "bare Qt Widgets window"), ("start_reader", "the reader as built"),
                ("start_reader_linked", "the reader linked against Qt WebEngine"))
    rows = []
    for build in builds:
        kinds = runs[build]
        floor = stats([r["painted_ms"] for r in kinds.get("start_bare_widgets", [])])
        for kind, title in programs:
            painted = stats([r["painted_ms"] for r in kinds.get(kind, [])])
            mapped = stats([r["mapped_ms"] for r in kinds.get(kind, [])])
            rows.append({"build": build, "program": title, "painted": painted, "mapped": mapped,
                         "ratio": painted["median"] / floor["median"] if painted and floor else None})
    print("Start to the window painted (ms, median (min-max)):\n")
    print_table(("build", "program", "window mapped", "window painted", "painted / bare window"),
                [(titles[r["build"]], r["program"], cell(r["mapped"]), cell(r["painted"]),
                  "-" if r["ratio"] is None else f"{r['ratio']:.2f}") for r in rows])
    return rows


def floors_table(runs, title):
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
    add("memory growth from the first chapter to the eleventh",
        [growth("reader", r)[0] for r in reader], [growth("bare_webview", r)[0] for r in bare], "MB",
        "(information; floor: the bare view from its first page)", lambda v, f: None)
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
    print(f"The reader against its floors ({title}):\n")
    print_table(header, lines)
    return rows


def main():
    runs = load(sys.argv[1])
    builds = [b for b in BUILDS if runs.get(b)]
    titles = {b: build_title(b, runs[b]) for b in builds}

    loads = [r["load_1"] for r in runs.get(None, {}).get("load", [])]
    if loads:
        print(f"Machine load (1-minute average) as each run started: {min(loads):.1f}-{max(loads):.1f}\n")
    per_build = {}
    for build in builds:
        per_build[build] = {"title": titles[build], "figures": floors_table(runs[build], titles[build])}
    peer_rows = peers_table(runs, builds, titles)
    for build in builds:
        per_build[build]["bare_view_phases"] = phases_table(runs[build].get("bare_webview", []), titles[build])
    module_rows = module_split_table(runs, builds, titles)

    first = runs[builds[0]]["reader"] if builds else []
    summary = {"runs": len(first), "memory_method": first[0]["memory_method"] if first else "",
               "load_1": stats(loads), "builds": per_build, "peers": peer_rows, "module_split": module_rows}
    print(json.dumps(summary, ensure_ascii=False, indent=1))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as out:
            json.dump(summary, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
