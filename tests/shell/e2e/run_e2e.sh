#!/usr/bin/env bash
# run_e2e.sh EXE [ARGS...]: runs EXE under its own Xvfb with fresh XDG folders (removed after).
# With VELMORA_E2E_STATE set, that folder holds the XDG folders and is kept (fixture pairs).
set -euo pipefail
exe="$1"; shift
if [[ -n "${VELMORA_E2E_STATE:-}" ]]; then
  state="$VELMORA_E2E_STATE"; mkdir -p "$state"
else
  state="$(mktemp -d)"; trap 'rm -rf "$state"' EXIT
fi
export XDG_DATA_HOME="$state/data" XDG_CACHE_HOME="$state/cache" XDG_CONFIG_HOME="$state/config"
export GSETTINGS_BACKEND=memory
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
