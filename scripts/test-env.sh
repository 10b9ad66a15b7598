# Sourced by the test and benchmark scripts: starts a virtual X display and a
# private PulseAudio server (null sink, null source and a 440 Hz sine source
# that recorders hear by default) for this run, and stops
# both when the calling script exits.

vx_env_cleanup() {
    if [ -n "${VX_PULSE_STARTED:-}" ]; then
        pactl exit >/dev/null 2>&1 || pulseaudio --kill >/dev/null 2>&1 || true
    fi
    if [ -n "${VX_XVFB_PID:-}" ]; then
        kill "$VX_XVFB_PID" >/dev/null 2>&1 || true
        wait "$VX_XVFB_PID" 2>/dev/null || true
    fi
    [ -n "${VX_RUNTIME_DIR:-}" ] && rm -rf "$VX_RUNTIME_DIR"
}

vx_env_start() {
    VX_RUNTIME_DIR=$(mktemp -d /tmp/vx-runtime-XXXXXX)
    chmod 700 "$VX_RUNTIME_DIR"
    trap vx_env_cleanup EXIT

    # Virtual display: Xvfb picks a free display number and tells it.
    local fdfile="$VX_RUNTIME_DIR/display"
    # -noreset: the server keeps its atoms when its last client leaves.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    VX_XVFB_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    # There is no window manager, so the window-manager atoms that JUCE only
    # looks up (and then uses) would not exist: create them once.
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING \
                _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        xprop -root -f VX_WM_ATOM 32a -set VX_WM_ATOM "$atom" >/dev/null 2>&1 || true
    done
    xprop -root -remove VX_WM_ATOM >/dev/null 2>&1 || true

    # Private sound server with its own runtime folder.
    export XDG_RUNTIME_DIR="$VX_RUNTIME_DIR"
    export PULSE_RUNTIME_PATH="$VX_RUNTIME_DIR/pulse"
    export PULSE_SERVER="unix:$VX_RUNTIME_DIR/pulse/native"
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio -n -D --exit-idle-time=-1 --disallow-exit --log-target=stderr \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$VX_RUNTIME_DIR/pulse/native" \
        --load="module-null-sink sink_name=vxsink rate=44100" \
        --load="module-null-source source_name=vxmic rate=44100" \
        --load="module-sine-source source_name=vxsine frequency=440 rate=44100" \
        --load="module-always-sink" >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if pactl info >/dev/null 2>&1; then
        VX_PULSE_STARTED=1
        pactl set-default-sink vxsink
        # Recorders hear a known signal; vxmic stays there for silence.
        pactl set-default-source vxsine
    else
        echo "warning: the private sound server did not start; audio tests will fail" >&2
    fi
    echo "Display $DISPLAY, sound server $PULSE_SERVER"
}
