#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, the stand-in host and the
# host program (Release), and renders the example into out/.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVOR_TESTS=OFF
cmake --build build -j "$jobs"

# The example's media are drawn when missing; its project file is made from
# the committed description every time.
if [ ! -f examples/home/media/.complete ]; then
  ./build/make_example_media examples/home
  touch examples/home/media/.complete
fi
bash scripts/example-project.sh

mkdir -p out
rm -f out/frame_*.png out/contact.png
./build/vorhost info
./build/vorhost render examples/host.json --out out
echo "rendered into $(pwd)/out; contact.png shows evenly spaced frames"
