/*
 * Computes a user name's comparison key with ICU. decode rejects malformed UTF-8, and name_key
 * maps only wide and narrow compatibility characters, folds case, applies NFC and trims Unicode
 * white space. has_surrounding_blanks tests the same white space on the undecoded name. Both
 * answer false or nothing for malformed UTF-8.
 */
#include "names.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ov::sync {
namespace {

std::optional<icu::UnicodeString> decode(std::string_view text) {
    icu::UnicodeString out =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // fromUTF8 replaces malformed bytes with U+FFFD; a round trip tells them apart.
    std::string back;
    out.toUTF8String(back);
    if (back != text) return std::nullopt;
    return out;
}

}  // namespace

bool has_surrounding_blanks(std::string_view username) {
    auto text = decode(username);
    // Malformed UTF-8 and the empty name both count as having no surrounding blanks.
    if (!text || text->isEmpty()) return false;
    return u_isUWhiteSpace(text->char32At(0)) || u_isUWhiteSpace(text->char32At(text->length() - 1));
}

std::optional<std::string> name_key(std::string_view username) {
    auto text = decode(username);
    if (!text) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;

    // Width mapping: only the <wide> and <narrow> compatibility forms take
    // their decomposition; every other character stays as it is.
    icu::UnicodeString mapped;
    for (int32_t i = 0; i < text->length();) {
        UChar32 c = text->char32At(i);
        // char32At returns a whole code point, and U16_LENGTH steps over one or two UTF-16 units,
        // so surrogate pairs are never split.
        i += U16_LENGTH(c);
        auto type = static_cast<UDecompositionType>(u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE));
        icu::UnicodeString decomposed;
        // Full-width "Ａ" is <wide> and becomes "A". Characters with any other decomposition type
        // pass through unchanged.
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkc->getDecomposition(c, decomposed)) {
            mapped += decomposed;
        } else {
            mapped += c;
        }
    }
    mapped.foldCase(U_FOLD_CASE_DEFAULT);
    // Case folding can leave text that is not normalized, so NFC runs after it.
    icu::UnicodeString normal = nfc->normalize(mapped, status);
    if (U_FAILURE(status)) return std::nullopt;

    // Trims white space by code point from both ends; a name made only of blanks gives an empty
    // key.
    int32_t start = 0, end = normal.length();
    while (start < end && u_isUWhiteSpace(normal.char32At(start)))
        start += U16_LENGTH(normal.char32At(start));
    // At a trail surrogate char32At returns the whole pair's code point, so end moves back over
    // both units.
    while (end > start && u_isUWhiteSpace(normal.char32At(end - 1))) {
        UChar32 last = normal.char32At(end - 1);
        end -= U16_LENGTH(last);
    }
    std::string out;
    normal.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

}  // namespace ov::sync
