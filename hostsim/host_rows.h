// The stand-in host's own row split: a picture operation of the host spreads
// its rows over OpenCV's worker pool (the host's threads), the calling thread
// waiting until every band is done. Small pictures run on the calling thread,
// where handing the work over would cost more than it saves.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(firstRow, endRow) for consecutive bands covering 0 .. rows - 1
// exactly once; `rowBytes` (the bytes a row's work touches) decides whether
// the split is worth it.
void forEachHostRowBand(int rows, size_t rowBytes, const std::function<void(int firstRow, int endRow)>& work);
