/*
 * Cuts a failing session down by delta debugging: ever smaller selections of its units go through
 * the caller's check, and one that still fails the same way replaces the session.
 */
#include "sessions/session_shrink.h"

#include <algorithm>

namespace {

// "rules: layer 3: ..." gives "rules"; a fault without a colon is kept whole.
std::string kindOf(const std::string& fault) { return fault.substr(0, fault.find(':')); }

}  // namespace

SessionUnits shrinkSession(const SessionUnits& units, const std::function<std::string(const SessionUnits&)>& faultOf) {
    const std::string kind = kindOf(faultOf(units));
    // Without the kind compared, a cut could drift to a different fault.
    auto stillFails = [&](const SessionUnits& candidate) {
        const std::string fault = faultOf(candidate);
        return !fault.empty() && kindOf(fault) == kind;
    };
    SessionUnits current = units;
    size_t pieces = 2;
    while (current.size() >= 2) {
        const size_t size = current.size(), pieceSize = (size + pieces - 1) / pieces;
        bool cut = false;
        // Each piece alone, then everything but each piece.
        for (int keepPiece = 1; keepPiece >= 0 && !cut; --keepPiece)
            for (size_t from = 0; from < size && !cut; from += pieceSize) {
                const size_t to = std::min(size, from + pieceSize);
                SessionUnits candidate;
                for (size_t i = 0; i < size; ++i)
                    if ((i >= from && i < to) == bool(keepPiece)) candidate.push_back(current[i]);
                if (candidate.empty() || candidate.size() == size || !stillFails(candidate)) continue;
                current = candidate;
                // Dropping one of 4 pieces from 8 units leaves 6 in 3, so pieces stay 2 units
                // long.
                pieces = keepPiece ? 2 : std::max<size_t>(pieces - 1, 2);
                cut = true;
            }
        if (cut) continue;
        // Single units were tried by now, and none could go.
        if (pieces >= size) break;
        pieces = std::min(size, pieces * 2);
    }
    return current;
}
