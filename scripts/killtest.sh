#!/usr/bin/env bash
# The long kill test of the table engine: a writer on a table with a memo and
# three tags killed at random, 1,000 times unless told otherwise
# (bash scripts/killtest.sh [kills]); prints the kills, the records lost and
# the tags that disagree with the same tags built afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build}
KILLS=${1:-1000}
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target test_platform_xbase >/dev/null
ZD_KILLS="$KILLS" "$BUILD/tests/platform/xbase/test_platform_xbase" \
    --gtest_filter='Kill.*' | grep -E '^kill test|OK|FAILED'
