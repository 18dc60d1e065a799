#!/usr/bin/env bash
# Succeeds when the compiler named by FUZZ_CXX (default clang++) builds a libFuzzer target
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cxx=${FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null 2>&1 || exit 1
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
