# Sourced by the end-to-end scripts of zr-vt300dlc.exe.
#
# wait_window TITLE-REGEX SECONDS [WINDOW]: prints the first visible window
# whose title matches (passing over WINDOW), or fails after SECONDS.
wait_window() {
    local id i
    for ((i = 0; i < $2 * 10; i++)); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "${3:-none}" | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
