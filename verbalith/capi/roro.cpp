#include "verbalith/capi/roro.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "platform/unicode/utf8.hpp"
#include "verbalith/api/normalize.hpp"
#include "verbalith/core/custom_rules.hpp"
#include "verbalith/core/failure_report.hpp"
#include "verbalith/fst/languages.hpp"

namespace {

// A failure inside the library must never reach the C caller nor end the process
// that embeds it: it is reported and the call answers as for a bad argument.
template <class Work, class Fallback>
auto guarded(const char* function, Fallback fallback, Work&& work) noexcept -> Fallback {
    try {
        return work();
    } catch (const std::exception& error) {
        verbalith::report_failure(function, error.what());
    } catch (...) {
        verbalith::report_failure(function, "unknown error");
    }
    return fallback;
}

bool validText(const char* text) {
    return text && platform::unicode::isValidUtf8(text);
}

// The result as a malloc'ed C string, or null when it holds a NUL byte.
char* handOver(const std::string& result) {
    if (result.find('\0') != std::string::npos) return nullptr;
    char* out = static_cast<char*>(std::malloc(result.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, result.data(), result.size());
    out[result.size()] = '\0';
    return out;
}

char* handOver(const std::optional<std::string>& result) {
    return result ? handOver(*result) : nullptr;
}

template <class Work>
char* textCall(const char* function, const char* text, Work&& work) noexcept {
    if (!validText(text)) return nullptr;
    return guarded(function, static_cast<char*>(nullptr), [&] { return handOver(work(std::string_view(text))); });
}

template <class Work>
char* textAndCodeCall(const char* function, const char* text, const char* code, Work&& work) noexcept {
    if (!text || !code) return nullptr;
    if (!validText(text) || !validText(code)) return nullptr;
    return guarded(function, static_cast<char*>(nullptr),
                   [&] { return handOver(work(std::string_view(text), std::string_view(code))); });
}

}  // namespace

extern "C" {

char* roro_normalize(const char* text) noexcept {
    return textCall(__func__, text, [](std::string_view t) { return verbalith::normalize(t); });
}

char* roro_normalize_with_options(const char* text, int32_t aviation, int32_t no_second_ordinal) noexcept {
    return textCall(__func__, text, [&](std::string_view t) {
        verbalith::NormalizeOptions options;
        options.aviation_numbers = aviation != 0;
        options.keep_second_as_word = no_second_ordinal != 0;
        return verbalith::normalize_with_options(t, options);
    });
}

char* roro_normalize_sentence(const char* text) noexcept {
    return textCall(__func__, text, [](std::string_view t) { return verbalith::normalize_sentence(t); });
}

char* roro_normalize_sentence_with_options(const char* text, int32_t aviation, uint32_t max_span,
                                           int32_t no_second_ordinal) noexcept {
    return textCall(__func__, text, [&](std::string_view t) {
        const std::size_t span = max_span == 0 ? verbalith::defaultMaxSpanTokens : max_span;
        return verbalith::normalize_sentence_inner(t, span, aviation != 0, no_second_ordinal != 0);
    });
}

char* roro_normalize_sentence_lang(const char* text, const char* lang) noexcept {
    return textAndCodeCall(__func__, text, lang, [](std::string_view t, std::string_view code) {
        return verbalith::normalize_sentence_lang(t, code);
    });
}

char* roro_tn_normalize(const char* text) noexcept {
    return textCall(__func__, text, [](std::string_view t) { return verbalith::tn_normalize(t); });
}

char* roro_tn_normalize_lang(const char* text, const char* lang) noexcept {
    return textAndCodeCall(__func__, text, lang, [](std::string_view t, std::string_view code) {
        return verbalith::tn_normalize_lang(t, code);
    });
}

char* roro_tn_normalize_sentence(const char* text) noexcept {
    return textCall(__func__, text, [](std::string_view t) { return verbalith::tn_normalize_sentence(t); });
}

char* roro_tn_normalize_sentence_lang(const char* text, const char* lang) noexcept {
    return textAndCodeCall(__func__, text, lang, [](std::string_view t, std::string_view code) {
        return verbalith::tn_normalize_sentence_lang(t, code);
    });
}

char* roro_tn_normalize_sentence_with_max_span(const char* text, uint32_t max_span) noexcept {
    return textCall(__func__, text, [&](std::string_view t) {
        return verbalith::tn_normalize_sentence_with_max_span(t, max_span);
    });
}

char* roro_tn_normalize_sentence_with_max_span_lang(const char* text, const char* lang, uint32_t max_span) noexcept {
    return textAndCodeCall(__func__, text, lang, [&](std::string_view t, std::string_view code) {
        return verbalith::tn_normalize_sentence_with_max_span_lang(t, code, max_span);
    });
}

char* roro_tn_fst(const char* text, const char* lang) noexcept {
    return textAndCodeCall(__func__, text, lang, [](std::string_view t, std::string_view code) -> std::optional<std::string> {
        // Exactly one of the seven two-byte codes, in this order; anything else is no route.
        using Entry = std::string (*)(std::string_view);
        static constexpr std::pair<std::string_view, Entry> routes[] = {
            {"en", &verbalith::fst::en::normalize}, {"zh", &verbalith::fst::zh::normalize},
            {"ja", &verbalith::fst::ja::normalize}, {"fr", &verbalith::fst::fr::normalize},
            {"es", &verbalith::fst::es::normalize}, {"de", &verbalith::fst::de::normalize},
            {"hi", &verbalith::fst::hi::normalize}};
        if (code.size() != 2) return std::nullopt;
        for (const auto& [route, entry] : routes) {
            if (code == route) return entry(t);
        }
        return std::nullopt;
    });
}

void roro_add_rule(const char* spoken, const char* written) noexcept {
    if (!validText(spoken) || !validText(written)) return;
    guarded(__func__, 0, [&] {
        verbalith::custom_rules::add_rule(spoken, written);
        return 0;
    });
}

bool roro_remove_rule(const char* spoken) noexcept {
    if (!validText(spoken)) return false;
    return guarded(__func__, false, [&] { return verbalith::custom_rules::remove_rule(spoken); });
}

void roro_clear_rules(void) noexcept {
    guarded(__func__, 0, [] {
        verbalith::custom_rules::clear_rules();
        return 0;
    });
}

size_t roro_rule_count(void) noexcept {
    return guarded(__func__, std::size_t{0}, [] { return verbalith::custom_rules::rule_count(); });
}

void roro_free_string(char* s) noexcept {
    std::free(s);
}

const char* roro_version(void) noexcept {
    static constexpr char version[] = "0.3.0";
    return version;
}

}  // extern "C"
