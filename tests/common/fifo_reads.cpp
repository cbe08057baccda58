#include "common/fifo_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

bool endsWithoutWaitingOnFifo(const std::string& path, const std::function<void()>& read) {
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    const bool byItself = done.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    // A writer that comes and goes gives a waiting open or read its end.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    reader.join();
    return byItself;
}
