/*
 * Parses the arguments and runs the service. When parsing gives no options, it prints the message,
 * to stdout only for exit code 0.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "options.hpp"
#include "service.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ov::sync::parse_args(args);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exit_code == 0 ? stdout : stderr);
        return parsed.exit_code;
    }
    return ov::sync::serve(*parsed.options);
}
