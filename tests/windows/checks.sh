# The checks of the Windows end-to-end scripts, sourced by them:
#   check NAME COMMAND...   runs COMMAND, counts and says whether it passed
#   checks_done             says the counts; its status fails when one failed
passed=0 failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name" >&2
    fi
}

checks_done() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
