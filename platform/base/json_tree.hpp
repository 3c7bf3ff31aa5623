// nlohmann::json trees read from files. nlohmann parses without recursion,
// but copying, comparing, dumping and converting a tree recurse once per
// level: a file of a hundred thousand nested brackets would exhaust the stack
// long after the parse. The parse here refuses nesting deeper than
// maxJsonDepth, the bound parseJson keeps too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/json_reader.hpp"

namespace platform {

namespace detail {

template <class Json>
class DepthLimitedTreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool tooDeep = false;

    bool start_object(std::size_t elements) { return open() && Base::start_object(elements); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t elements) { return open() && Base::start_array(elements); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    int depth_ = 0;

    bool open() {
        if (++depth_ <= maxJsonDepth) return true;
        tooDeep = true;
        return false;
    }
};

}  // namespace detail

// Parses one JSON text as nlohmann::json::parse does, and throws its
// parse_error for bad syntax and for nesting deeper than maxJsonDepth, so the
// callers' handling of bad files stays as it is.
template <class Json = nlohmann::json>
Json parseJsonTree(std::string_view text, bool ignoreComments = false) {
    Json result;
    detail::DepthLimitedTreeBuilder<Json> builder(result, /*allow_exceptions=*/true);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true,
                                    ignoreComments);
    if (!ok && builder.tooDeep) {
        throw Json::parse_error::create(
            101, 0, "JSON nested deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
    }
    return result;
}

}  // namespace platform
