#!/usr/bin/env bash
# Installs what is missing, runs the checkers (formats, shellcheck, the front's lint), builds
# everything and runs every test: the Debian package and its checks, the default build (unit,
# shell, web and end-to-end tests under Xvfb with a D-Bus session), the same under ASan +
# UBSan, TSan over the tests that cross threads, then the fuzzers for a short bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
jobs=$(nproc)

# A display and a session bus for the tests that need them, unless there are some.
in_session() {
  if [ -n "${DISPLAY:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    "$@"
  else
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  fi
}

status=0

# The C++ sources keep the project's format (.clang-format), so a diff shows only changes.
echo "== format"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror || status=1
echo "== shellcheck"
git ls-files -z '*.sh' .ci/run | xargs -0 shellcheck || status=1
# prettier and eslint over the front, its tests and the page scripts, with the npm packages
# the default build installs (its first step).
echo "== lint"
cmake --preset default -DTALVO_WERROR=$werror >/dev/null
cmake --build --preset default --target front_deps
scripts/lint.sh || status=1
run_preset() {  # preset "build targets" [ctest args]
  local preset=$1 targets=$2
  shift 2
  echo "== $preset"
  cmake --preset "$preset" -DTALVO_WERROR=$werror >/dev/null
  # shellcheck disable=SC2086
  cmake --build --preset "$preset" -j "$jobs" ${targets:+--target $targets}
  in_session ctest --preset "$preset" -j "$jobs" "$@" || status=1
}

# The habit of every CMake user, with the default generator (Unix Makefiles): it must build
# from a clean tree too.
echo "== plain cmake"
mkdir -p build
if ! { cmake -S . -B build/plain -DTALVO_BUILD_TESTS=OFF -DTALVO_BUILD_BENCH=OFF -DTALVO_WERROR=$werror &&
  cmake --build build/plain -j "$jobs"; } >build/plain.log 2>&1; then
  tail -n 40 build/plain.log
  status=1
fi

# The Debian package, as the README makes it, then its checks; the default build's e2e tests
# install it too (TALVO_E2E_DEB).
echo "== package"
cmake --preset deb -DTALVO_WERROR=$werror >/dev/null
cmake --build --preset deb -j "$jobs"
cpack --preset deb
deb=build/deb/talvo-desktop_$(sed -nE 's/^project\(talvo VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)_$(dpkg --print-architecture).deb
export TALVO_E2E_DEB=$root/$deb
cmake --preset default -DTALVO_WERROR=$werror >/dev/null  # the unpackaged build the checks compare with
tests/package/check_deb.sh "$deb" build/default || status=1

run_preset default ""
# The real program under ASan + UBSan too, end to end (the package's own test installs the
# unsanitized package, so it runs in the default build only).
run_preset asan "" -E '^e2e\.package$'
# TSan over what crosses threads: the shell and the framework on the headless backend, the
# single-copy listener between real processes, the updater's task.
run_preset tsan "shell_test core_app_test single_instance_probe teardown_probe update_test" -L 'shell|threads'
echo "== fuzz"
cmake --preset fuzz -DTALVO_WERROR=$werror >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
ctest --test-dir build/fuzz -L fuzz --output-on-failure || status=1
exit $status
