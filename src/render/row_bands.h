// Row bands: a picture operation splits its rows into bands that run on
// OpenCV's worker pool, the calling thread waiting until every band is done.
// A band's work touches only the rows it is given and the pictures it was
// handed: no module-wide state, and of the host only its pure conversions of
// one pixel (vgYUV2ARGB_ColorBoost), which hold no state; every other host
// call is made from the calling thread only.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <functional>

#include "render/cpu_features.h"

// The most workers a split may use. Read once from the environment variable
// VOR_THREADS (a whole number from 1; 1 runs every band on the calling
// thread); without it, every thread of OpenCV's pool.
int rowBandWorkers();
// Overrides the setting (tests, benchmarks, the host program); 0 or less
// goes back to the environment's.
void setRowBandWorkers(int workers);

// How many bands `rows` rows are split into: at most one per worker and per
// row, 0 for no rows.
int rowBandCount(int rows);

// Calls work(firstRow, endRow) for consecutive bands that together cover
// 0 .. rows - 1 exactly once, and returns when all have finished. With one
// band the work runs on the calling thread. OpenCV spreads one split at a
// time over its pool: a split started inside a band, or while another
// thread's split is running, runs its bands one after another on the
// calling thread (the same results, only slower).
void forEachRowBand(int rows, const std::function<void(int firstRow, int endRow)>& work);

// A band worth handing to a worker holds at least this many pixels: below
// it, waking the pool costs more than the band's work.
constexpr long MIN_BAND_PIXELS = 16384;
// Overrides that smallest band (tests that split small pictures); 0 or less
// goes back to MIN_BAND_PIXELS.
void setMinBandPixels(long pixels);
// How many bands `rows` rows of `rowPixels` pixels each (the pixels a row's
// work touches) are split into: as for rowBandCount (rows), but no band
// smaller than the smallest band; 1 for anything smaller.
int rowBandCount(int rows, int rowPixels);
// forEachRowBand with bands of a worthwhile size: a small picture's rows
// run on the calling thread.
void forEachRowBand(int rows, int rowPixels, const std::function<void(int firstRow, int endRow)>& work);
// rowBandCount (rows, rowPixels) for work whose every band first reads
// `leadRows` rows of its own (the start of a running sum down): no more
// bands than leave each at least that many rows, so that a band's start
// never costs more than its own rows.
int rowBandCount(int rows, int rowPixels, int leadRows);
void forEachRowBand(int rows, int rowPixels, int leadRows, const std::function<void(int firstRow, int endRow)>& work);

// forEachRowBand (rows, rowPixels, body) with the band work built for AVX2
// and for any x86-64 (callBuildFor): `body` is a lambda (firstRow, endRow)
// marked VOR_INLINE_BODY whose loops the compiler can vectorise.
// The same with bands that each first read `leadRows` rows of their own.
template <class Body>
void forEachRowBandBuilt(int rows, int rowPixels, int leadRows, const Body& body) {
    const bool avx2 = processorHasAvx2();
    forEachRowBand(rows, rowPixels, leadRows,
                   [&](int firstRow, int endRow) { callBuildFor(avx2, body, firstRow, endRow); });
}
template <class Body>
void forEachRowBandBuilt(int rows, int rowPixels, const Body& body) {
    forEachRowBandBuilt(rows, rowPixels, 0, body);
}
