#!/usr/bin/env bash
# expectCompileError.sh EXPECTED UNEXPECTED COMMAND...: runs the compile COMMAND and passes only
# when it fails with a diagnostic matching EXPECTED and none matching UNEXPECTED (extended regular
# expressions; an empty UNEXPECTED matches nothing). A compile that fails for another reason, or
# that succeeds, fails the test.
set -uo pipefail
expected=$1
unexpected=$2
shift 2
output=$("$@" 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
    echo "compiled, but should have failed with: $expected"
    exit 1
fi
if ! grep -Eq -- "$expected" <<< "$output"; then
    printf 'failed to compile, but not with: %s\n%s\n' "$expected" "$output"
    exit 1
fi
if [ -n "$unexpected" ] && grep -Eq -- "$unexpected" <<< "$output"; then
    printf 'failed to compile with: %s\nbut also with: %s\n%s\n' "$expected" "$unexpected" "$output"
    exit 1
fi
echo "rejected as expected: $expected"
