// Project files of any bytes, read as the project file's reader does: the
// header (the same in every format), then the layers of the stored format.
#include <cstring>

#include "fuzz/memory_file.h"
#include "model/byte_io.h"
#include "model/project_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = openInput(data, size);
    if (!file) return 0;
    ByteReader in(file);
    ProjectFileHeader header;
    std::memset(&header, 0, sizeof header);
    lstInit(&header.project.layers);
    RecordReadResult result = readRecord(in, PROJECT_HEADER_RECORD, &header, ReadContext{UINT32_MAX, 0});
    if (result == RecordReadResult::READ)
        readRecord(in, PROJECT_LAYERS_RECORD, &header.project,
                   ReadContext{header.project.version, header.effectLength});
    freeProjectLayers(&header.project);
    std::fclose(file);
    return 0;
}
