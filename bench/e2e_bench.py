#!/usr/bin/env python3
"""End-to-end benchmark of the real program under Xvfb.

    e2e_bench.py --app PATH/zelvar --baseline PATH/minimal_webview [--runs N]

The program must be built with ZELVAR_APP_ORIGIN=http://127.0.0.1:7006/ so that it loads the
benchmark page (bench/page/index.html), served here on that address. Reports:

  - round trip: the page's mean time for invoke("plugin:app|version") against a bare POST to
    the same custom-scheme URL that the transport refuses before dispatch (no invoke key),
    measured in one run in interleaved rounds, and their ratio (median over the rounds);
    also a refused POST that carries as many headers as a call, which shows how much of the
    difference is the engine's cost per request header;
  - start-up: from process start to the page's load report, for the program and for a minimal
    WebKitGTK program loading the same page (median of --runs launches each), and their ratio.

Reuses the end-to-end runner's desktop, page server and process helpers. Every process this
script starts is ended by its PID.
"""
import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import run_e2e  # noqa: E402

PAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page")


def launch_until_loaded(session, recorder, name, argv, timeout=60):
    """Seconds from process start to the page's load report; the process keeps running."""
    mark = recorder.mark()
    started = time.monotonic()
    process = session.start(name, argv)
    recorder.wait_for("loaded", timeout, since=mark)
    return time.monotonic() - started, process


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    recorder = run_e2e.Recorder()
    session = run_e2e.Session()
    results = {}
    try:
        run_e2e.start_desktop(session)
        with run_e2e.Served(PAGE_DIR, recorder, run_e2e.PORT):
            # Round trip, in one run of the program (4000 calls of each kind in 20 interleaved
            # rounds; the ratio is the median of the rounds' ratios, which a burst of load in
            # one round does not move).
            mark = recorder.mark()
            process = session.start("zelvar-rtt", [args.app])
            rtt = json.loads(recorder.wait_for("rtt", 600, since=mark))
            session.stop(process)
            for value in recorder.values("error", since=mark):
                raise run_e2e.Failure(f"page error: {value}")
            results["round_trip"] = {
                "calls": rtt["calls"],
                "invoke_ms": round(rtt["invoke_ms"], 4),
                "bare_refused_post_ms": round(rtt["bare_ms"], 4),
                "same_headers_refused_post_ms": round(rtt["headers_ms"], 4),
                "page_side_send_ms": round(rtt["page_send_ms"], 4),
                "ratio_of_means": round(rtt["invoke_ms"] / rtt["bare_ms"], 3),
                "ratio": round(rtt["median_round_ratio"], 3),
                "version": rtt["version"],
                "bare_status": rtt["refused"],
            }

            # Start-up: alternate the two programs so that load drift hits both.
            times = {"zelvar": [], "minimal_webview": []}
            url = run_e2e.ORIGIN
            for run in range(args.runs):
                for name, argv in (("zelvar", [args.app]), ("minimal_webview", [args.baseline, url])):
                    seconds, process = launch_until_loaded(session, recorder, f"{name}-{run}", argv)
                    times[name].append(seconds)
                    session.stop(process)
            zelvar_ms = statistics.median(times["zelvar"]) * 1000
            baseline_ms = statistics.median(times["minimal_webview"]) * 1000
            results["startup"] = {
                "runs": args.runs,
                "zelvar_ms": round(zelvar_ms, 1),
                "minimal_webview_ms": round(baseline_ms, 1),
                "ratio": round(zelvar_ms / baseline_ms, 3),
                "zelvar_all_ms": [round(t * 1000, 1) for t in times["zelvar"]],
                "minimal_webview_all_ms": [round(t * 1000, 1) for t in times["minimal_webview"]],
            }
        results["load_average"] = os.getloadavg()
        print(json.dumps(results, indent=2))
        return 0
    except run_e2e.Failure as failure:
        print(f"e2e bench failed: {failure}", file=sys.stderr)
        for name, _ in session.processes:
            log = session.log(name)
            if log:
                print(f"--- {name} ---\n{log[-2000:]}", file=sys.stderr)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
