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


# A prefix for every timed command: the processors it may run on.
PIN = []


def timed(command):
    """Wall seconds, peak resident KiB (largest single process) and CPU seconds
    (user + system, every process of a pipeline) of a shell command."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run([*PIN, "/usr/bin/time", "-f", "%e %M %U %S", "-o", report.name, "bash", "-c", command],
                       check=True, stdout=subprocess.DEVNULL)
        wall, rss, user, system = report.read().split()[-4:]
    return float(wall), int(rss), float(user) + float(system)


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


def parse_cpus(cpu_list):
    """The processors of a taskset list such as "0,1" or "2-3"."""
    cpus = set()
    for part in cpu_list.split(","):
        low, _, high = part.partition("-")
        cpus.update(range(int(low), int(high or low) + 1))
    return cpus


def run_rounds(contenders, rounds, before_each):
    results = {name: [] for name, _ in contenders}
    for round_index in range(rounds):
        order = contenders[round_index % len(contenders):] + contenders[: round_index % len(contenders)]
        for name, command in order:
            before_each()
            results[name].append(timed(command))
    return results


def median_wall(samples):
    return statistics.median(wall for wall, _, _ in samples)


def median_rss_mib(samples):
    return statistics.median(rss for _, rss, _ in samples) / 1024


def median_cpu(samples):
    return statistics.median(cpu for _, _, cpu in samples)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--sizes", default="10 100 500")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--previous", help="the previous build's vtproj-downgrade, run beside this one")
    parser.add_argument("--previous-name", default="previous build")
    parser.add_argument("--level7", help="this tree built at level 7, run beside it")
    parser.add_argument("--cpus", help="run every contender on these processors only (taskset -c), "
                        "the converters with one compression thread per processor, as their default is there")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split()]
    tool, out = args.tool, args.out
    if args.cpus:
        PIN[:] = ["taskset", "-c", args.cpus]
    cores = len(os.sched_getaffinity(0)) if not args.cpus else len(parse_cpus(args.cpus))
    default_threads = f"--threads {cores} " if args.cpus else ""
    load_before = os.getloadavg()
    started = datetime.datetime.now(datetime.timezone.utc)

    lines = []
    summary = {}
    for size in sizes:
        source = generate(args.generator, out, size, "44")
        text_bytes = size * 1000 * 1000
        outputs = {name: os.path.join(out, f"{name}.gz") for name in ("gzip", "libdeflate", "pigz")}
        contenders = [
            ("vtproj-downgrade", f"'{tool}' {default_threads}'{source}'"),
            ("vtproj-downgrade --threads 1", f"'{tool}' --threads 1 '{source}'"),
        ]
        if args.previous:
            contenders.append((args.previous_name, f"'{args.previous}' {default_threads}'{source}'"))
        if args.level7:
            contenders.append(("level 7 build", f"'{args.level7}' {default_threads}'{source}'"))
        contenders += [
            ("gzip", f"gzip -dc '{source}' | {SED} | gzip -6 -n > '{outputs['gzip']}'"),
            ("libdeflate", f"libdeflate-gzip -dc '{source}' | {SED} | libdeflate-gzip -6 -n > '{outputs['libdeflate']}'"),
            ("pigz", f"pigz -p2 -dc '{source}' | {SED} | pigz -6 -p2 -n > '{outputs['pigz']}'"),
        ]
        print(f"{size} MB: {args.rounds} rounds", flush=True)
        results = run_rounds(contenders, args.rounds, lambda: remove(fixed_path(source)))

        # The copies' sizes, and the same text from every contender.
        sizes_out = {name: os.path.getsize(path) for name, path in outputs.items() if os.path.exists(path)}
        for name, converter in [("previous build", args.previous), ("level 7 build", args.level7), ("vtproj-downgrade", tool)]:
            if converter:
                remove(fixed_path(source))
                sh(f"'{converter}' '{source}' > /dev/null 2>&1 || true")
                sizes_out[name] = os.path.getsize(fixed_path(source))
        sizes_out["vtproj-downgrade --threads 1"] = sizes_out["vtproj-downgrade"]
        if args.previous:
            sizes_out[args.previous_name] = sizes_out.pop("previous build")
        same = subprocess.run(["bash", "-c", f"cmp -s <(gzip -dc '{fixed_path(source)}') <(gzip -dc '{outputs['gzip']}')"]).returncode == 0
        remove(fixed_path(source))
        for path in outputs.values():
            remove(path)

        ours = median_wall(results["vtproj-downgrade"])
        lines.append(f"\n### {size} MB of XML ({os.path.getsize(source):,} bytes compressed)\n")
        gz = median_wall(results["gzip"])
        lines.append("| contender | median wall (s) | runs (s) | MB/s of text | median CPU (s) | peak RSS (MiB) | output bytes | wall / ours | wall / gzip pipeline |")
        lines.append("|---|---:|---|---:|---:|---:|---:|---:|---:|")
        for name, _ in contenders:
            samples = results[name]
            wall = median_wall(samples)
            runs = ", ".join(f"{w:.2f}" for w, _, _ in samples)
            lines.append(f"| {name} | {wall:.2f} | {runs} | {text_bytes / 1e6 / wall:.0f} | {median_cpu(samples):.2f} | "
                         f"{median_rss_mib(samples):.1f} | {sizes_out.get(name, 0):,} | {wall / ours:.2f} | {wall / gz:.2f} |")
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
           f"- Machine: {os.cpu_count()} processors ({cpu}), {platform.system()} {platform.release()}"
           + (f"; every contender ran on processors {args.cpus} only (`taskset -c {args.cpus}`), as on a {cores}-core machine, "
              f"and the converters with `--threads {cores}`, their default there." if args.cpus else "."),
           f"- Load average (1/5/15 min) before: {load_before[0]:.2f}/{load_before[1]:.2f}/{load_before[2]:.2f}, "
           f"after: {load_after[0]:.2f}/{load_after[1]:.2f}/{load_after[2]:.2f}."
           + (" **Above 2: other work (builds and tests of other engineers) shared the machine during the run, so these figures are indications, not results;** the side-by-side ratios are the more meaningful figures."
              if max(load_before[0], load_after[0]) > 2.0 else
              " Other work was running on the same machine during the run, so absolute times are noisy; the side-by-side ratios are the meaningful figures."
              if max(load_before[0], load_after[0]) > 1.0 else ""),
           "- Inputs: deterministic generated projects (nested tracks, clips and effects with ids, many attributes, nested `Version=\"44\"`, base64-like thumbnails, non-ASCII names), compressed with `gzip -6 -n`, about 9.5:1.",
           "- Contenders: `vtproj-downgrade PATH` (default threads = processors), the same with `--threads 1`, "
           + (f"the {args.previous_name} (`{args.previous}`), " if args.previous else "")
           + ("this tree built at level 7 (`-DVTPROJ_BLOCK_DEFLATE_LEVEL=7`), " if args.level7 else "")
           + "`gzip -dc | sed 's/Version=\"44\"/Version=\"43\"/g' | gzip -6 -n`, the same with `libdeflate-gzip`, and with `pigz -p2`.",
           "- CPU is GNU time's user + system seconds: for a pipeline, of all its processes.",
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
            doc.append(f"| {name} | {median_wall(samples):.2f} | {', '.join(f'{w:.2f}' for w, _, _ in samples)} | {median_rss_mib(samples):.1f} |")

    # Targets, on the largest size.
    if sizes:
        big = max(sizes)
        r = summary[big]
        ours = median_wall(r["vtproj-downgrade"])
        t1 = median_wall(r["vtproj-downgrade --threads 1"])
        gz = median_wall(r["gzip"])
        ld = median_wall(r["libdeflate"])
        rss = {s: max(rss for _, rss, _ in summary[s]["vtproj-downgrade"]) / 1024 for s in sizes}
        size_ratio = r["sizes"].get("vtproj-downgrade", 0) / max(1, r["sizes"].get("gzip", 1))
        rows = [
            (f"wall vs gzip pipeline ({big} MB), every block checked", f"{ours / gz:.2f} x", "<= 0.28 x", ours / gz <= 0.28),
            (f"wall vs libdeflate pipeline ({big} MB)", f"{ours / ld:.2f} x", "<= 0.65 x", ours / ld <= 0.65),
            ("peak RSS, largest of all runs per size", ", ".join(f"{s} MB: {m:.1f} MiB" for s, m in rss.items()),
             "<= 64 MiB, flat", max(rss.values()) <= 64),
            (f"2 threads vs 1 thread throughput ({big} MB)", f"{t1 / ours:.2f} x", ">= 1.6 x", t1 / ours >= 1.6),
            (f"output size vs gzip -6 ({big} MB)", f"{(size_ratio - 1) * 100:+.2f} %", "<= +2 %", size_ratio <= 1.02),
        ]
        if args.previous:
            prev = median_wall(r[args.previous_name])
            prev_rss = max(rss for _, rss, _ in r[args.previous_name]) / 1024
            rows.append((f"wall vs {args.previous_name} ({big} MB)", f"{ours / prev:.2f} x "
                         f"(CPU {median_cpu(r['vtproj-downgrade']):.2f} s against {median_cpu(r[args.previous_name]):.2f} s)",
                         "faster", ours < prev))
            rows.append((f"peak RSS vs {args.previous_name} ({big} MB)", f"{rss[big]:.1f} MiB against {prev_rss:.1f} MiB",
                         "about the same (within 2 MiB)", rss[big] <= prev_rss + 2))
        if args.level7:
            l7 = median_wall(r["level 7 build"])
            l7_size = r["sizes"].get("level 7 build", 0) / max(1, r["sizes"].get("vtproj-downgrade", 1))
            rows.append((f"level 7 build: wall vs gzip pipeline ({big} MB)", f"{l7 / gz:.2f} x (copy {(l7_size - 1) * 100:+.2f} % against level 6)",
                         "<= 0.28 x to be the default", l7 / gz <= 0.28))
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
