// Import of the previous version's archives: each archive is copied into
// this version's folder under a new base name, and only once the copy is
// complete does it get its name file, "V3_" and the previous name.
#include <cstdio>
#include <cstring>

#include "host/kdtl.h"
#include "host/res.h"
#include "host/sup.h"
#include "host/vreq.h"
#include "host/xcs.h"
#include "model/archive_records.h"
#include "model/catalog_numbers.h"
#include "model/catalog_text.h"
#include "model/home_path.h"
#include "model/log.h"
#include "model/previous_archives.h"
#include "model/regular_file.h"
#include "model/state.h"

namespace {

// The length counts the prefix but not the terminator. PATH_ROOM holds a folder and a directory
// entry's name; the extension comes on top, so the finished paths are still checked for length.
enum { IMPORTED_NAME_LENGTH = 40, PATH_ROOM = MODULE_PATH_SIZE + SUP_DIR_NAME_SIZE };

constexpr const char* PREVIOUS_FOLDER = "/programs/vornimate3/";
constexpr const char* PREVIOUS_COMPOSITION_FOLDER = "/programs/vornimate3/archives/comp/";
constexpr const char* PREVIOUS_MOVEMENT_FOLDER = "/programs/vornimate3/archives/move/";
constexpr const char* NAME_FILE_EXTENSION = ".ucn";

// Returns the requester's result unchanged, which importPreviousArchives passes on to its own
// caller.
int showMessage(const char16_t* text) {
    TextRequestRecord record = {};
    record.text = text;
    record.flags = 1;
    return vreqTextRequest(&record);
}

// "V3_" and the previous name, at most IMPORTED_NAME_LENGTH characters.
void importedName(const char16_t* previous, char16_t (&out)[KDTL_UCN_NAME_SIZE]) {
    static const char16_t prefix[] = u"V3_";
    size_t length = 0;
    for (size_t i = 0; prefix[i]; ++i) out[length++] = prefix[i];
    // The prefix takes three of the 40 characters, so 37 remain for the previous name: one of 45
    // characters loses its last eight. The terminator comes after these 40.
    for (size_t i = 0; previous[i] && length < IMPORTED_NAME_LENGTH; ++i) out[length++] = previous[i];
    out[length] = 0;
}

// Copies the archives of one kind; the number copied.
int importKind(const char* previousRelative, const char* currentRelative, const char* extension) {
    // Walks the name files, not the archives, so an archive without a name file is not imported.
    // Each entry that fails a step is skipped and the loop goes on; only fully copied and named
    // archives are counted.
    char previousFolder[MODULE_PATH_SIZE], currentFolder[MODULE_PATH_SIZE];
    if (!makeHomePath(previousFolder, sizeof previousFolder, previousRelative) ||
        !makeHomePath(currentFolder, sizeof currentFolder, currentRelative))
        return 0;
    SupDir* listing = supOpendir(previousFolder);
    if (!listing) return 0;
    int count = 0;
    while (const SupDirEntry* entry = supReaddir(listing)) {
        char fileName[SUP_DIR_NAME_SIZE];
        // The length is bounded by the field because the name may lack a terminator. Past the
        // check below, copying one byte more than the length brings the terminator along.
        size_t nameLength = strnlen(entry->name, sizeof entry->name);
        if (nameLength == sizeof entry->name) continue;  // not ended inside its record
        std::memcpy(fileName, entry->name, nameLength + 1);
        char* nameFilePart = std::strstr(fileName, NAME_FILE_EXTENSION);
        if (!nameFilePart) continue;
        // The base name ends at the first dot, which may come before the ".ucn" found above. An
        // empty base, or one that leaves no room for the terminator, is skipped.
        size_t baseLength = std::strcspn(fileName, ".");
        if (baseLength == 0 || baseLength >= KDTL_UCN_BASE_SIZE) continue;
        char base[KDTL_UCN_BASE_SIZE];
        std::memcpy(base, fileName, baseLength);
        base[baseLength] = 0;
        char16_t previousName[KDTL_UCN_NAME_SIZE];
        if (kdtlUcFnReadUcn(previousFolder, base, previousName) != 0) continue;
        // Ends the name inside the array whatever the call wrote, since importedName reads up to
        // the terminator.
        previousName[KDTL_UCN_NAME_SIZE - 1] = 0;
        char16_t newName[KDTL_UCN_NAME_SIZE];
        importedName(previousName, newName);
        char newBase[KDTL_UCN_BASE_SIZE];
        // The new base name is obtained for the current folder before anything is copied, since
        // the destination path is built from it.
        if (kdtlUcFnMakeUcn(currentFolder, newName, newBase) != 0) continue;
        newBase[KDTL_UCN_BASE_SIZE - 1] = 0;
        // The archive's file name is the entry's with its first ".ucn" replaced.
        *nameFilePart = 0;
        char source[PATH_ROOM], destination[PATH_ROOM];
        int sourceLength = std::snprintf(source, sizeof source, "%s%s%s%s", previousFolder, fileName, extension,
                                         nameFilePart + std::strlen(NAME_FILE_EXTENSION));
        int destinationLength =
            std::snprintf(destination, sizeof destination, "%s%s%s", currentFolder, newBase, extension);
        // A truncated path could name a different file, so neither path is used unless both fit.
        if (sourceLength < 0 || size_t(sourceLength) >= sizeof source || destinationLength < 0 ||
            size_t(destinationLength) >= sizeof destination) {
            LOG_ERROR();
            continue;
        }
        // copyFileBytes has already recorded the error and removed a partial copy, so there is
        // nothing to undo.
        if (copyFileBytes(source, destination) != 0) continue;
        // The name file is written last, so a failed copy never leaves a name that points to no
        // archive.
        if (kdtlUcFnWriteUcn(currentFolder, newBase, newName) != 0) {
            // An archive without its name would be invisible in the requester.
            std::remove(destination);
            continue;
        }
        ++count;
    }
    supClosedir(listing);
    return count;
}

}  // namespace

