// Splits the input into flags, a language code and a text, then runs every rule
// function and every text function of the C interface on them, and the grammar route
// in all seven languages. The English grammars make no ASCII digit of a text without
// one (a word with a format field, which the program fills in, is kept as written). A
// token they cannot read keeps its digits ("4,fr", "-vz36"): that is checked by the
// round trip over real text, not here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "verbalith/capi/roro.h"
#include "verbalith/core/format_field.hpp"

namespace {

void consume(char* result) {
    roro_free_string(result);
}

// A word that holds a field is the template's, digits glued to the field too.
bool digitOutsideFields(std::string_view spoken) {
    std::size_t start = 0;
    while (start < spoken.size()) {
        std::size_t end = spoken.find(' ', start);
        if (end == std::string_view::npos) end = spoken.size();
        const std::string_view word = spoken.substr(start, end - start);
        bool field = false;
        for (std::size_t i = 0; i < word.size() && !field; ++i) field = verbalith::format_field_end(word, i) > i;
        if (!field && word.find_first_of("0123456789") != std::string_view::npos) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t codeLength = data[1] % 5;
    data += 2;
    size -= 2;
    if (size < codeLength) return 0;
    // Embedded NULs end the C strings early, as they would for a C caller.
    const std::string code(reinterpret_cast<const char*>(data), codeLength);
    const std::string text(reinterpret_cast<const char*>(data + codeLength), size - codeLength);
    const char* t = text.c_str();
    const char* c = code.c_str();
    const std::int32_t aviation = flags & 1;
    const std::int32_t noSecond = (flags >> 1) & 1;
    const std::uint32_t maxSpan = (flags >> 2) == 63 ? UINT32_MAX : (flags >> 2);

    if (flags & 0x80) roro_add_rule(t, c);
    consume(roro_normalize(t));
    consume(roro_normalize_with_options(t, aviation, noSecond));
    consume(roro_normalize_sentence(t));
    consume(roro_normalize_sentence_with_options(t, aviation, maxSpan, noSecond));
    consume(roro_normalize_sentence_lang(t, c));
    consume(roro_tn_normalize(t));
    consume(roro_tn_normalize_lang(t, c));
    consume(roro_tn_normalize_sentence(t));
    consume(roro_tn_normalize_sentence_lang(t, c));
    consume(roro_tn_normalize_sentence_with_max_span(t, maxSpan));
    consume(roro_tn_normalize_sentence_with_max_span_lang(t, c, maxSpan));
    consume(roro_tn_fst(t, c));
    for (const char* language : {"en", "zh", "ja", "fr", "es", "de", "hi"}) {
        char* spoken = roro_tn_fst(t, language);
        if (spoken && std::strcmp(language, "en") == 0 && text.find_first_of("0123456789") == std::string::npos &&
            digitOutsideFields(spoken)) {
            std::abort();  // a digit survived the English grammars
        }
        consume(spoken);
    }
    roro_remove_rule(t);
    if (roro_rule_count() > 64) roro_clear_rules();
    (void)roro_version();
    return 0;
}
