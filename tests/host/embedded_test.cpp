/*
 * Tests resolve_embedded, which maps a request path to an entry of a table of Brotli-packed files
 * and returns its key, a MIME type and the unpacked body. A small table built here pins each
 * lookup rule: index and ".html" fallbacks, trailing slashes, and percent decoding. It also covers
 * choosing a type from the extension or from the content's first bytes, and falling back to the
 * start page for anything unknown or malformed. Later tests open the generated table and the page
 * scripts to check the start page, its single script and style sheet, its fonts, and the shape of
 * the scripts run first.
 */
#include "embedded.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.hpp"

namespace {

// A small table of our own, so each rule of the lookup shows on its own.
struct Fixture {
    // blobs owns the packed bytes and files only points into them, so blobs must not change while
    // a table is in use.
    std::vector<std::vector<std::uint8_t>> blobs;
    std::vector<ov::EmbeddedFile> files;

    void add(std::string_view key, std::string_view plain) {
        // The buffer starts at Brotli's worst case plus slack. The encoder writes the real length
        // back into size, and the resize trims the buffer to it.
        std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
        std::vector<std::uint8_t> packed(size);
        // Quality 5, the default window and generic mode.
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                              reinterpret_cast<const std::uint8_t*>(plain.data()), &size, packed.data());
        packed.resize(size);
        blobs.push_back(std::move(packed));
        // keys and blobs grow together, so index i pairs each key with its bytes.
        keys.emplace_back(key);
    }
    ov::EmbeddedTable table() {
        // The table is rebuilt on each call, so every entry points at the current blobs.
        files.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            files.push_back({keys[i], blobs[i].data(), blobs[i].size()});
        return files;
    }
    std::vector<std::string> keys;
};

// Both strings are built with an explicit length of 8 so their embedded NUL bytes stay in, then
// get a tail. The lookup is expected to recognise these starting bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kWoff2 = std::string("wOF2\0\1\0\0", 8) + "rest";

ov::EmbeddedTable fixture_table() {
    // Built once and never changed afterwards, so the pointers in its table stay valid for every
    // test.
    static Fixture f = [] {
        Fixture x;  // sorted by key, as the generator writes them
        x.add("/about.html", "<p>about</p>");
        x.add("/assets/app.js", "console.log(1)");
        x.add("/assets/card-font.woff2", kWoff2);
        // The ".bin" entries hold these signature bytes, so their type must come from the content,
        // not the extension.
        x.add("/assets/font.bin", kWoff2);
        x.add("/assets/icon.bin", kPng);
        x.add("/assets/style.css", "body{}");
        x.add("/docs/index.html", "<p>docs</p>");
        x.add("/icon.svg", "<svg/>");
        x.add("/index.html", "<p>start</p>");
        x.add("/with space.txt", "spaced");
        return x;
    }();
    return f.table();
}

struct LookupCase {
    const char* name;
    const char* request;
    const char* key;
    const char* mime;
};

class EmbeddedLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(EmbeddedLookup, AnswersWithTheRightFile) {
    const auto& c = GetParam();
    // Every request, even an empty or malformed one, must resolve to some file; only key and mime
    // are compared.
    auto r = ov::resolve_embedded(fixture_table(), c.request);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->key, c.key);
    EXPECT_EQ(r->mime, c.mime);
}

// Escapes are decoded before lookup: "%20" becomes a space and "%61pp" becomes "app". A path
// climbing with "..", or one carrying a bad escape, gets the start page like any unknown name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmbeddedLookup,
    ::testing::Values(
        LookupCase{"Root", "/", "/index.html", "text/html"},
        LookupCase{"Empty", "", "/index.html", "text/html"},
        LookupCase{"StartPage", "/index.html", "/index.html", "text/html"},
        LookupCase{"Script", "/assets/app.js", "/assets/app.js", "text/javascript"},
        LookupCase{"StyleSheet", "/assets/style.css", "/assets/style.css", "text/css"},
        LookupCase{"TrailingSlashDropped", "/assets/style.css/", "/assets/style.css", "text/css"},
        LookupCase{"Svg", "/icon.svg", "/icon.svg", "image/svg+xml"},
        // the signature wins over an extension that says nothing
        LookupCase{"PngBySignature", "/assets/icon.bin", "/assets/icon.bin", "image/png"},
        LookupCase{"Woff2", "/assets/card-font.woff2", "/assets/card-font.woff2", "font/woff2"},
        LookupCase{"Woff2BySignature", "/assets/font.bin", "/assets/font.bin", "font/woff2"},
        LookupCase{"HtmlAdded", "/about", "/about.html", "text/html"},
        LookupCase{"FolderIndex", "/docs", "/docs/index.html", "text/html"},
        LookupCase{"FolderIndexWithSlash", "/docs/", "/docs/index.html", "text/html"},
        LookupCase{"PercentEncodedSpace", "/with%20space.txt", "/with space.txt", "text/plain"},
        LookupCase{"PercentEncodedLetter", "/assets/%61pp.js", "/assets/app.js", "text/javascript"},
        // an old bundle name, or anything else unknown, gets the start page
        LookupCase{"UnknownGetsStartPage", "/assets/index-OLD.js", "/index.html", "text/html"},
        LookupCase{"ClimbingGetsStartPage", "/../etc/passwd", "/index.html", "text/html"},
        LookupCase{"BadEscapeGetsStartPage", "/%zz", "/index.html", "text/html"}),
    ovtest::by_name);

