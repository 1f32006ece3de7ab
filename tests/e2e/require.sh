# Sourced by the end-to-end tests. A test that lacks a tool skips with the
# reason (exit 77, ctest's skip); with CI_REQUIRE_ALL set it fails instead,
# since there every test must run. The reason goes on a line of its own that
# begins "SKIP: ", which `make test` shows after ctest's summary: ctest keeps
# a skipped test's output in its log alone.
require_all() { [[ -n ${CI_REQUIRE_ALL:-} && ${CI_REQUIRE_ALL} != 0 ]]; }

skip() {
    if require_all; then
        echo "FAIL: $1, and CI_REQUIRE_ALL wants every test run"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}

# require_command COMMAND ["DEBIAN PACKAGE..."]
require_command() {
    local packages=${2:-$1} label=package
    [[ $packages == *" "* ]] && label=packages
    command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed (Debian $label $packages)"
}

# The binary under test must be there: its absence is a broken build, not a
# missing tool, so it fails even outside CI.
require_morvel() {
    [[ -x $MORVEL ]] || { echo "FAIL: no morvel binary at $MORVEL"; exit 1; }
}

# The compiler's "existing" setup, whose message 18 most tests rewrite, as $fixture.
require_existing_setup() {
    fixture=$FIXTURES/compiler/existing
    [[ -f $fixture/netmail/18.msg ]] || { echo "FAIL: no fixture at $fixture"; exit 1; }
}
