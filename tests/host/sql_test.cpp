/*
 * Tests the SQL service behind a real bridge over a temporary data folder. It covers how values
 * map between JSON and the engine, how parameters bind, how large or deeply nested answers are
 * refused, how stored byte lists are handed over as files, which databases may be opened, the
 * connection settings, and how queued statements and shutdown behave. SqlTest makes a fresh
 * directory per test, builds the service over it and blocks on a promise for each reply.
 * raw_scalar, raw_exec and other_process look at the files from outside the service.
 */
#include "services/sql.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/capability.hpp"
#include "bridge/wire.hpp"
#include "case_names.hpp"
#include "services/sql_value.hpp"
#include "text/utf8.hpp"

namespace {

namespace fs = std::filesystem;
using ov::Json;
using ov::Reply;

// A temporary home with XDG-style data and config folders, the real service
// behind the real bridge, and helpers that wait for each reply.
class SqlTest : public ::testing::Test {
protected:
    // mkdtemp creates the directory under a unique name. The temp folder is the root itself, and
    // only the data folder is created here.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ov-sql-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dirs_.app_data = (root_ / "data" / "com.ombrelvistan.app").string();
        dirs_.app_config = (root_ / "config" / "com.ombrelvistan.app").string();
        dirs_.temp = root_.string();
        dirs_.web_data = dirs_.app_data + "/webview";
        fs::create_directories(dirs_.app_data);
        use_service(ov::make_sql_service(dirs_));
    }

    void TearDown() override {
        // The bridge and then the service are released before the folder is removed beneath them.
        bridge_.reset();
        service_.reset();
        fs::remove_all(root_);
    }

    void send(const std::string& cmd, Json args, ov::Respond respond) {
        ov::Request req;
        req.cmd = "plugin:sql|" + cmd;
        req.args = std::move(args);
        bridge_->dispatch(std::move(req), std::move(respond));
    }

    // Waits with no time limit, so a command that never answers hangs the test. The promise may
    // live on this frame because get() cannot return before the callback has set it.
    Reply call(const std::string& cmd, Json args) {
        std::promise<Reply> p;
        auto f = p.get_future();
        send(cmd, std::move(args), [&p](Reply r) { p.set_value(std::move(r)); });
        return f.get();
    }

    Json ok(const std::string& cmd, Json args) {
        Reply r = call(cmd, std::move(args));
        EXPECT_TRUE(r.ok()) << cmd << ": " << r.message();
        // A select's rows come as their JSON text, which the page parses as this does.
        return r.is_json_text() ? Json::parse(r.text()) : r.json();
    }

    std::string error(const std::string& cmd, Json args) {
        Reply r = call(cmd, std::move(args));
        EXPECT_FALSE(r.ok()) << cmd << " succeeded with " << r.json().dump();
        return r.message();
    }

    // conn gives the connection string the service expects, "sqlite:" followed by a path in the
    // data folder; data_path gives that path alone, for looking at the file directly.
    std::string conn(const std::string& name) const { return "sqlite:" + data_path(name); }
    std::string data_path(const std::string& name) const {
        return (fs::path(dirs_.app_data) / name).string();
    }

    // A load answers with the connection string it was given, and later commands name the database
    // by that string.
    std::string load(const std::string& name) {
        auto c = conn(name);
        EXPECT_EQ(ok("load", {{"db", c}}), Json(c));
        return c;
    }

