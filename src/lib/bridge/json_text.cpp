#include "bridge/json_text.hpp"

#include <utility>
#include <vector>

namespace ov {

namespace {

// The library's own tree builder, stopped at the first list or object that
// opens beyond the bound: the parser itself keeps no stack of frames, so the
// text is never read further than that.
class BoundedTree {
public:
    explicit BoundedTree(Json& root) : tree_(root, false) {}

    bool null() { return tree_.null(); }
    bool boolean(bool v) { return tree_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return tree_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return tree_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return tree_.number_float(v, s); }
    bool string(Json::string_t& v) { return tree_.string(v); }
    bool binary(Json::binary_t& v) { return tree_.binary(v); }
    bool key(Json::string_t& v) { return tree_.key(v); }
    bool start_object(std::size_t n) { return open() && tree_.start_object(n); }
    bool end_object() {
        --depth_;
        return tree_.end_object();
    }
    bool start_array(std::size_t n) { return open() && tree_.start_array(n); }
    bool end_array() {
        --depth_;
        return tree_.end_array();
    }
    template <typename Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return tree_.parse_error(at, token, e);
    }

    bool too_deep() const { return too_deep_; }

private:
    bool open() {
        if (++depth_ <= kMaxJsonDepth) return true;
        too_deep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> tree_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
};

}  // namespace

JsonFault parse_json(std::string_view text, Json& value) {
    value = Json();
    BoundedTree tree(value);
    if (Json::sax_parse(text, &tree)) return JsonFault::none;
    value = Json(Json::value_t::discarded);
    return tree.too_deep() ? JsonFault::too_deep : JsonFault::not_json;
}

std::string too_deep_text() {
    return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

bool nested_deeper_than(const Json& value, std::size_t depth) {
    // Each list or object still to look into, with its own depth.
    std::vector<std::pair<const Json*, std::size_t>> open;
    if (value.is_structured()) open.emplace_back(&value, 1);
    while (!open.empty()) {
        const auto [at, level] = open.back();
        open.pop_back();
        if (level > depth) return true;
        for (const auto& inner : *at)
            if (inner.is_structured()) open.emplace_back(&inner, level + 1);
    }
    return false;
}

}  // namespace ov
