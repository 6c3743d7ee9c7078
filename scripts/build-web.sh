#!/usr/bin/env bash
# Builds the interpreter for the browser with emscripten into build-web/ (or BUILD_DIR):
# runtime/krin.js, runtime/krin.wasm and runtime/page.html, which krin-pack --web packs
# games with. Needs emscripten and the raylib that `scripts/build-raylib.sh --web` builds.
#   scripts/build-web.sh [BUILD_DIR] [extra cmake -D options...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

dir="${1:-build-web}"
(($#)) && shift
command -v emcmake >/dev/null || {
    echo "build-web: emcmake not found; run scripts/setup.sh (package emscripten)" >&2
    exit 1
}
# Debian's node may not find Debian's acorn, which emcc's optimiser loads.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
if [[ ! -f "$dir/build.ninja" || $# -gt 0 ]]; then
    emcmake cmake -G Ninja -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKRIN_TESTS=OFF "$@"
fi
cmake --build "$dir" --parallel "${KRIN_JOBS:-$(nproc)}"
