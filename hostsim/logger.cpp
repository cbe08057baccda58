// The host's logger: every record is kept for the control interface and
// written to the file named by HOSTSIM_LOG_FILE, else to standard error
// unless the control interface turned that off.
#include <cstdio>
#include <cstdlib>

#include "host/logger.h"
#include "hostsim/host_state.h"

namespace {
std::vector<HsLogRecord> records;
bool printToStandardError = true;
}  // namespace

extern "C" void loggerMessage(int level, int line, const char* file, uint32_t module, const char* text) {
    HsLogRecord record{level, line, file ? file : "", module, text ? text : ""};
    std::lock_guard<std::mutex> lock(hostMutex());
    records.push_back(record);
    const char* target = std::getenv("HOSTSIM_LOG_FILE");
    const bool toFile = target && *target;
    if (!toFile && !printToStandardError) return;
    FILE* out = toFile ? std::fopen(target, "a") : stderr;
    if (!out) return;
    // The plug-in's records carry the text " ": say so rather than end the
    // line in blanks.
    const bool blank = record.text.find_first_not_of(" \t") == std::string::npos;
    std::fprintf(out, "[%s] %s:%d module 0x%08x %s\n",
                 level >= LOG_LEVEL_ERROR     ? "error"
                 : level == LOG_LEVEL_WARNING ? "warning"
                                              : "info",
                 record.file.c_str(), line, module, blank ? "(no text)" : record.text.c_str());
    if (out != stderr) std::fclose(out);
}

std::vector<HsLogRecord> hsLogRecords() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return records;
}

int hsLogCount(int level) {
    std::lock_guard<std::mutex> lock(hostMutex());
    int count = 0;
    for (const auto& r : records) count += r.level == level;
    return count;
}

void hsClearLog() {
    std::lock_guard<std::mutex> lock(hostMutex());
    records.clear();
}

void hsPrintLogToStandardError(bool print) {
    std::lock_guard<std::mutex> lock(hostMutex());
    printToStandardError = print;
}

void resetLogger() { hsClearLog(); }
