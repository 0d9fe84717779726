# Sourced by the start-up scripts here: brings the calling script up again, once, as a desktop
# start would find things, with the user's own settings and data left alone:
#   - without a display, under xvfb-run;
#   - settings, data, cache and runtime folders in a scratch folder, removed at the end;
#   - without a session bus, under dbus-run-session with a keyring unlocked by a throwaway
#     password (the saved logon's password goes there).
# Call as: start_scratch_session "$0" "$@"; it returns in the prepared run only.
start_scratch_session() {
    local script=$1
    shift
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1600x1000x24" "$script" "$@"
    fi
    if [ -n "${QS_BENCH_SCRATCH:-}" ]; then
        return
    fi
    local scratch
    scratch=$(mktemp -d)
    export QS_BENCH_SCRATCH="$scratch"
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
           XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    trap 'rm -rf "$QS_BENCH_SCRATCH"' EXIT
    local rc=0
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        dbus-run-session -- bash -c '
            echo -n throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
            exec "$0" "$@"' "$script" "$@" || rc=$?
    else
        "$script" "$@" || rc=$?
    fi
    exit $rc
}
