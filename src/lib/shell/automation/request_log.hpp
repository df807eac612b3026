#pragma once
// Test builds only: every address the web view asked for, in the order asked,
// so a test can see whether anything left the machine. The shell fills it
// from WebKit's resource-load signals; `plugin:e2e|requests` reads it. No GTK
// here.

#include <mutex>
#include <string>
#include <vector>

namespace ov::shell {

class RequestLog {
public:
    void add(std::string uri);
    std::vector<std::string> entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// The process's one log, which the test build's web view writes to.
RequestLog& request_log();

}  // namespace ov::shell
