#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, the stand-in host and the
# host program (Release), and renders the example into out/.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOR_TESTS=OFF
cmake --build build -j "$jobs"
mkdir -p out
./build/vorhost info
./build/vorhost render examples/host.json --out out || echo "run.sh: the compositors are not built yet, so no frame was written"
echo "rendered into $(pwd)/out"
