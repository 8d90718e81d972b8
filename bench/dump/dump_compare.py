"""Times the dump of one 300,000-row table (Korean text, numbers, a date, a
logical, and a memo on every fourth row) by zentavo-db and by its peers, in one
run, and prints each time with its ratio to zentavo-db's. Then the dumps in the
order of a character tag (rows of one name 100 records apart) and of a numeric
tag (neighbours 100,000 records apart), each beside the physical dump, taken in
turn (A B A B), and the processor time per row of `zentavo-db append` making the
table from its CSV.

usage: /usr/bin/python3 bench/dump/dump_compare.py BUILD_DIR [ROWS] [RUNS] [--order-only]
(BUILD_DIR holds program/zentavo-db and bench/zentavo-dump-floor). With
--order-only, only the dumps in tag order beside the physical dump are timed."""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

order_only = "--order-only" in sys.argv
args = [a for a in sys.argv[1:] if a != "--order-only"]
build = args[0]
rows = int(args[1]) if len(args) > 1 else 300_000
runs = int(args[2]) if len(args) > 2 else 3
here = os.path.dirname(os.path.abspath(__file__))
zdb = os.path.join(build, "program", "zentavo-db")
floor = os.path.join(build, "bench", "zentavo-dump-floor")

FAMILY = ["김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"]
GIVEN = ["민준", "서연", "도윤", "하은", "시우", "지우", "주원", "서윤", "건우", "채원"]
PLACE = ["서울 강남구", "부산 해운대구", "대구 수성구", "광주 북구", "전주 완산구", "제주시 연동"]


def make_table(folder):
    path = os.path.join(folder, "bench.dbf")
    subprocess.run([zdb, "create", path, "name C(30), place C(40), qty N(10,0), price N(12,2), day D, done L, note M"],
                   check=True)
    csv_path = os.path.join(folder, "rows.csv")
    with open(csv_path, "w", encoding="utf-8", newline="") as f:
        f.write("name,place,qty,price,day,done,note\r\n")
        for i in range(rows):
            name = FAMILY[i % 10] + GIVEN[(i // 10) % 10] + " 거래처"
            place = PLACE[i % 6] + " " + str(i % 997) + "번지"
            note = ""
            if i % 4 == 0:
                note = "공정 메모 " + str(i) + ": 자재 입고 확인, 다음 작업은 " + GIVEN[i % 10] + " 담당. " * (1 + i % 5)
            day = "2024%02d%02d" % (1 + i % 12, 1 + i % 28)
            f.write('%s,%s,%d,%d.%02d,%s,%s,"%s"\r\n' % (name, place, i, i % 100000, i % 100, day, "T" if i % 3 else "F", note))
    # The append is timed on fresh copies of the empty table, best of `runs`.
    empty = os.path.join(folder, "empty")
    os.makedirs(empty)
    for name in os.listdir(folder):
        if name.startswith("bench."):
            shutil.copy(os.path.join(folder, name), empty)
    global append_cpu
    for attempt in range(1 if order_only else runs):
        if attempt > 0:
            for name in os.listdir(empty):
                shutil.copy(os.path.join(empty, name), folder)
        cpu = cpu_seconds()
        with open(csv_path, "rb") as f:
            subprocess.run([zdb, "append", path, "-"], stdin=f, check=True, stdout=subprocess.DEVNULL)
        cpu = cpu_seconds() - cpu
        append_cpu = cpu if append_cpu is None else min(append_cpu, cpu)
    return path


append_cpu = None


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


# The best wall time and the best processor time (user + system) of `runs` runs:
# on a shared, busy machine the processor time is the steadier of the two.
def best_of(command):
    best_wall = best_cpu = None
    for _ in range(runs):
        cpu = cpu_seconds()
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        cpu = cpu_seconds() - cpu
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best_wall, best_cpu


def main():
    folder = tempfile.mkdtemp(prefix="zentavo-dump-bench-")
    try:
        table = make_table(folder)
        memo = table[:-4] + ".fpt"
        size = os.path.getsize(table) + os.path.getsize(memo)
        # Warm the page cache so that every tool reads from memory.
        for p in (table, memo):
            with open(p, "rb") as f:
                while f.read(1 << 20):
                    pass
        tools = [
            ("zentavo-db dump", [zdb, "dump", table]),
        ] + ([] if order_only else [
            ("minimal converter (floor)", [floor, table, memo]),
            ("pgdbf -s cp949", ["pgdbf", "-s", "cp949", "-m", memo, table]),
            ("python3-dbfread", ["/usr/bin/python3", os.path.join(here, "dbfread_dump.py"), table]),
            ("dbf_dump (DBD::XBase)", ["dbf_dump", table]),
        ])
        times = {}
        for name, command in tools:
            if shutil.which(command[0]) is None and not os.path.exists(command[0]):
                print("%-28s missing" % name)
                continue
            times[name] = best_of(command)
        zw, zc = times["zentavo-db dump"]
        subprocess.run([zdb, "index", table, "byname", "name"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([zdb, "index", table, "byprice", "price"], check=True, stdout=subprocess.DEVNULL)
        ordered = {}
        for _ in range(runs):
            for tag in ("byname", "byprice"):
                physical = best_of([zdb, "dump", table])
                by_tag = best_of([zdb, "dump", table, "--order", tag])
                best = ordered.get(tag)
                ordered[tag] = (min(best[0], physical[1]) if best else physical[1], min(best[1], by_tag[1]) if best else by_tag[1])
        print("%d rows, %.1f MB of table and memo, best of %d runs; load average %.1f" %
              (rows, size / 1e6, runs, os.getloadavg()[0]))
        print("%-28s %9s %9s %14s %14s" % ("tool", "wall s", "cpu s", "zentavo/tool", "(cpu)"))
        for name, (w, c) in times.items():
            print("%-28s %9.3f %9.3f %14.3f %14.3f" % (name, w, c, zw / w, zc / c))
        goals = [("python3-dbfread", 1 / 20, "at most 1/20"), ("dbf_dump (DBD::XBase)", 1 / 50, "at most 1/50"),
                 ("pgdbf -s cp949", 0.75, "below 0.75"), ("minimal converter (floor)", 1.5, "within 1.5")]
        for name, limit, text in goals:
            if name in times:
                w, c = times[name]
                print("goal vs %-26s %s: wall %.3f %s, cpu %.3f %s" %
                      (name, text, zw / w, "met" if zw / w <= limit else "NOT met", zc / c,
                       "met" if zc / c <= limit else "NOT met"))
        print("zentavo-db append of the CSV: cpu %.3f s, %.2f us a row (goal at most 1)" % (append_cpu, append_cpu / rows * 1e6))
        for tag, (physical, by_tag) in ordered.items():
            print("dump --order %-8s cpu %.3f s, physical dump %.3f s: %.2f x (goal at most 2)" %
                  (tag, by_tag, physical, by_tag / physical))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()
