// Folder listings of the host's support library.
#include <dirent.h>

#include <cstring>

#include "host/sup.h"
#include "hostsim/host_state.h"

// Wraps a POSIX directory stream together with the one record that each successful read refills,
// so an entry is valid only until the next read or the close.
struct SupDir {
    DIR* directory;
    SupDirEntry entry;
};

extern "C" {

SupDir* supOpendir(const char* path) {
    if (hostCallFails("opendir") || !path) return nullptr;
    DIR* directory = ::opendir(path);
    if (!directory) return nullptr;
    SupDir* listing = new SupDir{};
    listing->directory = directory;
    return listing;
}

SupDirEntry* supReaddir(SupDir* listing) {
    if (!listing) return nullptr;
    // Names too long for the record are passed over, so null means the end or a read error, not a
    // long name.
    while (const dirent* entry = ::readdir(listing->directory)) {
        if (std::strlen(entry->d_name) >= SUP_DIR_NAME_SIZE) continue;  // the record cannot hold it
        std::memset(&listing->entry, 0, sizeof listing->entry);
        std::strcpy(listing->entry.name, entry->d_name);
        return &listing->entry;
    }
    return nullptr;
}

// Frees the listing and its record; a null listing gives -1.
int supClosedir(SupDir* listing) {
    if (!listing) return -1;
    ::closedir(listing->directory);
    delete listing;
    return 0;
}

}  // extern "C"
