#!/usr/bin/env bash
# `make test` on a busy machine: one process per core spins beside it for the whole run, as other
# work would on a user's machine. With --two-cores, all of it (the spinners too) runs on cores 0
# and 1 only. --runs N repeats the run N times and stops at the first failure.
# Extra arguments go to make, e.g. BUILD_DIR=build-stress.
set -euo pipefail
cd "$(dirname "$0")/.."
pin=() runs=1
while [ $# -gt 0 ]; do
  case $1 in
  --two-cores) pin=(taskset -c 0,1) ;;
  --runs) runs=$2; shift ;;
  *) break ;;
  esac
  shift
done
cores=$("${pin[@]}" nproc)
spinners=()
stop_spinners() { [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null || true; }
trap stop_spinners EXIT
for _ in $(seq "$cores"); do
  "${pin[@]}" nice -n 0 bash -c 'while :; do :; done' &
  spinners+=($!)
done
for i in $(seq "$runs"); do
  start=$SECONDS
  echo "stress run $i of $runs: make test beside $cores busy processes${pin:+ on cores 0,1}"
  if ! "${pin[@]}" make test "$@"; then
    echo "stress run $i FAILED after $((SECONDS - start)) s" >&2
    exit 1
  fi
  echo "stress run $i passed in $((SECONDS - start)) s"
done
