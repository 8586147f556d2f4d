#!/usr/bin/env bash
# Builds Ulvora and runs it or its tests, installing what it needs first.
#   ./ulvora.sh run       build, then start the desktop program
#   ./ulvora.sh console   build, then start the console front end
#   ./ulvora.sh test      build, then run every test (headless); then the
#                         package's test (below); then build again with
#                         AddressSanitizer and UndefinedBehaviorSanitizer
#                         (build-asan/) and run every test there
#   ./ulvora.sh bench     build, then print the measured figures
#   ./ulvora.sh package   build the Debian package ulvora_<version>_<arch>.deb
#                         (build-package/); the test command installs it,
#                         starts it, and removes it again when run as root
#   ./ulvora.sh fuzz [s]  build the fuzz targets with clang's libFuzzer
#                         (build-fuzz/) and run each for s seconds (60)
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${ULVORA_BUILD_DIR:-build}
PACKAGES=(
  g++ cmake make pkg-config ccache
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins fonts-dejavu-core
  libsdl2-dev libpulse-dev
  libespeak-ng-dev espeak-ng-data
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  pulseaudio pulseaudio-utils
  xvfb openbox xdotool x11-utils x11-xkb-utils xclip libxtst-dev
  orca at-spi2-core dbus-daemon
  libgtest-dev libgmock-dev
  recode
  brltty libbrlapi-dev
  clang libclang-rt-dev
  dpkg-dev file lintian desktop-file-utils
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Compiles go through ccache: a second build on the same machine, even of a
# clean clone in another folder, reuses what was compiled. Paths under the
# project's folder are hashed relative to it, and the working directory
# (which -g records) is left out of the hash, so a clone elsewhere hits.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
CACHE_FLAGS=()
use_ccache() {
  command -v ccache >/dev/null && CACHE_FLAGS=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  return 0
}

build() {
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${CACHE_FLAGS[@]}" >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# The whole suite again, built with AddressSanitizer and UndefinedBehavior-
# Sanitizer: any report fails the test that caused it. The end-to-end
# scenarios are left out there: they check what a user hears in real time,
# which the instrumented program is too slow to show; the normal build runs
# them, and the code they drive is covered here by the other suites. Leaks are checked
# in the machine's own code; the suppressions name the libraries (Qt, font
# and audio stacks) that keep memory until the process ends on purpose.
sanitized_test() {
  local dir="$BUILD_DIR-asan"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVORA_SANITIZE=ON "${CACHE_FLAGS[@]}" \
    -DULVORA_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
  LSAN_OPTIONS=suppressions="$PWD/.ci/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" -E '^EndToEnd'
}

# The Debian package, built in a folder of its own: its programs are built
# for /usr (an installed program finds its data in /usr/share/ulvora), with
# Debian's hardening flags, and without the tests and benchmarks.
package() {
  local dir="$BUILD_DIR-package"
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr "${CACHE_FLAGS[@]}" \
    -DULVORA_TESTS=OFF -DULVORA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  rm -f "$dir"/ulvora_*.deb
  (cd "$dir" && cpack -G DEB >/dev/null)
  PACKAGE_FILE=$(ls "$dir"/ulvora_*.deb)
  echo "Built $PACKAGE_FILE"
}

# Installs the package, starts the installed program on a private desktop
# and removes the package again (tests/package/package_test.sh); only as
# root, and only where the package is not installed already.
package_test() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "package test: skipped: installing a package needs root"
    return 0
  fi
  package
  tests/package/package_test.sh "$PACKAGE_FILE" "$BUILD_DIR/tests/package_tests"
}

fuzz() {
  local dir="$BUILD_DIR-fuzz" seconds="${1:-60}"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DULVORA_FUZZ=ON -DULVORA_TESTS=OFF -DULVORA_DESKTOP=OFF -DULVORA_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target fuzz_targets
  for target in "$dir"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    local name=${target##*/fuzz_}
    # New inputs go into build-fuzz/corpus; the committed seeds stay as they are.
    mkdir -p "$dir/corpus/$name"
    echo "== $name: $seconds s"
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$dir/corpus/$name" "fuzz/corpus/$name"
  done
}

install_packages
use_ccache
case "${1:-run}" in
  run)
    build; cd "$BUILD_DIR/run" && exec ./ulvora ;;
  console)
    build; cd "$BUILD_DIR/run" && exec ./ulvora-console ;;
  test)
    build
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
    package_test
    sanitized_test ;;
  bench)
    build
    for b in "$BUILD_DIR"/bench/*; do [ -x "$b" ] && [ -f "$b" ] && "$b"; done ;;
  fuzz)
    fuzz "${2:-60}" ;;
  package)
    package ;;
  *)
    echo "usage: $0 [run|console|test|bench|package|fuzz [seconds]]" >&2; exit 2 ;;
esac