    Json exec(const std::string& db, const std::string& query, Json values = Json::array()) {
        return ok("execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
    }
    Json select(const std::string& db, const std::string& query, Json values = Json::array()) {
        return ok("select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
    }
    std::string fails(const std::string& db, const std::string& query, Json values = Json::array()) {
        return error("select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
    }

    // Puts `service` behind the bridge in place of the usual one.
    void use_service(std::shared_ptr<ov::SqlService> service) {
        // The old bridge is dropped before its service is replaced. The new bridge gets the
        // standard capability, this one service and no invoke handler.
        bridge_.reset();
        service_ = std::move(service);
        bridge_ = std::make_unique<ov::Bridge>(std::make_shared<ov::Capability>(ov::standard_capability()),
                                               std::vector<std::shared_ptr<ov::Service>>{service_}, nullptr);
    }

    fs::path root_;
    ov::Dirs dirs_;
    std::shared_ptr<ov::SqlService> service_;
    std::unique_ptr<ov::Bridge> bridge_;
};

// Reads a file with a connection of its own, outside the service.
std::string raw_scalar(const std::string& file, const char* sql) {
    // Opens without creating, so a missing file gives "<error>" rather than a new empty database;
    // a failed prepare or no first row gives "<error>" too.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void raw_exec(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// --- value mapping -------------------------------------------------------------

struct MappingCase {
    const char* name;
    const char* column;  // declared type
    const char* value;   // SQL expression inserted
    Json values;
    const char* read_back;  // the JSON text select returns
    const char* stored;     // typeof() of the stored value
};

class ValueMapping : public SqlTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ValueMapping, StoresAndReadsBackByTheStoredType) {
    const auto& c = GetParam();
    const auto db = load("values.db");
    exec(db, std::string("CREATE TABLE t (c ") + c.column + ")");
    // The value is bound as $1 when the case lists one, or else written inline as SQL.
    exec(db, std::string("INSERT INTO t VALUES (") + c.value + ")", c.values);
    const Json rows = select(db, "SELECT c, typeof(c) AS stored FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["c"].dump(), c.read_back);
    EXPECT_EQ(rows[0]["stored"], c.stored);
}

// The expected rows show that a JSON number is bound as a real. An INTEGER column turns 5.0 back
// into 5, a TEXT column stores "5.0", and 2.5 stays real anywhere. Booleans become the texts
// "true" and "false", and lists and objects become their JSON text with keys in the given order. A
// BLOB reads back as its byte values and an infinite real as null. 9007199254740993, one past 2 to
// the 53rd, comes back exact rather than rounded through a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueMapping,
    ::testing::Values(
        MappingCase{"FiveIntoInteger", "INTEGER", "$1", {5}, "5", "integer"},
        MappingCase{"FiveIntoReal", "REAL", "$1", {5}, "5.0", "real"},
        MappingCase{"FiveIntoText", "TEXT", "$1", {5}, R"("5.0")", "text"},
        MappingCase{"FractionIntoReal", "REAL", "$1", {2.5}, "2.5", "real"},
        MappingCase{"FractionIntoInteger", "INTEGER", "$1", {2.5}, "2.5", "real"},
        MappingCase{"NumericTextIntoReal", "REAL", "$1", {"2.5"}, "2.5", "real"},
        MappingCase{"TrueAsText", "BOOLEAN", "$1", {true}, R"("true")", "text"},
        MappingCase{"FalseAsText", "TEXT", "$1", {false}, R"("false")", "text"},
        MappingCase{"ListAsItsJson", "BLOB", "$1", Json::array({Json::array({137, 80, "a", nullptr})}),
                    R"("[137,80,\"a\",null]")", "text"},
        MappingCase{"ObjectAsItsJsonInKeyOrder", "TEXT", "$1",
                    Json::array({Json::parse(R"({"b":1,"a":[true]})")}), R"("{\"b\":1,\"a\":[true]}")",
                    "text"},
        MappingCase{"Null", "TEXT", "$1", Json::array({nullptr}), "null", "null"},
        MappingCase{"BlobAsByteList", "BLOB", "x'00ff10'", Json::array(), "[0,255,16]", "blob"},
        MappingCase{"EmptyBlob", "BLOB", "x''", Json::array(), "[]", "blob"},
        MappingCase{"TextHoldingJsonStaysAString", "TEXT", "$1", {"[1,2]"}, R"("[1,2]")", "text"},
        MappingCase{"EscapesAndControlsReadBackAsStored",
                    "TEXT",
                    "$1",
                    {"q\"b\\s/\n\r\t\b\f\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x82\xA1"},
                    "\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\x7f \xC3\xA9 \xF0\x9F\x82\xA1\"",
                    "text"},
        MappingCase{"InvalidUtf8Replaced", "TEXT", "CAST(x'61ff62' AS TEXT)", Json::array(),
                    "\"a\xEF\xBF\xBD"
                    "b\"",
                    "text"},
        MappingCase{"InfiniteRealAsNull", "REAL", "9e999", Json::array(), "null", "real"},
        MappingCase{"LargeIntegerExact", "INTEGER", "9007199254740993", Json::array(), "9007199254740993",
                    "integer"}),
    ovtest::by_name);

struct Utf8Case {
    const char* name;
    std::string in;
    std::string out;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ReplacesEachIllFormedPart) {
    EXPECT_EQ(ov::repaired_utf8(GetParam().in), GetParam().out);
}

// The text that each ill-formed part is replaced with.
const std::string kR = "\xEF\xBF\xBD";

// A sequence cut short, whether at the end or before an ASCII byte, is one part and gets one
// replacement. An overlong form, a surrogate and a value beyond the code space are replaced byte
// by byte: two, three and four times.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8,
                         ::testing::Values(Utf8Case{"WellFormedUnchanged",
                                                    "h\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E",
                                                    "h\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
                                           Utf8Case{"LoneContinuation", "a\x80z", "a" + kR + "z"},
                                           Utf8Case{"TruncatedAtEnd", "a\xE2\x82", "a" + kR},
                                           Utf8Case{"TruncatedBeforeAscii", "\xF0\x9F\x98z", kR + "z"},
                                           Utf8Case{"Overlong", "\xC0\xAF", kR + kR},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", kR + kR + kR},
                                           Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", kR + kR + kR + kR}),
                         ovtest::by_name);

TEST_F(SqlTest, RowsComeInEngineOrderWithColumnsInOrder) {
    const auto db = load("rows.db");
    exec(db, "CREATE TABLE t (z, a)");
    exec(db, "INSERT INTO t VALUES (1, 'x'), (2, 'y')");
    // Columns keep the select's order, not an alphabetical one, and no rows give an empty list.
    EXPECT_EQ(select(db, "SELECT * FROM t").dump(), R"([{"z":1,"a":"x"},{"z":2,"a":"y"}])");
    EXPECT_EQ(select(db, "SELECT * FROM t WHERE 0").dump(), "[]");
}

TEST_F(SqlTest, ARowHoldsOneValuePerNameAndEachStatementItsOwnColumns) {
    const auto db = load("names.db");
    // A repeated column name keeps its last value at the first name's place. Each statement of a
    // script adds its own rows with its own columns.
    EXPECT_EQ(select(db, "SELECT 1 AS a, 2 AS b, 3 AS a").dump(), R"([{"a":3,"b":2}])");
    EXPECT_EQ(select(db, "SELECT 1 AS a; SELECT 2 AS b UNION ALL SELECT 3").dump(),
              R"([{"a":1},{"b":2},{"b":3}])");
}

TEST_F(SqlTest, AStoredFilesRowsGoToThePageInTheFormItReadsStraightIntoBytes) {
    const auto db = load("form.db");
    exec(db, "CREATE TABLE f (data TEXT)");
    exec(db, "INSERT INTO f VALUES ('[1,2]')");
    const Reply r = call("select", {{"db", db}, {"query", "SELECT data FROM f"}, {"values", Json::array()}});
    ASSERT_TRUE(r.ok()) << r.message();
    // The body sent for this reply holds the stored text as a JSON string inside the row, not as a
    // parsed list.
    const auto sent = ov::ipc_response(r, true);
    EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), R"([{"data":"[1,2]"}])");
}

// --- answers and values past the bound ---------------------------------------------

// A zero-filled BLOB the engine has not made yet (zeroblob of a column, not of a constant, which the
// engine makes at once) is refused by its size alone: made, and then written as a list of numbers,
// one of a gigabyte took the host past twenty.
TEST_F(SqlTest, AValuePastTheBoundIsRefusedInWordsBeforeItIsMade) {
    const auto db = load("large.db");
    // The first row's n is 'x', so zeroblob meets a size only in row 2, where the size comes from
    // a column, and the refusal names that row.
    const auto zeros = [](const char* size) {
        return std::string("WITH s(n) AS (VALUES ('x'), (") + size + ")) SELECT zeroblob(n) AS data FROM s";
    };
    const std::string past = "takes more than 512 MiB as JSON text, more than one answer may hold";
    // The bound is 512 MiB, 536870912 bytes, and a billion zero bytes pass it before anything is
    // written.
    EXPECT_EQ(fails(db, zeros("1000000000")), "the value of column \"data\" in row 2 " + past);
    // Written as a text, a BLOB takes twice its bytes at least.
    EXPECT_EQ(fails(db, zeros("300000000")), "the value of column \"data\" in row 2 " + past);
    // select_bytes writes no text, so its refusal speaks of bytes alone: 600000000 bytes pass
    // 536870912.
    const std::string one = "WITH s(n) AS (VALUES (600000000)) SELECT zeroblob(n) AS data FROM s";
    EXPECT_EQ(error("select_bytes", {{"db", db}, {"query", one}, {"values", Json::array()}}),
              "the value of column \"data\" in row 1 takes more than 512 MiB, more than one answer may hold");
    // The service still answers after the refusals.
    EXPECT_EQ(select(db, "SELECT 1 AS one").dump(), R"([{"one":1}])");
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in KiB on Linux. 300 << 10 is 307200 KiB, about 300 MiB, below what the
    // gigabyte blob alone would have taken had it been made.
    EXPECT_LT(usage.ru_maxrss, 300 << 10) << "the zeros were made (peak in KiB)";
}

struct BoundCase {
    const char* name;
    std::string value;    // bound as $1
    int rows;             // how many rows repeat it
    const char* refusal;  // nullptr: answered
};

class AnswerBound : public SqlTest, public ::testing::WithParamInterface<BoundCase> {};

// Bounded at 64 bytes, "[{"v":"…"}]" takes ten more than the text.
TEST_P(AnswerBound, HoldsForTheWholeAnswerAsWritten) {
    const auto& c = GetParam();
    // Here the service is built with a 64-byte bound, so small values reach it.
    use_service(std::make_shared<ov::SqlService>(dirs_, 64));
    const auto db = load("bound.db");
    // A recursive CTE makes c.rows rows, each selecting the same bound value.
    const std::string query = "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " +
                              std::to_string(c.rows) + ") SELECT $1 AS v FROM r";
    if (c.refusal) {
        EXPECT_EQ(fails(db, query, {c.value}), c.refusal);
    } else {
        EXPECT_EQ(select(db, query, {c.value}), Json(std::vector<Json>(c.rows, Json{{"v", c.value}})));
    }
    // After a refusal the same database must still answer.
    EXPECT_EQ(select(db, "SELECT 2 AS n").dump(), R"([{"n":2}])");
}

// The framing takes ten bytes. 54 x's make 64 exactly and pass; 55 make 65. 63 x's are 65 bytes as
// a JSON string alone, so the value itself is refused. 30 quotes escape to 60 bytes, 62 as a
// string, which is within the bound as a value but 72 bytes with the framing. Each 20-byte row
// adds 28 bytes, so two rows and their comma make 59, and the third row passes 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerBound,
    ::testing::Values(
        BoundCase{"ExactlyTheBound", std::string(54, 'x'), 1, nullptr},
        BoundCase{"OneBytePast", std::string(55, 'x'), 1,
                  "the answer passes 64 bytes of JSON text at column \"v\" of row 1; select fewer rows or "
                  "smaller values"},
        BoundCase{"AValueLargerThanTheBound", std::string(63, 'x'), 1,
                  "the value of column \"v\" in row 1 takes more than 64 bytes as JSON text, more than one "
                  "answer may hold"},
        BoundCase{"EscapesCount", std::string(30, '"'), 1,
                  "the answer passes 64 bytes of JSON text at column \"v\" of row 1; select fewer rows or "
                  "smaller values"},
        BoundCase{"RowsWithin", std::string(20, 'x'), 2, nullptr},
        BoundCase{"TheRowThatPassesIt", std::string(20, 'x'), 3,
                  "the answer passes 64 bytes of JSON text at column \"v\" of row 3; select fewer rows or "
                  "smaller values"}),
    ovtest::by_name);

// --- nesting --------------------------------------------------------------------------

// A list nested `depth` deep, built without recursion.
Json nested(std::size_t depth) {
    // Each new level is appended to the innermost list and the pointer moves into it. Depth 1
    // gives one empty list, and depth 0 gives the same.
    Json root = Json::array();
    Json* at = &root;
    for (std::size_t i = 1; i < depth; ++i) {
        at->push_back(Json::array());
        at = &at->back();
    }
    return root;
}

// Bound as their text, which is written out a stack frame per level: a hundred thousand ended the process.
TEST_F(SqlTest, ValuesNestedPastTheBoundAreRefusedOnEveryRoad) {
    const auto db = load("deep.db");
    // 128 levels are accepted: their text is 128 brackets of each kind, length 256.
    EXPECT_EQ(select(db, "SELECT length($1) AS n", Json::array({nested(128)})).dump(), R"([{"n":256}])");
    EXPECT_EQ(fails(db, "SELECT $1", Json::array({nested(100000)})),
              "value 1 cannot be bound: JSON nested deeper than 128 levels");

    ov::Request req;
    req.cmd = "plugin:sql|execute_bytes";
    // The same depth sent through execute_bytes's header is refused while the arguments are
    // parsed, before any binding.
    req.headers["args"] = R"({"db":")" + db + R"(","query":"SELECT $1","values":[)" +
                          std::string(100000, '[') + std::string(100000, ']') + "]}";
    req.body = ov::Bytes{1};
    std::promise<Reply> p;
    bridge_->dispatch(std::move(req), [&p](Reply r) { p.set_value(std::move(r)); });
    EXPECT_EQ(p.get_future().get().message(),
              "invalid arguments for command execute_bytes: JSON nested deeper than 128 levels");
    EXPECT_EQ(select(db, "SELECT 1 AS one").dump(), R"([{"one":1}])");
}

// --- a file that could not be written -------------------------------------------------

// Takes writing away from a file as the system does: a read-only mount of it where this may mount
// (a user with every right writes a file whatever its mode says), its mode elsewhere.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string file) : file_(std::move(file)) {
        if (::geteuid() != 0) {
            held_ = ::chmod(file_.c_str(), 0444) == 0;
            return;
        }
        // As root, the file is bind-mounted on itself and that mount is remounted read-only.
        // bound_ records the first step alone, so the destructor detaches the mount even when the
        // remount failed.
        bound_ = ::mount(file_.c_str(), file_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        held_ = bound_ &&
                ::mount(nullptr, file_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        if (!held_) why_ = std::strerror(errno);
    }
    ~ReadOnlyFile() {
        if (bound_) ::umount2(file_.c_str(), MNT_DETACH);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether writing was taken away, and why not.
    bool held() const { return held_; }
    const std::string& why() const { return why_; }

    // Gives writing back the way it was taken: by remounting writable, or by mode 0644.
    void mend() {
        if (bound_) {
            EXPECT_EQ(::mount(nullptr, file_.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr), 0);
        } else {
            EXPECT_EQ(::chmod(file_.c_str(), 0644), 0);
        }
    }

private:
    std::string file_;
    bool bound_ = false;
    bool held_ = false;
    std::string why_;
};

TEST_F(SqlTest, AFileThatCouldNotBeWrittenIsWrittenOnceItCanBe) {
    const std::string file = data_path("locked.db");
    // A separate connection makes the file in WAL mode with its table before writing is taken
    // away.
    raw_exec(file, "PRAGMA journal_mode = WAL; CREATE TABLE t (v TEXT);");
    ReadOnlyFile locked(file);
    if (!locked.held()) GTEST_SKIP() << "writing " << file << " cannot be taken away here: " << locked.why();
    const auto db = load("locked.db");
    const std::string refused =
        "error returned from database: (code: 8) attempt to write a readonly database";
    const auto insert = [&](const char* v) {
        return call("execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {v}}});
    };
    // The first write is refused. BEGIN then holds a connection, and writing is given back, yet
    // the write inside that transaction is still refused. Only after COMMIT does a write land, so
    // "kept" is the only row, as another connection confirms after close.
    EXPECT_EQ(insert("lost").message(), refused);
    exec(db, "BEGIN");
    locked.mend();
    // Inside a transaction the connection stays the one that holds it.
    EXPECT_EQ(insert("inside").message(), refused);
    exec(db, "COMMIT");
    EXPECT_TRUE(insert("kept").ok());
    EXPECT_EQ(select(db, "SELECT v FROM t").dump(), R"([{"v":"kept"}])");
    ok("close", {{"db", db}});
    EXPECT_EQ(raw_scalar(file, "SELECT group_concat(v) FROM t"), "kept");
}

// --- parameter binding -----------------------------------------------------------

struct BindCase {
    const char* name;
    const char* query;
    Json values;
    const char* row;  // JSON text of the one row, or the exact error
    bool refused = false;
};

class Binding : public SqlTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(Binding, FollowsTheNumberingRules) {
    const auto& c = GetParam();
    const auto db = load("bind.db");
    if (c.refused) {
        EXPECT_EQ(fails(db, c.query, c.values), c.row);
    } else {
        const Json rows = select(db, c.query, c.values);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].dump(), c.row);
    }
}

// A numbered parameter takes values[n-1], but binding stops at the first parameter whose number
// passes the list, so with one value both $3 and $1 are null. Bare ? parameters count only among
// themselves: in "?, $3, ?" the second ? takes the second value. Names other than numbers are
// refused, and ?32767 is past the engine's limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Binding,
    ::testing::Values(
        BindCase{"StopsAtTheFirstBeyondTheValues", "SELECT $3 AS a, $1 AS b", {7}, R"({"a":null,"b":null})"},
        BindCase{"ExtraValuesIgnored", "SELECT $2 AS a, $1 AS b", {"x", "y", "z"}, R"({"a":"y","b":"x"})"},
        BindCase{"RepeatedNumberSharesItsValue", "SELECT $1 AS a, $1 AS b", {"x"}, R"({"a":"x","b":"x"})"},
        BindCase{"BareTakesTheNextValue", "SELECT ? AS a, ? AS b", {"x", "y"}, R"({"a":"x","b":"y"})"},
        BindCase{"BareCountsOnlyBareOnes",
                 "SELECT ? AS a, $3 AS b, ? AS c",
                 {"x", "y", "z"},
                 R"({"a":"x","b":"z","c":"y"})"},
        BindCase{"BareBeyondTheValuesIsNull", "SELECT ? AS a, ? AS b", {"x"}, R"({"a":"x","b":null})"},
        BindCase{"NonIntegerName",
                 "SELECT $x",
                 {1},
                 "parameters with non-integer names are not currently supported: x",
                 true},
        BindCase{"ColonName", "SELECT :x", {1}, "unsupported SQL parameter format: :x", true},
        BindCase{"BeyondTheParameterLimit",
                 "SELECT ?32767",
                 {1},
                 "error returned from database: (code: 1) variable number must be between ?1 and ?32766",
                 true}),
    ovtest::by_name);

TEST_F(SqlTest, ACachedStatementKeepsNoEarlierValues) {
    const auto db = load("cache.db");
    // Numbers come back as reals. The second run, with one value, leaves ?2 null rather than
    // keeping the 2 bound before.
    EXPECT_EQ(select(db, "SELECT ?1 AS a, ?2 AS b", {1, 2}).dump(), R"([{"a":1.0,"b":2.0}])");
    EXPECT_EQ(select(db, "SELECT ?1 AS a, ?2 AS b", {3}).dump(), R"([{"a":3.0,"b":null}])");
}

TEST_F(SqlTest, ACachedStatementSeesSchemaChanges) {
    const auto db = load("schema.db");
    exec(db, "CREATE TABLE t (x)");
    exec(db, "INSERT INTO t VALUES (1)");
    EXPECT_EQ(select(db, "SELECT * FROM t").dump(), R"([{"x":1}])");
    // The cached SELECT * must pick up the added column.
    exec(db, "ALTER TABLE t ADD COLUMN y DEFAULT 2");
    EXPECT_EQ(select(db, "SELECT * FROM t").dump(), R"([{"x":1,"y":2}])");
}

// --- execute's reply ---------------------------------------------------------------

// --- a stored text of byte values as bytes --------------------------------------

// What the page reads from the file a reply hands over.
std::string file_text(const Reply& reply) {
    std::string out;
    char piece[4096];
    for (off_t at = 0;;) {
        // pread reads at an explicit offset, so the descriptor's own position never moves. Reading
        // stops at end of file or on an error.
        const ssize_t n = ::pread(reply.descriptor(), piece, sizeof piece, at);
        if (n <= 0) break;
        out.append(piece, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}

struct BytesCase {
    const char* name;
    const char* rows;   // SQL inserting the rows of t
    const char* bytes;  // what the file holds, or nullptr for no file
    int row_count;
};

class SelectBytes : public SqlTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(SelectBytes, HandsOverTheBytesOfOneRowsTextOrOnlyTheCount) {
    const auto& c = GetParam();
    const auto db = load("bytes.db");
    exec(db, "CREATE TABLE t (id TEXT, data TEXT)");
    // An empty rows text leaves the table empty.
    if (*c.rows) exec(db, c.rows);
    const Reply r =
        call("select_bytes", {{"db", db}, {"query", "SELECT data FROM t WHERE id = $1"}, {"values", {"f"}}});
    ASSERT_TRUE(r.ok()) << r.message();
    // The count of matching rows is in every answer. A file and its size come only for exactly one
    // row whose text reads as a list.
    EXPECT_EQ(r.json()["rows"], c.row_count);
    if (c.bytes == nullptr) {
        EXPECT_EQ(r.descriptor(), -1);
        EXPECT_FALSE(r.json().contains("size"));
        return;
    }
    ASSERT_GE(r.descriptor(), 0);
    EXPECT_EQ(file_text(r), std::string(c.bytes));
    EXPECT_EQ(r.json()["size"], std::string(c.bytes).size());
    // The descriptor must be close-on-exec, so a process started later does not inherit it.
    EXPECT_EQ(::fcntl(r.descriptor(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

// A list may have spaces between items but no newline. It may hold only values 0 to 255, with no
// empty item and a closing bracket. Anything else, zero or two rows, a null or a number, gives the
// count alone. A BLOB is handed over as its own bytes, unparsed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectBytes,
    ::testing::Values(BytesCase{"bytes", "INSERT INTO t VALUES ('f', '[79,86,1,255]')", "OV\x01\xff", 1},
                      BytesCase{"spaces", "INSERT INTO t VALUES ('f', '[ 79, 86 ,32]')", "OV ", 1},
                      BytesCase{"empty", "INSERT INTO t VALUES ('f', '[]')", "", 1},
                      BytesCase{"no_row", "", nullptr, 0},
                      BytesCase{"two_rows", "INSERT INTO t VALUES ('f', '[1]'), ('f', '[2]')", nullptr, 2},
                      BytesCase{"over_255", "INSERT INTO t VALUES ('f', '[1,256]')", nullptr, 1},
                      BytesCase{"trailing_comma", "INSERT INTO t VALUES ('f', '[1,]')", nullptr, 1},
                      BytesCase{"lone_comma", "INSERT INTO t VALUES ('f', '[,1]')", nullptr, 1},
                      BytesCase{"cut_short", "INSERT INTO t VALUES ('f', '[137,80,7')", nullptr, 1},
                      BytesCase{"newline", "INSERT INTO t VALUES ('f', '[1,' || char(10) || '2]')", nullptr,
                                1},
                      BytesCase{"negative", "INSERT INTO t VALUES ('f', '[-1]')", nullptr, 1},
                      BytesCase{"other_json", "INSERT INTO t VALUES ('f', '{\"a\":1}')", nullptr, 1},
                      BytesCase{"null", "INSERT INTO t VALUES ('f', NULL)", nullptr, 1},
                      BytesCase{"a_number", "INSERT INTO t VALUES ('f', 7)", nullptr, 1},
                      BytesCase{"a_blob", "INSERT INTO t VALUES ('f', x'5b315d')", "[1]", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlTest, SelectBytesFailsAsSelectDoes) {
    const auto db = load("bytes.db");
    const Json args = {{"db", db}, {"query", "SELECT data FROM missing"}, {"values", Json::array()}};
    EXPECT_EQ(error("select_bytes", args), error("select", args));
}

// --- the files of an open database, read beside the engine -------------------------

// What another process finds in the file: a program opening the project while the application has it open.
std::string other_process(const std::string& file, const std::string& query) {
    // The file goes in single quotes and the query in double quotes for the shell. Error output is
    // merged in, so a refusal reads as the answer. Trailing newlines are cut.
    const std::string command = "sqlite3 '" + file + "' \"" + query + "\" 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char piece[256];
        while (std::fgets(piece, sizeof piece, pipe)) out += piece;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(SqlTest, ReadFileLeavesTheEngineItsLocksAndGivesTheFilesAsTheyStand) {
    const auto db = load("project.db");
    exec(db, "CREATE TABLE t (v TEXT)");
    exec(db, "INSERT INTO t VALUES ('before')");
    // The TRUNCATE checkpoint moves everything into the database and empties the log, so the next
    // insert lives only in the -wal file.
    select(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    exec(db, "INSERT INTO t VALUES ('in the log')");
    const std::string file = data_path("project.db");
    fs::create_directories(data_path("images"));
    { std::ofstream(data_path("images/note.txt")) << "a plain file"; }

    std::map<std::string, std::string> read;
    // Each file, the database, its index, its log and a plain file, is read whole through a
    // descriptor and again in 5000-byte parts, and both reads must agree.
    for (const auto& name : {file, file + "-shm", file + "-wal", data_path("images/note.txt")}) {
        const Reply whole = call("read_file", {{"path", name}});
        ASSERT_TRUE(whole.ok()) << name << ": " << whole.message();
        ASSERT_GE(whole.descriptor(), 0);
        read[name] = file_text(whole);
        EXPECT_EQ(whole.json()["size"], read[name].size());
        // The same bytes in parts, for transports that hand over no file.
        std::string parts;
        // The loop runs through the size itself, so a size that is a multiple of 5000, including
        // zero, ends with a read at the end that must add nothing.
        for (std::uint64_t at = 0; at <= read[name].size(); at += 5000) {
            const Reply part = call("read_file", {{"path", name}, {"offset", at}, {"length", 5000}});
            ASSERT_TRUE(part.ok()) << part.message();
            parts.append(part.data().begin(), part.data().end());
        }
        EXPECT_TRUE(parts == read[name]) << name << " reads otherwise in parts";
    }
    EXPECT_EQ(read[data_path("images/note.txt")], "a plain file");

    // Had a descriptor of the database or its index been closed beside the engine, the other program would
    // find no lock, take itself for the only one, fold the log into the file and remove it on leaving, and
    // the insert after it would go to a log nobody reads.
    EXPECT_EQ(other_process(file, "SELECT count(*) FROM t"), "2");
    exec(db, "INSERT INTO t VALUES ('after')");
    EXPECT_EQ(other_process(file, "SELECT group_concat(v, ',') FROM t"), "before,in the log,after");

    // Read here last, in this process, which drops the engine's locks for what is left of the test.
    EXPECT_EQ(read[file].size(), fs::file_size(file));
    EXPECT_TRUE(read[file] == whole_file(file)) << "the database was not read as it stands";
    EXPECT_EQ(read[file + "-shm"].size(), fs::file_size(file + "-shm"));
}

TEST_F(SqlTest, ReadFileRefusesWhatIsOutsideTheDataFolderOrNoFile) {
    const fs::path outside = root_ / "outside.txt";
    { std::ofstream(outside) << "secret"; }
    fs::create_symlink(outside, data_path("link.txt"));
    // Each refusal is matched by a fragment of its text. The cases are a path outside, a ..
    // climbing out, a link leading out, a missing file, a folder and a negative offset.
    EXPECT_NE(error("read_file", {{"path", outside.string()}}).find("only files inside"), std::string::npos);
    EXPECT_NE(error("read_file", {{"path", data_path("../../outside.txt")}}).find("only files inside"),
              std::string::npos);
    EXPECT_NE(error("read_file", {{"path", data_path("link.txt")}}).find("only files inside"),
              std::string::npos);
    EXPECT_NE(error("read_file", {{"path", data_path("missing.db")}}).find("No such file"),
              std::string::npos);
    fs::create_directories(data_path("folder"));
    EXPECT_NE(error("read_file", {{"path", data_path("folder")}}).find("not a regular file"),
              std::string::npos);
    EXPECT_NE(error("read_file", {{"path", data_path("x")}, {"offset", -1}}).find("whole number"),
              std::string::npos);
}

TEST_F(SqlTest, ExecuteRepliesRowsAffectedAndLastInsertId) {
    const auto db = load("exec.db");
    // execute answers with the rows changed and the last inserted row id; the id carries over from
    // one statement to the next.
    EXPECT_EQ(exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v)"), Json::array({0, 0}));
    EXPECT_EQ(exec(db, "INSERT INTO t (v) VALUES ($1), ($2)", {"a", "b"}), Json::array({2, 2}));
    // A statement that changes nothing reports 0, not the count of the INSERT before it.
    EXPECT_EQ(exec(db, "CREATE TABLE u (x)"), Json::array({0, 2}));
    EXPECT_EQ(exec(db, "UPDATE t SET v = 'c'"), Json::array({2, 2}));
    EXPECT_EQ(exec(db, "DELETE FROM t WHERE v = 'nothing'"), Json::array({0, 2}));
    // Several statements in one query all run, their changes added up.
    EXPECT_EQ(exec(db, "INSERT INTO u VALUES (1); INSERT INTO t (v) VALUES ($1); -- done", {"d"}),
              Json::array({2, 3}));
}

// --- a file's bytes bound as the text of their values ------------------------------

TEST_F(SqlTest, ExecuteBytesBindsTheBodyAsTheTextOfItsByteValuesLast) {
    const auto db = load("bytes.db");
    exec(db, "CREATE TABLE f (id TEXT, name TEXT, data TEXT)");
    // Builds an execute_bytes request by hand: the arguments go in the args header and the file's
    // bytes in the body, which may be absent.
    const auto run = [&](const std::string& header, std::optional<ov::Bytes> body) {
        ov::Request req;
        req.cmd = "plugin:sql|execute_bytes";
        if (!header.empty()) req.headers["args"] = header;
        req.body = std::move(body);
        std::promise<Reply> p;
        auto f = p.get_future();
        bridge_->dispatch(std::move(req), [&p](Reply r) { p.set_value(std::move(r)); });
        return f.get();
    };
    // The page percent-encodes the arguments; a name may hold any character.
    const std::string insert =
        "%7B%22db%22%3A%22" + db +
        "%22%2C%22query%22%3A%22INSERT%20INTO%20f%20VALUES%20(%241%2C%20%242%2C%20%243)%22%2C"
        "%22values%22%3A%5B%22a%22%2C%22%C3%A9t%C3%A9.jpg%22%5D%7D";
    const Reply stored = run(insert, ov::Bytes{0, 9, 10, 99, 100, 255, 7});
    ASSERT_TRUE(stored.ok()) << stored.message();
    EXPECT_EQ(stored.json(), Json::array({1, 1}));
    // With no body, the third value is stored as the empty list text "[]".
    ASSERT_TRUE(run(insert, std::nullopt).ok());
    EXPECT_EQ(
        select(db, "SELECT name, data FROM f"),
        Json::parse(R"([{"name":"été.jpg","data":"[0,9,10,99,100,255,7]"},{"name":"été.jpg","data":"[]"}])"));
    // An empty header, or one that is not an object, is refused, and neither adds a row, as the
    // count of two shows.
    EXPECT_EQ(run("", ov::Bytes{1}).message(),
              "invalid arguments for command execute_bytes: expected an object");
    EXPECT_EQ(run("%5B%5D", ov::Bytes{1}).message(),
              "invalid arguments for command execute_bytes: expected an object");
    EXPECT_EQ(select(db, "SELECT count(*) AS n FROM f"), Json::parse(R"([{"n":2}])"));

    // Every value, in runs long and short, and one value alone: each as its JSON list writes it.
    ov::Bytes every;
    // 768 bytes: 0 to 255, then 255 down to 0, then 0 to 255 again. The stored text must match the
    // Json library's own dump of the byte list, for this body and for the single values.
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 256; ++v) every.push_back(static_cast<std::uint8_t>(round == 1 ? 255 - v : v));
    for (const auto& body : {every, ov::Bytes{5}, ov::Bytes{200}}) {
        exec(db, "DELETE FROM f");
        ASSERT_TRUE(run(insert, body).ok());
        EXPECT_EQ(select(db, "SELECT data FROM f")[0]["data"], Json(Json(body).dump()));
    }
}

// --- command errors ------------------------------------------------------------------

struct CommandErrorCase {
    const char* name;
    const char* cmd;
    Json args;
    const char* message;
};

class CommandErrors : public SqlTest, public ::testing::WithParamInterface<CommandErrorCase> {};

TEST_P(CommandErrors, RejectWithTheExactText) {
    EXPECT_EQ(error(GetParam().cmd, GetParam().args), GetParam().message);
}

// Unknown databases are refused by name, a connection string must start with "sqlite:", and
// argument errors name the key and the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandErrors,
    ::testing::Values(
        CommandErrorCase{
            "ExecuteNotLoaded",
            "execute",
            {{"db", "sqlite:/never/loaded.db"}, {"query", "SELECT 1"}, {"values", Json::array()}},
            "database sqlite:/never/loaded.db not loaded"},
        CommandErrorCase{"SelectNotLoaded",
                         "select",
                         {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}, {"values", Json::array()}},
                         "database sqlite:x.db not loaded"},
        CommandErrorCase{
            "CloseNotLoaded", "close", {{"db", "sqlite:x.db"}}, "database sqlite:x.db not loaded"},
        CommandErrorCase{
            "OtherScheme", "load", {{"db", "postgres:/x.db"}}, "invalid connection url: postgres:/x.db"},
        CommandErrorCase{"NoColon", "load", {{"db", "x.db"}}, "invalid connection url: x.db"},
        CommandErrorCase{"MissingDb", "load", Json::object(),
                         "invalid args `db` for command `load`: command load missing required key db"},
        CommandErrorCase{
            "ValuesNotAList",
            "execute",
            {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}, {"values", 1}},
            "invalid args `values` for command `execute`: invalid type: number, expected a list"}),
    ovtest::by_name);

TEST_F(SqlTest, AnUnknownCommandIsNotFound) {
    // The capability already refuses it on the bridge; granted, the service still has no such command.
    auto capability = ov::standard_capability();
    capability.grant("plugin:sql|vacuum", ov::Grant{{"main"}, true});
    const ov::Bridge granted(std::make_shared<ov::Capability>(capability),
                             std::vector<std::shared_ptr<ov::Service>>{service_}, nullptr);
    std::promise<Reply> p;
    ov::Request req;
    req.cmd = "plugin:sql|vacuum";
    granted.dispatch(req, [&p](Reply r) { p.set_value(std::move(r)); });
    EXPECT_EQ(p.get_future().get().message(), "Command plugin:sql|vacuum not found");
}

TEST_F(SqlTest, ConstraintErrorCarriesTheExtendedCode) {
    const auto db = load("check.db");
    exec(db, "CREATE TABLE t (type TEXT NOT NULL CHECK (type IN ('text', 'image')))");
    // The message carries the engine's extended code for the kind of constraint, not only the
    // primary code.
    EXPECT_EQ(error("execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {"border"}}}),
              "error returned from database: (code: 275) CHECK constraint failed: type IN ('text', 'image')");
    EXPECT_EQ(
        error("execute", {{"db", db}, {"query", "INSERT INTO t VALUES (NULL)"}, {"values", Json::array()}}),
        "error returned from database: (code: 1299) NOT NULL constraint failed: t.type");
}

TEST_F(SqlTest, AFailedStatementLeavesTheDatabaseUsable) {
    const auto db = load("usable.db");
    exec(db, "CREATE TABLE t (v TEXT CHECK (v <> 'bad'))");
    exec(db, "BEGIN");
    exec(db, "INSERT INTO t VALUES ('good')");
    // Three kinds of failure inside the open transaction: a constraint, a missing table and a
    // syntax error.
    EXPECT_NE(fails(db, "INSERT INTO t VALUES ('bad')"), "");
    EXPECT_NE(fails(db, "INSERT INTO nowhere VALUES (1)"), "");
    EXPECT_NE(fails(db, "SELEKT"), "");
    // The transaction is still open and keeps what ran before the failures.
    exec(db, "COMMIT");
    EXPECT_EQ(select(db, "SELECT v FROM t").dump(), R"([{"v":"good"}])");
}

// --- load, close and the connection's settings ------------------------------------------

TEST_F(SqlTest, ANewFileIsCreatedInWalMode) {
    const auto db = load("new.db");
    // A file the service creates is in WAL mode, and a connection of its own still finds that mode
    // after close.
    EXPECT_EQ(select(db, "PRAGMA journal_mode").dump(), R"([{"journal_mode":"wal"}])");
    exec(db, "CREATE TABLE t (x)");
    ok("close", {{"db", db}});
    EXPECT_EQ(raw_scalar(data_path("new.db"), "PRAGMA journal_mode"), "wal");
}

// A write that grows the log past a thousand frames (4 MiB) replies without
// folding it into the database; the fold follows once nothing has come for a
// moment. Writes that never let the queue idle fold it in the commit that
// grows it past sixteen times that, so the log stays bounded.
TEST_F(SqlTest, AGrownLogIsFoldedOnceIdleAndAtOnceWhenItGrowsFar) {
    const auto db = load("log.db");
    exec(db, "CREATE TABLE f (id INTEGER PRIMARY KEY, data TEXT)");
    const auto size = [&](const std::string& suffix) {
        std::error_code ec;
        const auto n = fs::file_size(data_path("log.db") + suffix, ec);
        return ec ? std::uintmax_t{0} : n;
    };
    // Five MiB of text is more than the thousand-frame mark of 4 MiB, so a single insert crosses
    // it.
    const std::string photo(5 << 20, '7');
    const auto sent = std::chrono::steady_clock::now();
    exec(db, "INSERT INTO f (data) VALUES ($1)", {photo});
    const auto unfolded = size("");
    // On a busy machine the idle fold may rightly have come before the look.
    if (std::chrono::steady_clock::now() - sent < std::chrono::milliseconds(200)) {
        EXPECT_LT(unfolded, std::uintmax_t{1} << 20) << "folded in the commit";
    }
    EXPECT_GT(size("-wal"), std::uintmax_t{5} << 20);
    // Waits up to 200 times 50 ms, ten seconds, for the database file to grow past 5 MiB.
    for (int i = 0; i < 200 && size("") < (std::uintmax_t{5} << 20); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(size(""), std::uintmax_t{5} << 20) << "never folded while idle";

    // Twenty more such writes queued at once: the queue is never idle between them.
    std::vector<std::future<Reply>> replies;
    std::vector<std::promise<Reply>> promises(20);
    for (auto& p : promises) {
        replies.push_back(p.get_future());
        send("execute", {{"db", db}, {"query", "INSERT INTO f (data) VALUES ($1)"}, {"values", {photo}}},
             [&p](Reply r) { p.set_value(std::move(r)); });
    }
    for (auto& r : replies) ASSERT_TRUE(r.get().ok());
    // 21 writes of 5 MiB are 105 MiB. A database past 60 MiB shows the log was folded during the
    // run, and a log under 80 MiB shows it never grew far past sixteen times 4 MiB, which is 64
    // MiB.
    EXPECT_GT(size(""), std::uintmax_t{60} << 20) << "the log grew past its bound unfolded";
    EXPECT_LT(size("-wal"), std::uintmax_t{80} << 20);
    EXPECT_EQ(select(db, "SELECT count(*) AS n, sum(length(data)) AS bytes FROM f"),
              Json::parse(R"([{"n":21,"bytes":)" + std::to_string(21 * photo.size()) + "}]"));
}

TEST_F(SqlTest, AnExistingFileKeepsItsJournalMode) {
    raw_exec(data_path("old.db"),
             "PRAGMA journal_mode = DELETE; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    const auto db = load("old.db");
    // A file made in DELETE mode stays in it; loading does not switch an existing file to WAL.
    EXPECT_EQ(select(db, "PRAGMA journal_mode").dump(), R"([{"journal_mode":"delete"}])");
    EXPECT_EQ(select(db, "SELECT x FROM t").dump(), R"([{"x":1}])");
}

TEST_F(SqlTest, AFileThatIsNoDatabaseFailsTheLoad) {
    raw_exec(data_path("good.db"), "CREATE TABLE t (x)");
    {
        std::FILE* f = std::fopen(data_path("junk.db").c_str(), "wb");
        std::fputs("this is not a database, not even close", f);
        std::fclose(f);
    }
    EXPECT_EQ(error("load", {{"db", conn("junk.db")}}),
              "error returned from database: (code: 26) file is not a database");
    // After a failed load, the connection string is not known to the service.
    EXPECT_EQ(fails(conn("junk.db"), "SELECT 1"), "database " + conn("junk.db") + " not loaded");
}

struct SettingCase {
    const char* name;
    const char* query;
    const char* result;  // JSON text of the rows, or the exact error
    bool refused = false;
};

class Settings : public SqlTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(Settings, HoldOnEveryConnection) {
    const auto db = load("settings.db");
    if (GetParam().refused) {
        EXPECT_EQ(fails(db, GetParam().query), GetParam().result);
    } else {
        EXPECT_EQ(select(db, GetParam().query).dump(), GetParam().result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Settings,
    ::testing::Values(SettingCase{"ForeignKeysOn", "PRAGMA foreign_keys", R"([{"foreign_keys":1}])"},
                      SettingCase{"RecursiveTriggersOff", "PRAGMA recursive_triggers",
                                  R"([{"recursive_triggers":0}])"},
                      SettingCase{"SynchronousFull", "PRAGMA synchronous", R"([{"synchronous":2}])"},
                      SettingCase{"BusyTimeout", "PRAGMA busy_timeout", R"([{"timeout":5000}])"},
                      SettingCase{"DoubleQuotedStringAccepted", R"(SELECT "abc" AS v)", R"([{"v":"abc"}])"},
                      SettingCase{"AttachRefused", "ATTACH DATABASE 'other.db' AS other",
                                  "error returned from database: (code: 23) not authorized", true},
                      SettingCase{"ExtensionLoadingOff", "SELECT load_extension('libm.so.6')",
                                  "error returned from database: (code: 1) not authorized", true}),
    ovtest::by_name);

// Statements that could reach the host's memory or break the file's schema: each is refused with the
// engine's text, and the connection and the file stay sound.
struct HostileCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> refused;  // statement, the exact error
};

class Hostile : public SqlTest, public ::testing::WithParamInterface<HostileCase> {};

constexpr const char* kDenied = "error returned from database: (code: 23) not authorized";
constexpr const char* kTokenizerDenied =
    "error returned from database: (code: 1) not authorized to use function: fts3_tokenizer";

TEST_P(Hostile, IsRefusedAndLeavesTheFileSound) {
    const auto db = load("hostile.db");
    exec(db, "CREATE TABLE Cards (id TEXT PRIMARY KEY, name TEXT)");
    exec(db, "INSERT INTO Cards VALUES ('a', 'Ace')");
    // Each statement of a case must fail with its own exact text, in order.
    for (const auto& [q, e] : GetParam().refused) EXPECT_EQ(fails(db, q), e) << q;
    EXPECT_EQ(select(db, "PRAGMA integrity_check").dump(), R"([{"integrity_check":"ok"}])");
    EXPECT_EQ(select(db, "SELECT name FROM Cards").dump(), R"([{"name":"Ace"}])");
    // A fresh connection to the same file reads the same schema.
    ok("close", {{"db", db}});
    load("hostile.db");
    // The schema lists the table and, with null SQL, the index the engine makes for its TEXT
    // primary key; a change made by any refused statement would show here.
    EXPECT_EQ(select(db, "SELECT sql FROM sqlite_schema").dump(),
              R"j([{"sql":"CREATE TABLE Cards (id TEXT PRIMARY KEY, name TEXT)"},{"sql":null}])j");
    EXPECT_EQ(raw_scalar(data_path("hostile.db"), "PRAGMA integrity_check"), "ok");
}

// fts3_tokenizer is refused as a function, whether reading or setting. Creating virtual tables and
// turning on writable_schema are refused as not authorized. Writing the schema table directly is
// refused by the engine itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hostile,
    ::testing::Values(
        HostileCase{"TokenizerAddressRead", {{"SELECT fts3_tokenizer('simple')", kTokenizerDenied}}},
        HostileCase{"TokenizerPointerPlanted",
                    {{"SELECT fts3_tokenizer('evil', x'4141414141414141')", kTokenizerDenied},
                     {"CREATE VIRTUAL TABLE v USING fts3(tokenize=evil)", kDenied}}},
        HostileCase{"VirtualTableCreated", {{"CREATE VIRTUAL TABLE v USING fts4(body)", kDenied}}},
        HostileCase{"SchemaRewritten",
                    {{"PRAGMA writable_schema = ON", kDenied},
                     {"UPDATE sqlite_schema SET sql = 'CREATE TABLE Cards (' WHERE name = 'Cards'",
                      "error returned from database: (code: 1) table sqlite_master may not be modified"}}}),
    ovtest::by_name);

TEST_F(SqlTest, ForeignKeysCascadeOnDelete) {
    const auto db = load("cascade.db");
    exec(db, "CREATE TABLE Cards (id TEXT PRIMARY KEY)");
    exec(db,
         "CREATE TABLE FieldValues (id INTEGER PRIMARY KEY AUTOINCREMENT, cardId TEXT NOT NULL,"
         " FOREIGN KEY (cardId) REFERENCES Cards (id) ON DELETE CASCADE)");
    exec(db, "INSERT INTO Cards VALUES ('a'), ('b')");
    exec(db, "INSERT INTO FieldValues (cardId) VALUES ('a'), ('a'), ('b')");
    EXPECT_EQ(error("execute", {{"db", db},
                                {"query", "INSERT INTO FieldValues (cardId) VALUES ('none')"},
                                {"values", Json::array()}}),
              "error returned from database: (code: 787) FOREIGN KEY constraint failed");
    // The cascade removes two dependent rows, but the answer counts only the one card deleted; the
    // last id stays 3.
    EXPECT_EQ(exec(db, "DELETE FROM Cards WHERE id = 'a'"), Json::array({1, 3}));
    EXPECT_EQ(select(db, "SELECT cardId FROM FieldValues").dump(), R"([{"cardId":"b"}])");
}

TEST_F(SqlTest, OnlyDatabasesInsideTheDataFolderOpen) {
    const fs::path outside = root_ / "elsewhere";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, fs::path(dirs_.app_data) / "linked");
    fs::create_symlink(outside / "dangling.db", fs::path(dirs_.app_data) / "dangling.db");
    // Each is refused before anything is created: a file outside, a .. escaping, a path through a
    // linked folder, a dangling link leading out, the data folder itself, and a relative name.
    const std::vector<std::string> refused = {
        "sqlite:" + (outside / "direct.db").string(),
        "sqlite:" + dirs_.app_data + "/../escape.db",
        "sqlite:" + dirs_.app_data + "/linked/through-link.db",
        "sqlite:" + dirs_.app_data + "/dangling.db",
        "sqlite:" + dirs_.app_data,
        "sqlite:relative.db",  // lands in the config folder
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(error("load", {{"db", c}}).starts_with("refusing to open ")) << c;
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(root_ / "data" / "escape.db"));
    EXPECT_FALSE(fs::exists(fs::path(dirs_.app_config) / "relative.db"));
    EXPECT_TRUE(fs::is_directory(dirs_.app_config));
    // A folder inside the data folder reached by a path with ".." in it is fine.
    fs::create_directories(fs::path(dirs_.app_data) / "user-projects" / "p");
    // The folder x does not exist, yet the path is admitted and the file is created under p.
    ok("load", {{"db", "sqlite:" + dirs_.app_data + "/user-projects/x/../p/p.db"}});
    EXPECT_TRUE(fs::exists(fs::path(dirs_.app_data) / "user-projects" / "p" / "p.db"));
}

TEST_F(SqlTest, LoadingAgainReplacesAndCloseWithoutDbClosesAll) {
    const auto a = load("a.db");
    const auto b = load("b.db");
    exec(a, "CREATE TABLE t (x)");
    // Loading a.db again replaces its connection; the table made before stays in the file.
    load("a.db");
    exec(a, "INSERT INTO t VALUES (1)");
    // close with no db closes every database and answers true. Names closed this way still give
    // the closed-pool error, not "not loaded".
    EXPECT_EQ(ok("close", Json::object()), Json(true));
    EXPECT_EQ(fails(a, "SELECT 1"), "attempted to acquire a connection on a closed pool");
    EXPECT_EQ(fails(b, "SELECT 1"), "attempted to acquire a connection on a closed pool");
    load("a.db");
    EXPECT_EQ(select(a, "SELECT x FROM t").dump(), R"([{"x":1}])");
    EXPECT_EQ(ok("close", {{"db", a}}), Json(true));
    EXPECT_EQ(fails(a, "SELECT 1"), "attempted to acquire a connection on a closed pool");
    // After a.db is closed by name, a second close says it is not loaded, while a query still gets
    // the closed-pool error.
    EXPECT_EQ(error("close", {{"db", a}}), "database " + a + " not loaded");
    EXPECT_EQ(fails(conn("never.db"), "SELECT 1"), "database " + conn("never.db") + " not loaded");
}

// --- one statement at a time ----------------------------------------------------------------

constexpr const char* kLongCount =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) SELECT count(*) AS n "
    "FROM c";

TEST_F(SqlTest, StatementsOfTwoDatabasesRunInArrivalOrder) {
    const auto a = load("a.db");
    const auto b = load("b.db");
    std::mutex m;
    std::vector<std::string> finished;
    std::promise<void> all;
    auto note = [&](const std::string& label) {
        // label is captured by copy because the callback runs after note has returned.
        return [&, label](const Reply& r) {
            EXPECT_TRUE(r.ok()) << label << ": " << r.message();
            bool last = false;
            {
                std::lock_guard lock(m);
                finished.push_back(label);
                last = finished.size() == 3;
            }
            // Released first: once the promise is kept the test returns and the mutex is gone.
            if (last) all.set_value();
        };
    };
    send("select", {{"db", a}, {"query", kLongCount}, {"values", Json::array()}}, note("long on a"));
    send("select", {{"db", b}, {"query", "SELECT 1"}, {"values", Json::array()}}, note("short on b"));
    send("execute", {{"db", a}, {"query", "SELECT 1"}, {"values", Json::array()}}, note("short on a"));
    all.get_future().wait();
    // The short statement on b waits behind the long count on a, so statements of every database
    // share one queue in arrival order.
    EXPECT_EQ(finished, (std::vector<std::string>{"long on a", "short on b", "short on a"}));
}

TEST_F(SqlTest, ShutdownLetsQueuedStatementsFinish) {
    const auto db = load("drain.db");
    exec(db, "CREATE TABLE t (n)");
    constexpr int kCount = 200;
    std::atomic<int> succeeded = 0;
    for (int i = 0; i < kCount; ++i) {
        send("execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {i}}},
             [&](const Reply& r) {
                 if (r.ok()) ++succeeded;
             });
    }
    // A generous bound lets all 200 queued inserts run and reply, and shutdown answers true;
    // afterwards queries and loads alike meet a closed pool.
    EXPECT_TRUE(service_->shutdown(std::chrono::seconds(30)));
    EXPECT_EQ(succeeded.load(), kCount);
    EXPECT_EQ(raw_scalar(data_path("drain.db"), "SELECT count(*) FROM t"), std::to_string(kCount));
    EXPECT_EQ(fails(db, "SELECT 1"), "attempted to acquire a connection on a closed pool");
    EXPECT_EQ(error("load", {{"db", db}}), "attempted to acquire a connection on a closed pool");
}

TEST_F(SqlTest, ShutdownPastItsBoundInterruptsAndFailsTheRest) {
    const auto db = load("bound.db");
    std::mutex m;
    std::vector<std::string> replies;
    auto keep = [&](const Reply& r) {
        std::lock_guard lock(m);
        replies.push_back(r.ok() ? "ok" : r.message());
    };
    // Counting to a billion takes far longer than the bound below.
    send("select",
         {{"db", db},
          {"query",
           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000)"
           " SELECT count(*) FROM c"},
          {"values", Json::array()}},
         keep);
    for (int i = 0; i < 3; ++i)
        send("select", {{"db", db}, {"query", "SELECT 1"}, {"values", Json::array()}}, keep);
    // 300 ms is far too short for the count. Shutdown interrupts it with code 9, fails the three
    // statements queued behind it, and answers false, and all four replies are in by the time it
    // returns.
    EXPECT_FALSE(service_->shutdown(std::chrono::milliseconds(300)));
    std::lock_guard lock(m);
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(
        std::count(replies.begin(), replies.end(), "error returned from database: (code: 9) interrupted"), 1);
    EXPECT_EQ(
        std::count(replies.begin(), replies.end(), "attempted to acquire a connection on a closed pool"), 3);
}

}  // namespace