// The source is opened first: if it cannot be read, an existing destination is left as it was,
// while opening for "wb" empties it.
int copyFileBytes(const char* source, const char* destination) {
    FILE* in = nullptr;
    if (openRegularFile(source, "rb", &in) != FileOpening::OPENED) {
        LOG_ERROR();
        return -1;
    }
    FILE* out = std::fopen(destination, "wb");
    if (!out) {
        LOG_ERROR();
        std::fclose(in);
        return -1;
    }
    char buffer[8192];
    bool complete = true;
    size_t got;
    // A short write ends the loop at once, for instance on a full disk.
    while (complete && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        complete = std::fwrite(buffer, 1, got, out) == got;
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(in)) complete = false;
    std::fclose(in);
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    if (std::fclose(out) != 0) complete = false;
    if (!complete) {
        // A partial copy would load as a damaged archive: none is left.
        std::remove(destination);
        LOG_ERROR();
        return -1;
    }
    return 0;
}

int importPreviousArchives() {
    char probe[MODULE_PATH_SIZE];
    // The folder is opened only to learn whether it exists, and closed again at once.
    SupDir* previous = makeHomePath(probe, sizeof probe, PREVIOUS_FOLDER) ? supOpendir(probe) : nullptr;
    if (previous) supClosedir(previous);
    else showMessage(catalogText(STRING_NO_PREVIOUS_VERSION));
    const int compositions =
        importKind(PREVIOUS_COMPOSITION_FOLDER, COMPOSITION_ARCHIVE_FOLDER, COMPOSITION_ARCHIVE_EXTENSION);
    const int movements = importKind(PREVIOUS_MOVEMENT_FOLDER, MOVEMENT_ARCHIVE_FOLDER, MOVEMENT_ARCHIVE_EXTENSION);
    char16_t text[1024];
    // A kind whose folder could not be opened counts as 0, the same as an empty folder.
    if (compositions == 0 && movements == 0) return showMessage(catalogText(STRING_NOTHING_IMPORTED));
    if (movements == 0) sxprintf(text, catalogText(STRING_COMPOSITIONS_IMPORTED), compositions);
    else if (compositions == 0) sxprintf(text, catalogText(STRING_MOVEMENTS_IMPORTED), movements);
    else sxprintf(text, catalogText(STRING_BOTH_IMPORTED), compositions, movements);
    return showMessage(text);
}
