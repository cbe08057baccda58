#!/usr/bin/env bash
# Makes the example's project file afresh from its committed description
# (examples/project.json), with the vorproject of the Release build. An
# editor session saves into that file; this undoes what it changed.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p examples/home/programs/vornimate4/prefs
./build/vorproject from-json examples/project.json examples/home/programs/vornimate4/prefs/00005001_gl.vo4
