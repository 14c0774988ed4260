#!/usr/bin/env bash
# `make test`: the app's build and every suite, each run even when one before it failed; the
# failures of all of them are listed together at the end and the status is non-zero if any.
# Usage: run_tests.sh BUILD_DIR SANITIZE_DIR JOBS
set -uo pipefail
build=$1 sanitize=$2 jobs=$3
failed=()

# step NAME COMMAND...: runs COMMAND; a failure is remembered under NAME.
step() {
  local name=$1
  shift
  "$@" || failed+=("$name")
}
# The tests a ctest run in DIR left failed, one line each.
failed_tests() { [ -s "$1/Testing/Temporary/LastTestsFailed.log" ] && sed 's/^[0-9]*:/  /' "$1/Testing/Temporary/LastTestsFailed.log"; }

rm -f "$build/Testing/Temporary/LastTestsFailed.log" "$sanitize/Testing/Temporary/LastTestsFailed.log"

# An e2e script keeps about one core busy (the app, its web process drawing in software, the X
# server): two side by side on two cores finished sooner than one after the other. So ctest counts
# half the jobs for each script (one core at least, three at most): two or three at once on two to
# eight cores.
e2e_cores=$((jobs / 2))
[ "$e2e_cores" -ge 1 ] || e2e_cores=1
[ "$e2e_cores" -le 3 ] || e2e_cores=3

# The app, its tools and every test but the native ones (in a checkout that built them, they are
# left out by their label, else by the name ctest gives a suite not built).
if step "configure ($build)" cmake -S . -B "$build" -DPURRLIN_E2E_PROCESSORS="$e2e_cores" >/dev/null &&
  step "build ($build)" cmake --build "$build" -j "$jobs"; then
  step "tests in $build" bash -c "cd '$build' && ctest -LE native -E '_NOT_BUILT\$' --output-on-failure -j '$jobs' --timeout 900"
fi

# The native tests, once, with AddressSanitizer and UndefinedBehaviorSanitizer.
if step "configure ($sanitize)" cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE= -DPURRLIN_SANITIZE=ON \
  -DPURRLIN_FRONTEND_FROM="$(realpath -m "$build")" >/dev/null &&
  step "build ($sanitize)" cmake --build "$sanitize" -j "$jobs" --target native_tests; then
  step "native tests in $sanitize" bash -c "cd '$sanitize' && ctest -L native --output-on-failure -j '$jobs' --timeout 900"
fi

if [ ${#failed[@]} -eq 0 ]; then
  echo "make test: every suite passed"
  exit 0
fi
{
  echo
  echo "make test: FAILED"
  for f in "${failed[@]}"; do echo "- $f"; done
  if failed_tests "$build" >/dev/null; then echo "failed in $build:"; failed_tests "$build"; fi
  if failed_tests "$sanitize" >/dev/null; then echo "failed in $sanitize:"; failed_tests "$sanitize"; fi
} >&2
exit 1
