#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each for a bounded time:
#   bash fuzz/run.sh [TARGET...]        (all six when none is named)
# By default a run is reproducible, as CI needs it: a fixed seed (FUZZ_SEED, 1 by default), the
# seeds alone to start from, and a fixed count of inputs per target (FUZZ_RUNS, or each target's
# own below), with nothing of the clock or of the process guiding the mutations, so that the same
# tree tries the same inputs on every run. FUZZ_SECONDS (60 by
# default) caps each target's time; a slow machine stops early, at the same inputs so far.
# FUZZ_SEED=0 is a random campaign instead: a seed of libFuzzer's choice, the corpus that earlier
# campaigns kept in build-fuzz/corpus/TARGET, and FUZZ_SECONDS alone as the bound.
# Fails on any crash, leak, sanitizer report, failed check or time-out; the input that caused it
# is left in build-fuzz/artifacts/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
top=$PWD
build=$top/build-fuzz
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
targets=("$@")
((${#targets[@]})) ||
  targets=(ConversionFuzz DatabaseFuzz SettingsFuzz LineReaderFuzz ScriptReaderFuzz SheetFuzz)

CXX=${CXX:-clang++-14} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKELVANE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

# The seeds: the reports and home files of the end-to-end fixtures and the bundled example, and
# the reproducers of earlier findings in fuzz/seeds.
# Each target starts from them and keeps what it learns in build-fuzz/corpus/TARGET.
seed_files() {
  case $1 in
    ConversionFuzz) find src/testdata examples fuzz/seeds -type f \
                      \( -iname '*.net' -o -iname '*.scr' \) \
                      -not -path '*/expected/*' ;;
    DatabaseFuzz) find src/testdata examples -type f \( -iname '*.ldf' -o -iname '*.pdf' \) ;;
    SettingsFuzz) find src/testdata examples -type f -iname '*.ini' ;;
    LineReaderFuzz) find src/testdata examples -type f -not -name setup -not -name args ;;
    # A script's first three bytes give its template counts: the seeds start with blank ones.
    ScriptReaderFuzz) find src/testdata examples -type f -iname '*.scr' ;;
    SheetFuzz) find src/testdata examples fuzz/seeds -type f -iname '*.tsv' ;;
  esac
}

# The inputs of a reproducible run: about 40 s of each target on a shared 15-core machine (its
# first 45 s ran 17,900, 22,700, 106,000, 35,700, 251,000 and 972,000 inputs), so that the run
# ends within FUZZ_SECONDS. A target made much slower or faster may want its count changed.
fixed_runs() {
  case $1 in
    ConversionFuzz) echo 15000 ;;
    DatabaseFuzz) echo 20000 ;;
    SettingsFuzz) echo 90000 ;;
    LineReaderFuzz) echo 30000 ;;
    ScriptReaderFuzz) echo 220000 ;;
    SheetFuzz) echo 850000 ;;
  esac
}

# Each target writes its scratch files for every input; on a RAM file system that costs little.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts"
failed=()
for target in "${targets[@]}"; do
  seeds=$build/seeds/$target
  if [[ $seed == 0 ]]; then
    corpus=$build/corpus/$target
    runs=${FUZZ_RUNS:--1}
    fixed=()
  else
    # A corpus of its own, emptied first: what a campaign kept would change the inputs. The
    # corpus is not read again while the target runs (-reload, on a clock), and the bytes that
    # the code compares guide no mutation (-use_cmp): they hold the scratch directory's random
    # name, process ids and file times, which differ from run to run.
    corpus=$build/corpus-fixed/$target
    rm -rf "$corpus"
    runs=${FUZZ_RUNS:-$(fixed_runs "$target")}
    fixed=(-reload=0 -use_cmp=0)
  fi
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  n=0
  while IFS= read -r file; do
    cp "$file" "$seeds/$((n++))-$(basename "$file")"
  done < <(seed_files "$target" | sort)
  bound="${seconds}s"
  ((runs < 0)) || bound="$runs inputs or $bound"
  echo "== $target: $n seeds, seed $seed, $bound"
  # -close_fd_mask=1: the target's own output is of no interest; libFuzzer's report goes to
  # standard error.
  if ! "$build/fuzz/$target" "$corpus" "$seeds" -dict=fuzz/skelvane.dict \
      -seed="$seed" -runs="$runs" ${fixed[@]+"${fixed[@]}"} -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 -close_fd_mask=1 \
      >"$build/$target.log" 2>&1 ||
    grep -qE 'runtime error:|ERROR: [A-Za-z]+Sanitizer' "$build/$target.log"; then
    tail -n 60 "$build/$target.log"
    failed+=("$target")
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' \
      "$build/$target.log" || true
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing found a problem in: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "no findings"
