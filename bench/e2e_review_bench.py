#!/usr/bin/env python3
"""The whole program at 100,000 x 100,000 records, driven through its windows as a registrar uses it.

Usage: bench/e2e_review_bench.py BUILD_DIR [RECORDS]
  BUILD_DIR  a Release build holding bin/Veltro, bin/regsvr, bin/veltro_datagen and lib/libcorvane.so
  RECORDS    records a file (default 100000)

Generates a linkage of two delimited files with veltro_datagen (seed 10, half of File 2 are second records of
File 1 persons), lays out a program folder of its own in $TMPDIR, opens the sample's linkage configuration in
the linkage window, clicks Run, opens the review when the run is done, sets a status with the keyboard and
sorts the pairs by last name. The automation log has no clock, so this script notes the time each log line
appears (it is flushed line by line); a step's time is from its line to the next one. The program's peak
memory is GNU time's maximum resident set size of the Veltro process. Needs xvfb-run and /usr/bin/time.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else sys.exit(__doc__)
records = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
work = tempfile.mkdtemp(prefix="veltro_e2e_bench_")
program = os.path.join(work, "program")
out = os.path.join(work, "out")
os.makedirs(out)

shutil.copytree(os.path.join(root, "programdata"), program, ignore=shutil.ignore_patterns(".keep"))
shutil.copy(os.path.join(build, "bin", "Veltro"), program)
for table in os.listdir(os.path.join(root, "sample", "Names")):
    shutil.copy(os.path.join(root, "sample", "Names", table), program)
shutil.copy(os.path.join(root, "sample", "Configuration", "linkage_delimited.cfg"),
            os.path.join(program, "Configuration"))
subprocess.run([os.path.join(build, "bin", "veltro_datagen"), "link", "--seed", "10", "--records", str(records),
                "--overlap", "0.5", "--header", "--quiet",
                "--file1", os.path.join(program, "Data", "link_file1.csv"),
                "--file2", os.path.join(program, "Data", "link_file2.csv")], check=True)
env = dict(os.environ)
for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"):
    env.pop(name, None)
env["VELTRO_COM_REGISTRY"] = os.path.join(work, "registry.ini")
subprocess.run([os.path.join(build, "bin", "regsvr"), os.path.join(build, "lib", "libcorvane.so")], env=env,
               check=True, stdout=subprocess.DEVNULL)

script = os.path.join(work, "script.txt")
with open(script, "w") as f:
    f.write("""wait frmVeltro
resize frmVeltro 1270 1000
answer file ${PROGRAM}/Configuration/linkage_delimited.cfg
menu frmVeltro mnuConfig
wait config0
click config0 cmdRun
wait dlgProgress
waitcaption dlgProgress Linkage Process is Done
click dlgProgress cmdcancel
wait DlgImport
click DlgImport cmdok
wait Report
idle
screenshot first_page
gridclick Report MSHFlexGrid1 1 1
keys Report MSHFlexGrid1 m
idle
gridclick Report MSHFlexGrid1 1 8
menu Report subSort
idle
screenshot sorted
quit
""")
env.update(VELTRO_AUTOMATION_SCRIPT=script, VELTRO_AUTOMATION_OUT=out, PROGRAM=program)
memory = os.path.join(work, "memory.txt")
log = os.path.join(out, "automation.log")
p = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "/usr/bin/time", "-f", "%M", "-o",
                      memory, os.path.join(program, "Veltro")], cwd=program, env=env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seen = []  # (seconds, line)
offset = 0
while True:
    finished = p.poll() is not None
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            f.seek(offset)
            chunk = f.read()
        # Only whole lines; the rest is read again.
        whole = chunk[:chunk.rfind("\n") + 1]
        offset += len(whole.encode("utf-8"))
        now = time.monotonic()
        seen += [(now, line) for line in whole.splitlines()]
    if finished:
        break
    time.sleep(0.005)


def at(prefix):
    """The time the first log line starting with `prefix` appeared."""
    return next(t for t, line in seen if line.startswith(prefix))


def step(text):
    """The time from the line of the step `text` to the line after it."""
    for i, (t, line) in enumerate(seen):
        if line.endswith(": " + text) and i + 1 < len(seen):
            return seen[i + 1][0] - t
    return float("nan")


print("work folder:", work)
if not seen or seen[-1][1] != "DONE":
    print("the script did not run through; see", log)
    sys.exit(1)
run_to_done = at("step 9:") - at("step 6:")
review = at("step 14:") - at("step 9:")
print(f"records a file:                          {records}")
print(f"Run to the report written (run done):   {run_to_done:8.2f} s")
print(f"report to first review page painted:     {review:8.2f} s")
print(f"Run to first review page painted:        {run_to_done + review:8.2f} s")
print(f"status key (m) and repaint:              {step('keys Report MSHFlexGrid1 m') + step('idle'):8.3f} s")
print(f"sort by LASTNAME (menu) and repaint:      {at('step 21:') - at('step 19:'):8.3f} s")
with open(memory) as f:
    print(f"peak memory of Veltro (max RSS):         {int(f.read().split()[-1]) / 1024:8.0f} MiB")
