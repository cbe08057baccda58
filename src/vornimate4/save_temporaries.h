// The temporary files a project save writes before it replaces the file.
#pragma once

// Removes what saves of the file at the full path `path` that were killed
// midway left behind: the files in its folder named like that file's
// temporary file (its name, a dot and six letters or digits). Only those.
void removeStaleSaveTemporaries(const char* path);
