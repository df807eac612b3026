/*
 * Both methods lock the same mutex, so signal handlers can add while the e2e service copies the
 * whole list.
 */
#include "shell/automation/request_log.hpp"

namespace ov::shell {

void RequestLog::add(std::string uri) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(uri));
}

std::vector<std::string> RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

RequestLog& request_log() {
    static RequestLog log;
    return log;
}

}  // namespace ov::shell
