// What the sync benchmarks share: their clock, a median, and the multipart
// upload the page sends, streamed from an archive file.
#pragma once

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ov::bench {

using Clock = std::chrono::steady_clock;

// Marks the multipart part boundaries; it appears once in the Content-Type header and again around
// each part, and must not occur inside the archive.
inline const std::string kBoundary = "----WebKitFormBoundaryBenchBenchBench";

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes its argument by value, so sorting leaves the caller's vector untouched. An odd count gives
// the middle value and an even count the mean of the two middle ones: {1,3,9,10} gives 6.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The multipart body the page sends, streamed from the archive file.
inline bool send_archive(httplib::Client& c, const char* method, const std::string& path,
                         const std::string& token, const std::filesystem::path& archive,
                         const char* file_name, std::string* answer) {
    const std::string head = "--" + kBoundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\n"
                             "Content-Type: application/zip\r\n\r\n";
    std::string tail = "\r\n--" + kBoundary;
    // The file_name part is sent only when a name is given; the replacing PUTs pass nullptr.
    if (file_name)
        tail += "\r\nContent-Disposition: form-data; name=\"file_name\"\r\n\r\n" + std::string(file_name) +
                "\r\n--" + kBoundary;
    tail += "--\r\n";
    const std::size_t size = std::filesystem::file_size(archive);
    // The declared length must equal what the provider writes: head, the whole file, then tail.
    const std::size_t total = head.size() + size + tail.size();
    int fd = open(archive.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    // The library calls this with the offset reached so far and the bytes still due. Each call
    // writes from one segment only: the rest of the head, at most 1 MiB of the file, or the rest
    // of the tail. A 5 MiB archive therefore goes out in five file reads.
    httplib::ContentProvider provider = [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset < head.size()) return sink.write(head.data() + offset, head.size() - offset);
        if (offset < head.size() + size) {
            ssize_t n = pread(fd, buffer.data(), std::min(buffer.size(), length),
                              static_cast<off_t>(offset - head.size()));
            // A read that returns 0 or fails aborts the request.
            return n > 0 && sink.write(buffer.data(), static_cast<std::size_t>(n));
        }
        std::size_t at = offset - head.size() - size;
        return sink.write(tail.data() + at, tail.size() - at);
    };
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    const std::string type = "multipart/form-data; boundary=" + kBoundary;
    auto res = std::string(method) == "PUT" ? c.Put(path.c_str(), headers, total, provider, type.c_str())
                                            : c.Post(path.c_str(), headers, total, provider, type.c_str());
    close(fd);
    if (answer && res) *answer = res->body;
    // Any 2xx status counts as success; the body is copied out even when the status fails.
    return res && res->status >= 200 && res->status < 300;
}

}  // namespace ov::bench
