// The command line: defaults shown by --help, flags that change the limits,
// and refusals of what cannot work.
#include "options.hpp"

#include <gtest/gtest.h>

#include "pg_store.hpp"

namespace ov::sync {
namespace {

TEST(SyncOptions, HelpShowsEveryLimitWithItsDefault) {
    auto parsed = parse_args({"--help"});
    ASSERT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exit_code, 0);
    for (const char* shown : {"--max-upload-mib N",
                              "(default 1024)",
                              "--max-storage-mib N",
                              "(default 5120)",
                              "--min-password N",
                              "(default 8)",
                              "--login-attempts N",
                              "(default 5)",
                              "--login-attempts-per-address N",
                              "(default 20)",
                              "--login-window SECONDS",
                              "(default 900)",
                              "--session-seconds N",
                              "(default 2592000, 30 days)",
                              "--share-seconds N",
                              "--tls-cert FILE",
                              "1 to 64 characters",
                              "--sign-ups-per-minute N",
                              "per client address and minute (default 5)",
                              "--max-connections N",
                              "(default 4096)",
                              "--max-connections-per-address N",
                              "(default 64)"})
        EXPECT_NE(parsed.message.find(shown), std::string::npos) << shown;
}

TEST(SyncOptions, FlagsSetTheLimits) {
    auto parsed = parse_args({"--data",
                              "/tmp/x",
                              "--listen",
                              "127.0.0.1:0",
                              "--max-upload-mib",
                              "3",
                              "--max-storage-mib",
                              "7",
                              "--min-password",
                              "4",
                              "--login-attempts",
                              "2",
                              "--session-seconds",
                              "7200",
                              "--threads",
                              "2",
                              "--sign-ups-per-minute",
                              "9",
                              "--max-connections",
                              "500",
                              "--max-connections-per-address",
                              "20"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    const Options& o = *parsed.options;
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.limits.max_upload_bytes, 3u << 20);
    EXPECT_EQ(o.limits.max_storage_bytes, 7u << 20);
    EXPECT_EQ(o.limits.min_password_chars, 4u);
    EXPECT_EQ(o.limits.login_attempts_per_user, 2);
    EXPECT_EQ(o.limits.session_seconds, 7200);
    EXPECT_EQ(o.threads, 2);
    EXPECT_EQ(o.limits.sign_ups_per_minute, 9);
    EXPECT_EQ(o.limits.max_connections, 500);
    EXPECT_EQ(o.limits.max_connections_per_address, 20);
}

TEST(SyncOptions, ListenTakesBracketedIpv6) {
    auto parsed = parse_args({"--data", "d", "--listen", "[::1]:8443"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->host, "::1");
    EXPECT_EQ(parsed.options->port, 8443);
}

struct Refused {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class SyncOptionsRefused : public testing::TestWithParam<Refused> {};

TEST_P(SyncOptionsRefused, WithExitCode2) {
    auto parsed = parse_args(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exit_code, 2);
    EXPECT_NE(parsed.message.find(GetParam().says), std::string::npos) << parsed.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncOptionsRefused,
    testing::Values(
        Refused{"NoData", {"--listen", "127.0.0.1:1"}, "--data and --listen are required"},
        Refused{"NoListen", {"--data", "d"}, "--data and --listen are required"},
        Refused{"ListenWithoutPort", {"--data", "d", "--listen", "127.0.0.1"}, "Invalid value for --listen"},
        Refused{"PortTooLarge", {"--data", "d", "--listen", "127.0.0.1:70000"}, "Invalid value for --listen"},
        Refused{
            "PasswordTooShort", {"--data", "d", "--listen", "h:1", "--min-password", "3"}, "--min-password"},
        Refused{"UploadLimitZero",
                {"--data", "d", "--listen", "h:1", "--max-upload-mib", "0"},
                "--max-upload-mib"},
        Refused{
            "CertificateWithoutKey", {"--data", "d", "--listen", "h:1", "--tls-cert", "c"}, "go together"},
        Refused{
            "UnknownOption", {"--data", "d", "--listen", "h:1", "--bogus", "1"}, "Unknown option --bogus"},
        Refused{"OptionWithoutValue", {"--data"}, "needs a value"},
        Refused{"DataAndDatabase",
                {"--data", "d", "--database", "dbname=x", "--listen", "h:1"},
                "--data and --database exclude each other"},
        Refused{"PasswordFileWithoutDatabase",
                {"--data", "d", "--listen", "h:1", "--database-password-file", "pw"},
                "--database-password-file goes with --database"},
        Refused{"DatabaseWithoutArchives",
                {"--database", "dbname=x", "--listen", "h:1"},
                "--database and --archives go together"},
        Refused{"ArchivesWithoutDatabase",
                {"--data", "d", "--archives", "a", "--listen", "h:1"},
                "--database and --archives go together"},
        Refused{"NoConnections",
                {"--database", "dbname=x", "--listen", "h:1", "--database-connections", "0"},
                "--database-connections"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SyncOptions, ADatabaseTakesThePlaceOfTheDataFolder) {
    auto parsed = parse_args({"--database", "postgresql://sync@db.example.org/sync", "--archives",
                              "/srv/ombrelvistan-sync", "--listen", "127.0.0.1:0", "--database-password-file",
                              "/run/secrets/pg", "--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::1"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->database, "postgresql://sync@db.example.org/sync");
    EXPECT_EQ(parsed.options->database_password_file, "/run/secrets/pg");
    EXPECT_EQ(parsed.options->archives, "/srv/ombrelvistan-sync");
    EXPECT_EQ(parsed.options->trusted_proxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_TRUE(parsed.options->data.empty());
}

// What the start-up line says of a connection string, and the passwords it refuses to take there.
TEST(SyncOptions, ADatabasePasswordIsNeverTakenFromTheCommandLine) {
    EXPECT_EQ(pg::describe("postgresql://sync@db.example.org:5433/records"),
              "records in PostgreSQL database records on db.example.org:5433 as sync");
    EXPECT_EQ(pg::describe("host=127.0.0.1 dbname=x"), "records in PostgreSQL database x on 127.0.0.1");
    for (const char* with_password :
         {"postgresql://sync:hunter2@db.example.org/records", "host=db dbname=x password=hunter2",
          "postgresql://db/records?password=hunter2"}) {
        try {
            pg::describe(with_password);
            ADD_FAILURE() << with_password << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("PGPASSWORD"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(pg::describe("host='unclosed"), std::runtime_error);
}

}  // namespace
}  // namespace ov::sync
