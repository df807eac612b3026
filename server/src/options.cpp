/*
 * Turns command-line arguments into Options. parse_args keeps a table from each flag to a setter
 * lambda that stores or parses the value, reads the arguments in flag and value pairs, then checks
 * how the flags combine. usage builds the help text from a default-built Limits, so its defaults
 * are the ones the code starts from. Sizes arrive in MiB and become bytes only after every flag is
 * read. Every failure returns no options with a message and exit code 2; --help returns the help
 * text with code 0.
 */
#include "options.hpp"

#include <charconv>
#include <functional>
#include <map>

namespace ov::sync {
namespace {

// Read only by usage; parse_args starts from the defaults already inside its own Options.
const Limits kDefaults;

// Whole MiB, rounded down by the shift: 1.5 MiB worth of bytes prints as 1.
std::string mib(std::uint64_t bytes) {
    return std::to_string(bytes >> 20);
}

template <typename T>
bool parse_number(const std::string& text, T& out, T min) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < min) return false;
    out = value;
    return true;
}

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:443"; port 0 takes a free one.
bool parse_listen(const std::string& text, std::string& host, int& port) {
    // Splitting at the last colon keeps the colons of an IPv6 host. "[::1]:8080" gives host ::1
    // and port 8080, while ":80" and "[]:80" fail.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    // Ports 0 to 65535; 0 lets the system choose.
    return parse_number(text.substr(colon + 1), port, 0) && port <= 65535;
}

}  // namespace

std::string usage() {
    const Limits& d = kDefaults;
    return "Usage: ombrelvistan-sync (--data DIR | --database CONNINFO --archives DIR) --listen HOST:PORT "
           "[options]\n"
           "\n"
           "The sync service of ombrelvistan: accounts, cloud backups and share codes.\n"
           "\n"
           "  --data DIR                      folder for the database and the archives (created if missing)\n"
           "  --database CONNINFO             keep the records in PostgreSQL instead (postgresql://... or a\n"
           "                                  libpq connection string, without a password); any number of\n"
           "                                  instances may share one database\n"
           "  --archives DIR                  with --database: the folder of the archives, one that every\n"
           "                                  instance mounts (created if missing)\n"
           "  --database-password-file FILE   the database password; else PGPASSWORD or PGPASSFILE as libpq "
           "reads them\n"
           "  --database-connections N        connections to the database at most (default 40)\n"
           "  --trusted-proxy ADDRESS         a balancer in front (repeatable): its X-Forwarded-For names\n"
           "                                  the client whose log-ins and sign-ups are counted\n"
           "  --listen HOST:PORT              address to listen on; port 0 picks a free one\n"
           "  --tls-cert FILE --tls-key FILE  serve HTTPS with this certificate chain and key (PEM)\n"
           "  --threads N                     threads serving the connections (default 4)\n"
           "  --max-connections N             open connections at once (default " +
           std::to_string(d.max_connections) +
           ")\n"
           "  --max-connections-per-address N open connections from one client address (default " +
           std::to_string(d.max_connections_per_address) +
           ")\n"
           "  --max-upload-mib N              largest upload (default " +
           mib(d.max_upload_bytes) +
           ")\n"
           "  --max-storage-mib N             storage per account, backups and shares (default " +
           mib(d.max_storage_bytes) +
           ")\n"
           "  --min-password N                shortest password, at least 4 (default " +
           std::to_string(d.min_password_chars) +
           ")\n"
           "  --login-attempts N              failed log-ins of one user name from one address within the\n"
           "                                  window (default " +
           std::to_string(d.login_attempts_per_user) +
           ")\n"
           "  --login-attempts-per-address N  failed log-ins per client address within the window (default " +
           std::to_string(d.login_attempts_per_address) +
           ")\n"
           "  --login-window SECONDS          window of the log-in limits (default " +
           std::to_string(d.login_window_seconds) +
           ")\n"
           "  --sign-ups-per-minute N         new accounts per client address and minute (default " +
           std::to_string(d.sign_ups_per_minute) +
           ")\n"
           "  --session-seconds N             how long a session lasts (default " +
           std::to_string(d.session_seconds) +
           ", 30 days)\n"
           "  --share-seconds N               how long a share code lasts (default " +
           std::to_string(d.share_seconds) +
           ", 30 days)\n"
           "  --help                          this text\n"
           "\n"
           "User names are 1 to " +
           std::to_string(d.max_username_chars) +
           " characters without control characters or surrounding blanks; names that differ\n"
           "only in case or character width name the same account.\n"
           "Failed log-ins of one name from every address together slow further tries down.\n"
           "SIGTERM finishes the requests in flight and exits with 0.\n";
}

