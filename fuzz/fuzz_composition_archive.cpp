// Composition archives of any bytes: read whole or refused, nothing leaked.
#include <cstring>

#include "fuzz/memory_file.h"
#include "model/archive_records.h"
#include "model/byte_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = openInput(data, size);
    if (!file) return 0;
    ByteReader in(file);
    CompositionArchive archive;
    std::memset(&archive, 0, sizeof archive);
    readCompositionArchive(in, &archive);
    freeCompositionArchive(&archive);
    std::fclose(file);
    return 0;
}
