#!/usr/bin/env bash
# The built binary refused access: read-only folders, messages, logs and
# listings, a missing log folder, a folder that can be searched but not
# read; as uid 65534 when the tests run as root. faults.sh holds the means
# and the checks.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/faults.sh"

# ---- refused access ------------------------------------------------------

# The row's folder belongs to the unprivileged user, who runs the binary.
setup_other() {
    setup "$1"
    ((root)) && chown -R 65534:65534 "$dir"
}

readonly_netmail() {
    setup_other readonly_netmail
    chmod 555 "$dir/netmail"
    run as_other
    expect_screen fatal_after "$rewriting"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

readonly_message() {
    setup_other readonly_message
    chmod 444 "$dir/netmail/18.msg"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

readonly_log() {
    setup_other readonly_log
    old_log >"$dir/seg.log"
    chmod 444 "$dir/seg.log"
    run as_other
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail seg.log
    cmp -s "$dir/seg.log" <(old_log) || fail "seg.log changed"
    expect_rewritten "$dir/netmail/18.msg"
}

missing_log_folder() {
    setup_other missing_log_folder
    logarg=LOG:nolog/seg.log
    run as_other
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail
    expect_rewritten "$dir/netmail/18.msg"
}

readonly_current_folder() {
    setup_other readonly_current_folder
    chmod 555 "$dir"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

# A listing left behind read-only by someone else stays, and stops the run.
readonly_listing() {
    setup_other readonly_listing
    printf 'old\r\n' >"$dir/x.lax"
    ((root)) && chown 0:0 "$dir/x.lax"
    chmod 444 "$dir/x.lax"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    cmp -s "$dir/x.lax" <(printf 'old\r\n') || fail "x.lax changed"
    untouched_netmail
}

# The case lookup cannot read the folder: the control file is not taken for
# missing and made anew, empty.
unreadable_current_folder() {
    setup_other unreadable_current_folder
    chmod 311 "$dir"
    run as_other
    expect_screen fatal_after "$reading"
    chmod 755 "$dir"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

# ---- the table -----------------------------------------------------------

rows=(
    "refuse|readonly_netmail"
    "refuse|readonly_message"
    "refuse|readonly_log"
    "refuse|missing_log_folder"
    "refuse|readonly_current_folder"
    "refuse|readonly_listing"
    "refuse|unreadable_current_folder"
)
run_rows "${rows[@]}"
