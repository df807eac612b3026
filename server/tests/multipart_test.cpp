// The streaming form parser: the same parts whatever the pieces the body
// arrives in, and refusals of malformed forms.
#include "multipart.hpp"

#include <gtest/gtest.h>

namespace ov::sync {
namespace {

const std::string kBoundary = "----WebKitFormBoundaryAbC123";

std::string form_body(const std::string& archive) {
    return "--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"blob\"\r\nContent-Type: "
           "application/zip\r\n\r\n" +
           archive + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file_name\"\r\n\r\nMy \"Deck\".zip\r\n--" + kBoundary +
           "--\r\n";
}

struct Parsed {
    std::vector<std::string> names, bodies;
    std::vector<bool> has_filename;
    bool ok = true, complete = false;
};

Parsed parse(const std::string& body, std::size_t piece) {
    Parsed out;
    MultipartStream form(
        kBoundary,
        [&](const FormPart& part) {
            out.names.push_back(part.name);
            out.has_filename.push_back(part.filename.has_value());
            out.bodies.emplace_back();
            return true;
        },
        [&](const char* data, std::size_t size) {
            out.bodies.back().append(data, size);
            return true;
        });
    for (std::size_t at = 0; at < body.size() && out.ok; at += piece)
        out.ok = form.feed(body.data() + at, std::min(piece, body.size() - at));
    out.complete = form.complete();
    return out;
}

TEST(MultipartStream, SamePartsWhateverThePieces) {
    // An archive holding what looks like the delimiter's start, CRs and dashes.
    // Sized from the array, so the text goes on past its NUL byte.
    static constexpr char kTail[] = "\r\n-\r\r\n--\0bytes";
    std::string archive = "PK\x03\x04\r\n--" + kBoundary.substr(0, 10) + std::string(kTail, sizeof kTail - 1);
    archive += std::string(5000, '\r');
    const std::string body = form_body(archive);
    for (std::size_t piece : {1u, 2u, 3u, 7u, 31u, 32u, 33u, 40u, 63u, 64u, 65u, 4096u, 100000u}) {
        SCOPED_TRACE(piece);
        Parsed p = parse(body, piece);
        ASSERT_TRUE(p.ok);
        EXPECT_TRUE(p.complete);
        EXPECT_EQ(p.names, (std::vector<std::string>{"file", "file_name"}));
        EXPECT_EQ(p.has_filename, (std::vector<bool>{true, false}));
        ASSERT_EQ(p.bodies.size(), 2u);
        EXPECT_TRUE(p.bodies[0] == archive);
        EXPECT_EQ(p.bodies[1], "My \"Deck\".zip");
    }
}

TEST(MultipartStream, RefusesMalformedForms) {
    const std::string good = form_body("bytes");
    for (const std::string& body :
         {"--" + kBoundary + "\r\nContent-Type: text/plain\r\n\r\nno disposition\r\n--" + kBoundary +
              "--\r\n",
          "--" + kBoundary + "\r\nContent-Disposition: attachment; name=\"file\"\r\n\r\nx\r\n--" + kBoundary +
              "--",
          "--" + kBoundary + "\r\nno colon here\r\n\r\nx\r\n--" + kBoundary + "--",
          "--" + kBoundary + "XX\r\n", "--" + kBoundary + "\r\n" + std::string(9000, 'h')}) {
        Parsed p = parse(body, 64);
        EXPECT_FALSE(p.ok && p.complete) << body.substr(0, 80);
    }
    // Cut short: fine so far, but never complete.
    Parsed cut = parse(good.substr(0, good.size() - 10), 64);
    EXPECT_TRUE(cut.ok);
    EXPECT_FALSE(cut.complete);
}

TEST(MultipartStream, BoundaryOfTheMediaType) {
    EXPECT_EQ(form_boundary("multipart/form-data; boundary=" + kBoundary), kBoundary);
    EXPECT_EQ(form_boundary("Multipart/Form-Data; charset=utf-8; boundary=\"a b\""), "a b");
    EXPECT_EQ(form_boundary("application/zip"), std::nullopt);
    EXPECT_EQ(form_boundary("multipart/form-data"), std::nullopt);
    EXPECT_EQ(form_boundary("multipart/form-data; boundary="), std::nullopt);
    EXPECT_EQ(form_boundary("multipart/form-data; boundary=" + std::string(71, 'b')), std::nullopt);
}

}  // namespace
}  // namespace ov::sync
