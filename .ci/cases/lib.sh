# shellcheck shell=bash disable=SC2154  # case_*: set by cases_pass
# The rows of a table of cases, which cases_pass (.ci/lib/checks.sh) runs:
# each table is a function cases_NAME of a file in .ci/cases/, run in a
# shell of its own with a scratch folder of its own, in which it makes its
# inputs. A row says what it shows, so that a failure names it.
#   passes NAME FACT COMMAND...   COMMAND succeeds and proves FACT, and only it
#   rejects NAME TEXT COMMAND...  COMMAND fails, saying TEXT, and proves nothing
# A path meant not to exist is named no-such* (inputs_made, common.sh).
# Defines functions only.

case_passed() { echo "ok   $case_table: $1"; echo >>"$case_rows"; }
case_failed() {
    echo "FAIL $case_table: $1: $2"
    echo >>"$case_rows"
    echo >>"$case_failures"
}

passes() {
    local name=$1 fact=$2 said status=0 facts
    shift 2
    : >"$case_facts"
    said=$(A_CI_PROVED=$case_facts "$@" 2>&1) || status=$?
    facts=$(cat "$case_facts")
    if [ "$status" -ne 0 ]; then
        case_failed "$name" "failed (status $status): $(tr -s '[:space:]' ' ' <<<"$said")"
    elif [ "$facts" != "$fact" ]; then
        case_failed "$name" "proved '$(tr '\n' '|' <<<"$facts")', not '$fact'"
    else
        case_passed "$name"
    fi
}

rejects() {
    local name=$1 text=$2 said
    shift 2
    : >"$case_facts"
    if ! said=$(A_CI_PROVED=$case_facts must_fail_saying "$name" "$text" "$@" 2>&1); then
        case_failed "$name" "$(tr -s '[:space:]' ' ' <<<"$said")"
    elif [ -s "$case_facts" ]; then
        case_failed "$name" "failed, yet proved '$(tr '\n' '|' <<<"$(cat "$case_facts")")'"
    else
        case_passed "$name"
    fi
}
