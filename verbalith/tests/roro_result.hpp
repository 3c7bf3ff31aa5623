// A string returned through the C interface, released and copied; "<null>" for null.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"

namespace verbalith::tests {

inline std::string take(char* result) {
    const std::unique_ptr<char, decltype(&roro_free_string)> owned(result, &roro_free_string);
    return result ? std::string(result) : std::string("<null>");
}

// Whether a spoken result still holds a written digit.
inline bool hasAsciiDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

// Each case's input gives its output through `entry`, a C entry that takes a text and a language.
inline void expectEachGives(char* (*entry)(const char*, const char*),
                            std::span<const std::pair<const char*, const char*>> cases, const char* lang) {
    for (const auto& [input, output] : cases) EXPECT_EQ(take(entry(input, lang)), output) << input;
}

// Each row {language, input, output} gives its output through `entry`.
template <class Rows>
void expectEachGivesInItsLanguage(char* (*entry)(const char*, const char*), const Rows& rows) {
    for (const auto& [lang, input, output] : rows) EXPECT_EQ(take(entry(input, lang)), output) << lang << " " << input;
}

// Each case's written text is said as its spoken text on both routes: the sentence normalizer
// and the grammars.
inline void expectSaidOnBothRoutes(std::span<const std::pair<const char*, const char*>> cases, const char* lang = "en") {
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, lang)), spoken) << written;
        EXPECT_EQ(take(roro_tn_fst(written, lang)), spoken) << written;
    }
}

// As expectSaidOnBothRoutes, and each spoken text comes back as its written one.
inline void expectSaidOnBothRoutesAndBack(std::span<const std::pair<const char*, const char*>> cases,
                                          const char* lang = "en") {
    expectSaidOnBothRoutes(cases, lang);
    for (const auto& [written, spoken] : cases)
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, lang)), written) << spoken;
}

// Each case is said as its spoken text through `route` (a written-to-spoken C entry), which
// comes back as the written one.
inline void expectSaidByRouteAndBack(char* (*route)(const char*, const char*),
                                     std::span<const std::pair<const char*, const char*>> cases, const char* lang = "en") {
    for (const auto& [written, spoken] : cases) {
        EXPECT_EQ(take(route(written, lang)), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, lang)), written) << spoken;
    }
}

// Each case stays as written through `route` (a written-to-spoken C entry) and on the way back.
inline void expectKeptByRouteAndBack(char* (*route)(const char*, const char*), std::span<const char* const> cases,
                                     const char* lang = "en") {
    for (const char* written : cases) {
        EXPECT_EQ(take(route(written, lang)), written) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(written, lang)), written) << written;
    }
}

// Each case stays as written on both routes and on the way back.
inline void expectKeptOnEveryRoute(std::span<const char* const> cases, const char* lang = "en") {
    for (const char* written : cases) EXPECT_EQ(take(roro_tn_normalize_sentence_lang(written, lang)), written) << written;
    expectKeptByRouteAndBack(roro_tn_fst, cases, lang);
}

// Each written text, read aloud on both routes, comes back as it was; with `sameSaying`
// both routes also say it alike.
inline void expectBothRoutesComeBack(std::span<const char* const> cases, bool sameSaying, const char* lang = "en") {
    for (const char* written : cases) {
        const std::string sentence = take(roro_tn_normalize_sentence_lang(written, lang));
        const std::string grammar = take(roro_tn_fst(written, lang));
        if (sameSaying) {
            EXPECT_EQ(grammar, sentence) << written;
        }
        EXPECT_EQ(take(roro_normalize_sentence_lang(sentence.c_str(), lang)), written) << sentence;
        EXPECT_EQ(take(roro_normalize_sentence_lang(grammar.c_str(), lang)), written) << grammar;
    }
}

}  // namespace verbalith::tests