ParsedArgs parse_args(const std::vector<std::string>& args) {
    Options options;
    Limits& l = options.limits;
    // Size flags are read into these in MiB, starting from the defaults converted down, and become
    // bytes at the end.
    std::uint64_t upload_mib = l.max_upload_bytes >> 20, storage_mib = l.max_storage_bytes >> 20;
    std::string listen;

    using Setter = std::function<bool(const std::string&)>;
    // Each setter returns false to reject its value. The path setters reject only an empty string,
    // while the numeric ones enforce their minimums. The lambdas capture this call's locals by
    // reference, so the table lives only inside this call.
    const std::map<std::string, Setter> flags = {
        {"--data",
         [&](const std::string& v) {
             options.data = v;
             return !v.empty();
         }},
        {"--database",
         [&](const std::string& v) {
             options.database = v;
             return !v.empty();
         }},
        {"--archives",
         [&](const std::string& v) {
             options.archives = v;
             return !v.empty();
         }},
        {"--database-password-file",
         [&](const std::string& v) {
             options.database_password_file = v;
             return !v.empty();
         }},
        {"--trusted-proxy",
         [&](const std::string& v) {
             // Repeatable: each use adds one more address, while other flags keep only their last
             // value.
             options.trusted_proxies.push_back(v);
             return !v.empty();
         }},
        {"--database-connections",
         [&](const std::string& v) { return parse_number(v, options.database_connections, 1); }},
        {"--listen",
         [&](const std::string& v) {
             // The raw text is kept so that the required-flag check can tell whether --listen was
             // given at all.
             listen = v;
             return parse_listen(v, options.host, options.port);
         }},
        {"--tls-cert",
         [&](const std::string& v) {
             options.tls_cert = v;
             return !v.empty();
         }},
        {"--tls-key",
         [&](const std::string& v) {
             options.tls_key = v;
             return !v.empty();
         }},
        {"--threads", [&](const std::string& v) { return parse_number(v, options.threads, 1); }},
        {"--max-upload-mib",
         [&](const std::string& v) { return parse_number<std::uint64_t>(v, upload_mib, 1); }},
        {"--max-storage-mib",
         [&](const std::string& v) { return parse_number<std::uint64_t>(v, storage_mib, 1); }},
        {"--min-password",
         [&](const std::string& v) { return parse_number<std::size_t>(v, l.min_password_chars, 4); }},
        {"--login-attempts",
         [&](const std::string& v) { return parse_number(v, l.login_attempts_per_user, 1); }},
        {"--login-attempts-per-address",
         [&](const std::string& v) { return parse_number(v, l.login_attempts_per_address, 1); }},
        {"--sign-ups-per-minute",
         [&](const std::string& v) { return parse_number(v, l.sign_ups_per_minute, 1); }},
        {"--max-connections", [&](const std::string& v) { return parse_number(v, l.max_connections, 1); }},
        {"--max-connections-per-address",
         [&](const std::string& v) { return parse_number(v, l.max_connections_per_address, 1); }},
        {"--login-window",
         [&](const std::string& v) { return parse_number<std::int64_t>(v, l.login_window_seconds, 1); }},
        {"--session-seconds",
         [&](const std::string& v) { return parse_number<std::int64_t>(v, l.session_seconds, 1); }},
        {"--share-seconds",
         [&](const std::string& v) { return parse_number<std::int64_t>(v, l.share_seconds, 1); }},
    };

    // Each flag takes the next argument as its value, even one that starts with "--".
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help or -h wins only when no earlier argument has already failed.
        if (arg == "--help" || arg == "-h") return {std::nullopt, usage(), 0};
        auto flag = flags.find(arg);
        if (flag == flags.end()) return {std::nullopt, "Unknown option " + arg + "\n\n" + usage(), 2};
        // A flag that is the last argument has no value.
        if (i + 1 >= args.size()) return {std::nullopt, "Option " + arg + " needs a value\n", 2};
        const std::string& value = args[++i];
        if (!flag->second(value)) return {std::nullopt, "Invalid value for " + arg + ": " + value + "\n", 2};
    }
    // One storage choice, either --data or --database, and --listen are required.
    if ((options.data.empty() && options.database.empty()) || listen.empty())
        return {std::nullopt, "--data and --listen are required\n\n" + usage(), 2};
    // The single-folder mode and the database mode cannot be combined.
    if (!options.data.empty() && !options.database.empty())
        return {std::nullopt, "--data and --database exclude each other\n", 2};
    // --database and --archives must both be given or both be left out.
    if (options.database.empty() != options.archives.empty())
        return {std::nullopt, "--database and --archives go together\n", 2};
    // A password file makes sense only together with --database.
    if (!options.database_password_file.empty() && options.database.empty())
        return {std::nullopt, "--database-password-file goes with --database\n", 2};
    // TLS needs both the certificate and the key, or neither.
    if (options.tls_cert.empty() != options.tls_key.empty())
        return {std::nullopt, "--tls-cert and --tls-key go together\n", 2};

    // Converting here, after the loop, means a size flag takes effect wherever it appears; 1 MiB
    // becomes 1048576 bytes.
    l.max_upload_bytes = upload_mib << 20;
    l.max_storage_bytes = storage_mib << 20;
    return {options, "", 0};
}

}  // namespace ov::sync
