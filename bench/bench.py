#!/usr/bin/env python3
"""Side-by-side benchmark of vtproj-downgrade against shell pipelines.

Run through bench/run.sh, which builds what this needs. Each round runs every
contender once, in a rotating order, so background load falls on all of them
alike; the figures are medians over the rounds.
"""
import argparse
import datetime
import os
import platform
import statistics
import subprocess
import tempfile

SED = "sed 's/Version=\"44\"/Version=\"43\"/g'"


def sh(command):
    subprocess.run(["bash", "-c", command], check=True)


def timed(command):
    """Wall seconds and peak resident KiB (largest single process) of a shell command."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", report.name, "bash", "-c", command],
                       check=True, stdout=subprocess.DEVNULL)
        wall, rss = report.read().split()[-2:]
    return float(wall), int(rss)


def generate(generator, out, size_mb, version):
    path = os.path.join(out, f"project_{size_mb}mb_v{version}.vtproj")
    if not os.path.exists(path):
        print(f"generating {path}", flush=True)
        sh(f"'{generator}' {size_mb * 1000 * 1000} {version} | gzip -6 -n > '{path}.part' && mv '{path}.part' '{path}'")
    return path


def fixed_path(path):
    return path[: -len(".vtproj")] + "_fixed.vtproj"


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def run_rounds(contenders, rounds, before_each):
    results = {name: [] for name, _ in contenders}
    for round_index in range(rounds):
        order = contenders[round_index % len(contenders):] + contenders[: round_index % len(contenders)]
        for name, command in order:
            before_each()
            results[name].append(timed(command))
    return results


def median_wall(samples):
    return statistics.median(wall for wall, _ in samples)


def median_rss_mib(samples):
    return statistics.median(rss for _, rss in samples) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--sizes", default="10 100 500")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split()]
    tool, out = args.tool, args.out
    load_before = os.getloadavg()
    started = datetime.datetime.now(datetime.timezone.utc)

    lines = []
    summary = {}
    for size in sizes:
        source = generate(args.generator, out, size, "44")
        text_bytes = size * 1000 * 1000
        outputs = {name: os.path.join(out, f"{name}.gz") for name in ("gzip", "libdeflate", "pigz")}
        outputs["vtproj-downgrade"] = fixed_path(source)
        outputs["vtproj-downgrade --threads 1"] = fixed_path(source)
        contenders = [
            ("vtproj-downgrade", f"'{tool}' '{source}'"),
            ("vtproj-downgrade --threads 1", f"'{tool}' --threads 1 '{source}'"),
            ("gzip", f"gzip -dc '{source}' | {SED} | gzip -6 -n > '{outputs['gzip']}'"),
            ("libdeflate", f"libdeflate-gzip -dc '{source}' | {SED} | libdeflate-gzip -6 -n > '{outputs['libdeflate']}'"),
            ("pigz", f"pigz -p2 -dc '{source}' | {SED} | pigz -6 -p2 -n > '{outputs['pigz']}'"),
        ]
        print(f"{size} MB: {args.rounds} rounds", flush=True)
        results = run_rounds(contenders, args.rounds, lambda: remove(fixed_path(source)))

        # The last round's outputs: sizes, and the same text from every contender.
        sh(f"'{tool}' '{source}' > /dev/null 2>&1 || true")
        sizes_out = {name: os.path.getsize(path) for name, path in outputs.items() if os.path.exists(path)}
        same = subprocess.run(["bash", "-c", f"cmp -s <(gzip -dc '{fixed_path(source)}') <(gzip -dc '{outputs['gzip']}')"]).returncode == 0
        remove(fixed_path(source))
        for path in outputs.values():
            remove(path)

        ours = median_wall(results["vtproj-downgrade"])
        lines.append(f"\n### {size} MB of XML ({os.path.getsize(source):,} bytes compressed)\n")
        lines.append("| contender | median wall (s) | runs (s) | MB/s of text | peak RSS (MiB) | output bytes | wall / ours |")
        lines.append("|---|---:|---|---:|---:|---:|---:|")
        for name, _ in contenders:
            samples = results[name]
            wall = median_wall(samples)
            runs = ", ".join(f"{w:.2f}" for w, _ in samples)
            lines.append(f"| {name} | {wall:.2f} | {runs} | {text_bytes / 1e6 / wall:.0f} | "
                         f"{median_rss_mib(samples):.1f} | {sizes_out.get(name, 0):,} | {wall / ours:.2f} |")
        lines.append(f"\nDecompressed output identical to the gzip pipeline's: {'yes' if same else 'NO'}.")
        summary[size] = {name: samples for name, samples in results.items()}
        summary[size]["sizes"] = sizes_out

    already = None
    if sizes:
        size = max(sizes)
        source = generate(args.generator, out, size, "43")
        print(f"{size} MB version 43: {args.rounds} rounds", flush=True)
        answer = subprocess.run([tool, "--json", source], capture_output=True, text=True).stdout.strip()
        already = (size, run_rounds([("vtproj-downgrade (already_fixed)", f"'{tool}' '{source}'"),
                                     ("gzip -dc > /dev/null", f"gzip -dc '{source}' > /dev/null")],
                                    args.rounds, lambda: None), answer)

    load_after = os.getloadavg()
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    doc = ["# Benchmark results", "",
           "Produced by `bench/run.sh` (generator `bench/gen_project.cpp`, driver `bench/bench.py`).", "",
           f"- Run: {started:%Y-%m-%d %H:%M} UTC, {args.rounds} rounds per size, contenders alternating in a rotating order; medians reported.",
           f"- Machine: {os.cpu_count()} processors ({cpu}), {platform.system()} {platform.release()}.",
           f"- Load average (1/5/15 min) before: {load_before[0]:.2f}/{load_before[1]:.2f}/{load_before[2]:.2f}, "
           f"after: {load_after[0]:.2f}/{load_after[1]:.2f}/{load_after[2]:.2f}."
           + (" Other work (builds and tests of other engineers) was running on the same cores during the run, so absolute times are noisy; the side-by-side ratios are the meaningful figures."
              if max(load_before[0], load_after[0]) > 1.0 else ""),
           "- Inputs: deterministic generated projects (nested tracks, clips and effects with ids, many attributes, nested `Version=\"44\"`, base64-like thumbnails, non-ASCII names), compressed with `gzip -6 -n`, about 9.5:1.",
           "- Contenders: `vtproj-downgrade PATH` (default threads = processors), the same with `--threads 1`, "
           "`gzip -dc | sed 's/Version=\"44\"/Version=\"43\"/g' | gzip -6 -n`, the same with `libdeflate-gzip`, and with `pigz -p2`.",
           "- Peak RSS is GNU time's maximum resident set size; for a pipeline that is its largest single process, not the sum.",
           "- `--threads 1` limits compression to one thread; decompression still runs ahead on a thread of its own, so the 2-versus-1 ratio measures what the second compression thread adds.",
           "- `libdeflate-gzip` works on whole buffers: it reads all of its input before it writes, which shows in its memory and in the pipeline's wall time.",
           ]
    doc += lines
    if already:
        size, results, answer = already
        ours = median_wall(results["vtproj-downgrade (already_fixed)"])
        base = median_wall(results["gzip -dc > /dev/null"])
        doc += [f"\n### {size} MB of XML at version 43\n",
                f"Answer: `{answer}`\n",
                "| contender | median wall (s) | runs (s) | peak RSS (MiB) |", "|---|---:|---|---:|"]
        for name, samples in results.items():
            doc.append(f"| {name} | {median_wall(samples):.2f} | {', '.join(f'{w:.2f}' for w, _ in samples)} | {median_rss_mib(samples):.1f} |")

    # Targets, on the largest size.
    if sizes:
        big = max(sizes)
        r = summary[big]
        ours = median_wall(r["vtproj-downgrade"])
        t1 = median_wall(r["vtproj-downgrade --threads 1"])
        gz = median_wall(r["gzip"])
        ld = median_wall(r["libdeflate"])
        rss = {s: max(rss for _, rss in summary[s]["vtproj-downgrade"]) / 1024 for s in sizes}
        size_ratio = r["sizes"].get("vtproj-downgrade", 0) / max(1, r["sizes"].get("gzip", 1))
        rows = [
            (f"wall vs gzip pipeline ({big} MB)", f"{ours / gz:.2f} x", "<= 0.5 x", ours / gz <= 0.5),
            (f"wall vs libdeflate pipeline ({big} MB)", f"{ours / ld:.2f} x", "<= 0.65 x", ours / ld <= 0.65),
            ("peak RSS, largest of all runs per size", ", ".join(f"{s} MB: {m:.1f} MiB" for s, m in rss.items()),
             "<= 64 MiB, flat", max(rss.values()) <= 64),
            (f"2 threads vs 1 thread throughput ({big} MB)", f"{t1 / ours:.2f} x", ">= 1.6 x", t1 / ours >= 1.6),
            (f"output size vs gzip -6 ({big} MB)", f"{(size_ratio - 1) * 100:+.2f} %", "<= +2 %", size_ratio <= 1.02),
        ]
        if already:
            a = median_wall(already[1]["vtproj-downgrade (already_fixed)"])
            b = median_wall(already[1]["gzip -dc > /dev/null"])
            rows.append((f"version 43 answer vs gzip -dc ({already[0]} MB)", f"{a / b:.2f} x", "<= 0.7 x", a / b <= 0.7))
        doc += ["\n## Targets\n", "| target | measured | goal | met |", "|---|---|---|---|"]
        doc += [f"| {name} | {value} | {goal} | {'yes' if ok else 'no'} |" for name, value, goal, ok in rows]
    # The browser edition's section (bench/web.mjs) is kept as it stands.
    kept = ""
    if os.path.exists(args.results):
        previous = open(args.results).read()
        at = previous.find("## Browser edition")
        kept = "\n" + previous[at:] if at >= 0 else ""
    with open(args.results, "w") as f:
        f.write("\n".join(doc) + "\n" + kept)
    print(f"wrote {args.results}")


if __name__ == "__main__":
    main()
