/*
 * Shows the host's file requester in a folder below the home directory, sorts its answer into
 * chosen, cancelled or failed, and joins a chosen name with an extension into a path.
 */
#include "model/archive_names.h"

#include <cstdio>
#include <cstring>

#include "host/vreq.h"
#include "model/catalog_text.h"
#include "model/home_path.h"
#include "model/log.h"

RequestOutcome requestArchiveName(const char* folder, int title, uint32_t mode, uint16_t secondSize,
                                  char (&name)[REQUEST_NAME_SIZE]) {
    char folderPath[MODULE_PATH_SIZE];
    if (!makeHomePath(folderPath, sizeof folderPath, folder)) return REQUEST_FAILED;
    // Static, so it keeps its text between calls and has to be cleared each time.
    static char16_t second[REQUEST_NAME_SIZE];
    std::memset(second, 0, sizeof second);
    name[0] = 0;
    FileRequestRecord record = {};
    record.title = catalogText(title);
    record.folder = folderPath;
    record.mode = mode;
    record.name = name;
    record.nameSize = REQUEST_NAME_SIZE;
    record.secondBuffer = second;
    record.secondSize = secondSize;
    if (vreqFileRequest(&record) == -1) {
        LOG_ERROR();
        return REQUEST_FAILED;
    }
    if (record.cancelled == FILE_REQUEST_CANCELLED) return REQUEST_CANCELLED;
    name[REQUEST_NAME_SIZE - 1] = 0;
    return REQUEST_CHOSEN;
}

bool archivePath(const char* name, const char* extension, ArchivePath& path) {
    int length = std::snprintf(path, sizeof path, "%s%s", name, extension);
    // snprintf returns the length it needed without the NUL, so a length equal to the size already
    // means a cut path.
    if (length < 0 || size_t(length) >= sizeof path) {
        LOG_ERROR();
        return false;
    }
    return true;
}
