// Movement archives of any bytes: read whole or refused, nothing leaked.
#include "fuzz/memory_file.h"
#include "model/archive_records.h"
#include "model/byte_io.h"
#include "model/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = openInput(data, size);
    if (!file) return 0;
    MovementArchive* archive = allocRecordOf<MovementArchive>();
    if (archive) {
        ByteReader in(file);
        readMovementArchive(in, archive);
        freeMovementArchive(archive);
        freeRecord(archive);
    }
    std::fclose(file);
    return 0;
}