TEST(EmbeddedLookupBody, DecompressesTheStoredBytes) {
    auto r = ov::resolve_embedded(fixture_table(), "/assets/icon.bin");
    ASSERT_TRUE(r);
    // The body is the unpacked content, byte for byte what add was given.
    EXPECT_EQ(std::string(r->body.begin(), r->body.end()), kPng);
}

TEST(EmbeddedTableGenerated, HoldsTheStartPageAndItsAssets) {
    // embedded_files is the generated table, so these checks depend on the built page.
    auto table = ov::embedded_files();
    auto r = ov::resolve_embedded(table, "/");
    ASSERT_TRUE(r);
    const std::string html(r->body.begin(), r->body.end());
    EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
    // The start page itself carries no Content-Security-Policy text.
    EXPECT_EQ(html.find("Content-Security-Policy"), std::string::npos);
    int scripts = 0, styles = 0;
    for (const auto& f : table) {
        if (f.key.starts_with("/assets/") && f.key.ends_with(".js")) ++scripts;
        if (f.key.starts_with("/assets/") && f.key.ends_with(".css")) ++styles;
    }
    // Exactly one script and one style sheet lie under /assets/.
    EXPECT_EQ(scripts, 1);
    EXPECT_EQ(styles, 1);
}

// The card fonts come from the table itself: the start page names no outside
// host, and every file the style sheet refers to is there and served as a font.
TEST(EmbeddedTableGenerated, CarriesEveryFontItsStyleSheetNames) {
    auto table = ov::embedded_files();
    auto page = ov::resolve_embedded(table, "/");
    ASSERT_TRUE(page);
    const std::string html(page->body.begin(), page->body.end());
    // Having no "://" anywhere means the page names no absolute address on another host.
    EXPECT_EQ(html.find("://"), std::string::npos) << html;
    std::string css;
    for (const auto& f : table) {
        if (!f.key.starts_with("/assets/") || !f.key.ends_with(".css")) continue;
        auto sheet = ov::resolve_embedded(table, f.key);
        ASSERT_TRUE(sheet);
        css.append(sheet->body.begin(), sheet->body.end());
    }
    int fonts = 0;
    // Each "url(" is read up to the next ')'. One pair of surrounding quotes, single or double, is
    // then dropped.
    for (std::size_t at = css.find("url("); at != std::string::npos; at = css.find("url(", at + 1)) {
        const auto end = css.find(')', at);
        ASSERT_NE(end, std::string::npos);
        std::string url = css.substr(at + 4, end - at - 4);
        if (!url.empty() && (url.front() == '"' || url.front() == '\'')) url = url.substr(1, url.size() - 2);
        // Only woff2 references are counted; other urls are skipped.
        if (!url.ends_with(".woff2")) continue;
        ++fonts;
        EXPECT_TRUE(url.starts_with("/assets/")) << url;
        auto font = ov::resolve_embedded(table, url);
        ASSERT_TRUE(font) << url;
        // Requiring the key to equal the url rules out the start-page fallback, which would also
        // answer with a body.
        EXPECT_EQ(font->key, url);
        EXPECT_EQ(font->mime, "font/woff2") << url;
    }
    // The style sheets must reference at least six font files.
    EXPECT_GE(fonts, 6);
}

// The scripts the page runs first are built apart from the page; each is one classic
// script, and the bridge's keeps the marker the page's key replaces.
TEST(EmbeddedPageScripts, AreWholeClassicScripts) {
    // bridge, dialogs and links are the three page scripts checked.
    for (const auto script : {ov::PageScript::bridge, ov::PageScript::dialogs, ov::PageScript::links}) {
        const std::string_view text = ov::page_script(script);
        EXPECT_TRUE(text.starts_with("(function")) << text.substr(0, 80);
        EXPECT_EQ(text.find("import "), std::string_view::npos);
        EXPECT_EQ(text.find("export "), std::string_view::npos);
    }
    const std::string_view bridge = ov::page_script(ov::PageScript::bridge);
    // The quoted "@KEY@" marker must survive the build, so the key can be put in its place.
    EXPECT_NE(bridge.find(R"("@KEY@")"), std::string_view::npos);
    EXPECT_NE(bridge.find("__ovIpc"), std::string_view::npos);
}

}  // namespace
