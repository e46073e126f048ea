#!/usr/bin/env bash
# bench_summary_test.sh SOURCE: make bench's summary. bench/medians takes the
# median of each figure over a program's runs and judges it by its goal;
# bench/run keeps what the benchmarks print in its log, not on the screen,
# shows their figures in one table no wider than 80 columns, and fails when
# a benchmark fails.
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-bench-summary.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Three runs: a ratio with a goal, one without, and a figure the program
# judges itself (its SUMMARY line stands, not its "WHAT = NUMBER" line).
for value in 1.5:9 3.25:5 2:7; do
  ratio=${value%:*} ms=${value#*:}
  verdict=$([[ $ms -le 6 ]] && echo met || echo "not met")
  printf 'BM_Clear  27 us\nframe / clear = %s (goal <= 2.5)\nidle = %s x\nlatency = %s\nSUMMARY\tlatency\t%s ms\t<= 6 ms\t%s\n' \
    "$ratio" "$ms" "$ms" "$ms" "$verdict" >"$work/run$ms"
done
printf '# a comment\nframe / clear\t<= 2.5\nlatency\t<= 6\n' >"$work/goals"
expected=$(printf '%s\n' $'SUMMARY\tframe / clear\t2.00 (1.50 to 3.25)\t<= 2.5\tmet' \
  $'SUMMARY\tidle\t7.00 (5.00 to 9.00)\t-\t-' $'SUMMARY\tlatency\t7 ms\t<= 6 ms\tnot met')
actual=$("$source/bench/medians" "$work/goals" "$work"/run*)
[[ $actual == "$expected" ]] || fail "bench/medians differs:" "$(diff <(echo "$expected") <(echo "$actual") || true)"

# A build folder of three benchmarks: one chatty that prints its figures, one
# that fails, one that prints no figure for the table.
mkdir "$work/build"
cat >"$work/build/bench_chatty" <<'SCRIPT'
#!/bin/sh
echo "***WARNING*** Library was built as DEBUG. Timings may be affected." >&2
echo "a raw table line that belongs in the log"
printf 'SUMMARY\tstart to the first frame, beside a bare SDL2 program that shows one frame\t1.42 x (45.7 ms against 31.9 ms)\tat most 1.5 x\tmet\n'
printf 'SUMMARY\tCPU in the stage\t1.50 %%\tunder 1 %%\tnot met\n'
SCRIPT
printf '#!/bin/sh\necho "cannot open the display" >&2\nexit 3\n' >"$work/build/bench_broken"
printf '#!/bin/sh\necho "figures of its own kind"\n' >"$work/build/bench_quiet"
chmod +x "$work/build"/bench_*
status=0
(cd "$work" && "$source/bench/run" build) >"$work/out" 2>&1 || status=$?
[[ $status -eq 1 ]] || fail "bench/run gave status $status with a failing benchmark: $(cat "$work/out")"
for pattern in '^figure +measured +goal +met$' '^start to the first frame' '^CPU in the stage +1\.50 % +under 1 % +not met$' \
  '1 of 2 goals met' 'bench_broken failed \(status 3\)' 'cannot open the display' 'build/bench\.log' \
  'No figure for the table from bench_quiet'; do
  grep -qE -- "$pattern" "$work/out" || fail "no line matches '$pattern' in bench/run's output: $(cat "$work/out")"
done
! grep -qE 'WARNING|raw table line' "$work/out" || fail "raw output reached the screen: $(cat "$work/out")"
grep -q 'Library was built as DEBUG' "$work/build/bench.log" || fail "the log lacks the raw output: $(cat "$work/build/bench.log")"
wide=$(awk 'length($0) > 80' "$work/out")
[[ -z $wide ]] || fail "lines wider than 80 columns: $wide"
echo "bench summary: medians, goals, table and log as expected"
