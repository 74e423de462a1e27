#!/usr/bin/env bash
# run_e2e.sh EXE [ARGS...]: runs EXE under its own Xvfb with fresh XDG folders (removed after),
# the download folder among them (through user-dirs.dirs, read once by GLib at its first use).
# With VELMORA_E2E_STATE set, that folder holds the XDG folders and is kept (fixture pairs);
# run_e2e.sh --remove-state removes it. With VELMORA_E2E_ATSPI=1, EXE runs on a private session bus
# with the accessibility bus (AT-SPI) on, for the suites that ask it questions (atspi.h).
set -euo pipefail
exe="$1"; shift

# The web view's helper processes outlive EXE by a moment and may still write into the cache
# folder, so removal retries until they are gone; it never changes EXE's exit status.
remove_state() {
  local status=$? tries
  for tries in {1..50}; do
    rm -rf "$state" 2>/dev/null && break
    sleep 0.1
  done
  [[ -e "$state" ]] && echo "run_e2e: could not remove $state" >&2
  exit "$status"
}

if [[ "$exe" == --remove-state ]]; then
  state="$VELMORA_E2E_STATE"; trap remove_state EXIT; exit 0
elif [[ -n "${VELMORA_E2E_STATE:-}" ]]; then
  state="$VELMORA_E2E_STATE"; mkdir -p "$state"
else
  state="$(mktemp -d)"; trap remove_state EXIT
fi
export XDG_DATA_HOME="$state/data" XDG_CACHE_HOME="$state/cache" XDG_CONFIG_HOME="$state/config"
export GSETTINGS_BACKEND=memory
# Mesa's shader cache is what the helpers write last; there is nothing to gain from it here.
export MESA_SHADER_CACHE_DISABLE=true MESA_GLSL_CACHE_DISABLE=true
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$state/downloads"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$state/downloads" > "$XDG_CONFIG_HOME/user-dirs.dirs"
run=(xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@")
if [[ "${VELMORA_E2E_ATSPI:-}" == 1 ]]; then
  # The bus launcher starts the accessibility bus on the first request for it; GTK and the web
  # process then register on it, and each ends with the session.
  unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
  run=(dbus-run-session -- "${run[@]}")
fi
"${run[@]}"
