#include "verbalith/api/normalize.hpp"

#include <algorithm>

#include "verbalith/core/chains.hpp"
#include "verbalith/core/format_field.hpp"
#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/language_chains.hpp"
#include "verbalith/itn/shared/spelled_digits.hpp"
#include "verbalith/tn/language_chains.hpp"

namespace verbalith {

namespace {

constexpr ScannerKind itnEnglishScanner{false, KeepRule::lengthThenRank};
constexpr ScannerKind itnLanguageScanner{false, KeepRule::lengthOnly};

// A chain answer that gives no candidate can carry any rank; the language ITN
// scanner keeps by length only.
std::optional<RankedResult> unranked(std::optional<std::string> answer) {
    if (!answer) return std::nullopt;
    return RankedResult{std::move(*answer), 0};
}

// A language's whole-text chain, with the retry without a final mark.
std::string normalizeByChain(std::string_view trimmed, const ItnLanguage& language) {
    if (std::optional<std::string> answer = language.chain(trimmed)) return std::move(*answer);
    if (const auto stripped = strip_trailing_punctuation(trimmed)) {
        if (std::optional<std::string> answer = language.chain(stripped->first)) {
            return *answer + " " + stripped->second;
        }
    }
    if (language.untagged) {
        if (std::optional<std::string> answer = language.untagged(trimmed)) return std::move(*answer);
    }
    return std::string(trimmed);
}

}  // namespace

std::string normalize(std::string_view text) {
    return normalize_inner(text, false);
}

std::string normalize_with_options(std::string_view text, const NormalizeOptions& options) {
    if (options.aviation_numbers) {
        if (std::optional<std::string> answer = try_en_aviation_taggers(text)) return std::move(*answer);
    }
    return normalize_inner(text, options.keep_second_as_word);
}

std::string normalize_with_lang(std::string_view text, std::string_view code) {
    const std::string_view trimmed = trim(text);
    if (const ItnLanguage* language = itn_language(code)) {
        return language->passes ? language->passes(trimmed) : normalizeByChain(trimmed, *language);
    }
    return normalize_inner(trimmed, false);
}

std::string normalize_sentence(std::string_view text) {
    return normalize_sentence_inner(text, defaultMaxSpanTokens, false, false);
}

std::string normalize_sentence_with_options(std::string_view text, const NormalizeOptions& options) {
    return normalize_sentence_inner(text, options.max_span_tokens.value_or(defaultMaxSpanTokens),
                                    options.aviation_numbers, options.keep_second_as_word);
}

namespace {

std::string normalizeFieldlessSentence(std::string_view text, std::size_t max_span, bool aviation_numbers,
                                       bool keep_second_as_word) {
    const itn::DigitSpeller& speller = *itn_digit_speller_for("en");
    const WindowChain taggers = [&](std::string_view window) { return try_en_window_taggers(window, keep_second_as_word); };
    const WindowChain runReader = [&](std::string_view run) {
        return read_en_number_run(run, aviation_numbers, keep_second_as_word);
    };
    // A number written in digits may need saying before the readers see it
    // (read_as_spoken); a text without digits needs no such step.
    if (!hasAsciiDigit(text)) {
        return en_after_sentence(
            scan_sentence(text, max_span, taggers, itnEnglishScanner, {&find_en_whole_runs, runReader}), text);
    }
    const WindowChain chain = [&](std::string_view window) { return itn::read_as_spoken(window, speller, taggers); };
    const WindowChain readRun = [&](std::string_view run) { return itn::read_as_spoken(run, speller, runReader); };
    return en_after_sentence(
        scan_sentence(text, max_span, chain, itnEnglishScanner, {&find_en_whole_runs, readRun}), text);
}

}  // namespace

std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool aviation_numbers,
                                     bool keep_second_as_word) {
    // A format field said as written ("%(count)d", "{0}") stays so; the words around it are read without it.
    return read_around_format_fields(text, [&](std::string_view piece) {
        return normalizeFieldlessSentence(piece, max_span, aviation_numbers, keep_second_as_word);
    }, {.bareConversions = false});
}

std::string normalize_sentence_lang(std::string_view text, std::string_view code) {
    return normalize_sentence_with_max_span_lang(text, code, defaultMaxSpanTokens);
}

std::string normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                  std::size_t max_span) {
    const ItnLanguage* language = itn_language(code);
    if (language && language->passes) return normalize_with_lang(text, code);
    if (language && language->forText) language = language->forText(text);
    if (language) {
        const itn::DigitSpeller& speller = language->speller();
        const auto tagged = [](std::optional<std::string> (*read)(std::string_view)) -> WindowChain {
            return [read](std::string_view window) -> std::optional<RankedResult> {
                std::optional<std::string> answer = read(window);
                // A tagger that gives a word back lower-cased ("Dos" as "dos") changed nothing.
                if (answer && lowercase(trim(*answer)) == lowercase(window)) return std::nullopt;
                return unranked(std::move(answer));
            };
        };
        const bool digits = hasAsciiDigit(text);
        const auto asSpoken = [&speller, digits](WindowChain chain) -> WindowChain {
            if (!digits) return chain;
            return [&speller, chain = std::move(chain)](std::string_view window) { return itn::read_as_spoken(window, speller, chain); };
        };
        const WindowChain chain = asSpoken(tagged(language->window));
        const WindowChain runChain = language->runWindow ? asSpoken(tagged(language->runWindow)) : WindowChain{};
        const auto scan = [&](std::string_view piece) {
            return scan_sentence(piece, max_span, chain, itnLanguageScanner, {language->numberRuns, runChain});
        };
        std::string written = language->aroundPieces ? language->aroundPieces(text, scan) : scan(text);
        return language->afterSentence ? language->afterSentence(std::move(written)) : written;
    }
    return normalize_sentence_inner(text, max_span, false, false);
}

std::string tn_normalize(std::string_view text) {
    return tn_normalize_lang(text, "en");
}

std::string tn_normalize_lang(std::string_view text, std::string_view code) {
    const std::string_view trimmed = trim(text);
    if (std::optional<std::string> answer = tn_language(code).wholeSpan(trimmed)) return std::move(*answer);
    return std::string(trimmed);
}

std::string tn_normalize_lang_hi(std::string_view text) {
    return tn_normalize_lang(text, "hi");
}

std::string tn_normalize_lang_ja(std::string_view text) {
    return tn_normalize_lang(text, "ja");
}

std::string tn_normalize_sentence(std::string_view text) {
    return tn_normalize_sentence_with_max_span(text, defaultMaxSpanTokens);
}

std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span) {
    return tn_normalize_sentence_with_max_span_lang(text, "en", max_span);
}

std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code) {
    return tn_normalize_sentence_with_max_span_lang(text, code, defaultMaxSpanTokens);
}

std::string tn_normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                     std::size_t max_span) {
    return tn_read_sentences(tn_language(code), text, max_span);
}

}  // namespace verbalith
