#include "hostsim/picture_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The allocator keeps freed memory for the next allocations of any size:
// blocks up to 32 MB come from the heap instead of being mapped afresh (and
// faulted in page by page), and the heap is trimmed only past 256 MB. Pictures
// of a layer's size differ from field to field, so the kept blocks below
// cannot serve them; nor could they serve the working arrays of OpenCV and of
// the plug-in. Set when the host's libraries load, for every program that
// uses them.
struct HeapKeptForReuse {
    HeapKeptForReuse() {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
};
const HeapKeptForReuse heapKeptForReuse;

// Enough for every picture a field of a 3840 x 2160 composition has in use
// at once, few enough that an idle host holds little. (A 3840 x 2160 colour
// picture is larger than the heap's 32 MB: only these blocks keep it.)
constexpr size_t MOST_KEPT_BLOCKS = 48;
constexpr size_t MOST_KEPT_BYTES = size_t(256) << 20;

struct KeptBlock {
    void* block;
    size_t bytes;
};

struct KeptMemory {
    std::mutex mutex;
    std::vector<KeptBlock> blocks;  // oldest first
    size_t bytes = 0;
};

// Never destroyed: pictures may still be freed while the program exits.
KeptMemory& kept() {
    static KeptMemory* memory = new KeptMemory;
    return *memory;
}

}  // namespace

void* takePixelMemory(size_t bytes) {
    KeptMemory& k = kept();
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        // The newest block of the size: the one most likely still cached.
        for (size_t i = k.blocks.size(); i-- > 0;) {
            if (k.blocks[i].bytes != bytes) continue;
            void* block = k.blocks[i].block;
            k.blocks.erase(k.blocks.begin() + long(i));
            k.bytes -= bytes;
            return block;
        }
    }
    return std::malloc(bytes);
}

void givePixelMemory(void* block, size_t bytes) {
    if (!block) return;
    KeptMemory& k = kept();
    std::vector<void*> released;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        if (bytes > MOST_KEPT_BYTES) {
            released.push_back(block);
        } else {
            k.blocks.push_back(KeptBlock{block, bytes});
            k.bytes += bytes;
            size_t dropped = 0;
            while (k.blocks.size() - dropped > MOST_KEPT_BLOCKS || k.bytes > MOST_KEPT_BYTES) {
                released.push_back(k.blocks[dropped].block);
                k.bytes -= k.blocks[dropped].bytes;
                ++dropped;
            }
            k.blocks.erase(k.blocks.begin(), k.blocks.begin() + long(dropped));
        }
    }
    for (void* b : released) std::free(b);
}

void dropKeptPixelMemory() {
    KeptMemory& k = kept();
    std::vector<KeptBlock> blocks;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        blocks.swap(k.blocks);
        k.bytes = 0;
    }
    for (const KeptBlock& b : blocks) std::free(b.block);
}

size_t keptPixelBlocks() {
    KeptMemory& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    return k.blocks.size();
}

size_t keptPixelBytes() {
    KeptMemory& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    return k.bytes;
}
