/* The C interface as a C11 program calls it: argument checks, ownership of the
 * returned strings and the custom rules. Exits nonzero when any check fails. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "verbalith/capi/roro.h"

static int failures = 0;

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                         \
        }                                                                       \
    } while (0)

/* Takes ownership of `result`: checks it equals `expected` (NULL for none) and frees it. */
static void expect_string(const char *what, char *result, const char *expected) {
    if (expected == NULL) {
        if (result != NULL) {
            fprintf(stderr, "%s: expected NULL, got \"%s\"\n", what, result);
            ++failures;
        }
    } else if (result == NULL) {
        fprintf(stderr, "%s: expected \"%s\", got NULL\n", what, expected);
        ++failures;
    } else if (strcmp(result, expected) != 0) {
        fprintf(stderr, "%s: expected \"%s\", got \"%s\"\n", what, expected, result);
        ++failures;
    }
    roro_free_string(result);
}

/* Every text function, called with one text and one code. */
enum { text_function_count = 12 };

static char *call_text_function(int which, const char *text, const char *lang) {
    switch (which) {
    case 0: return roro_normalize(text);
    case 1: return roro_normalize_with_options(text, 1, 1);
    case 2: return roro_normalize_sentence(text);
    case 3: return roro_normalize_sentence_with_options(text, 0, 0, 0);
    case 4: return roro_normalize_sentence_lang(text, lang);
    case 5: return roro_tn_normalize(text);
    case 6: return roro_tn_normalize_lang(text, lang);
    case 7: return roro_tn_normalize_sentence(text);
    case 8: return roro_tn_normalize_sentence_lang(text, lang);
    case 9: return roro_tn_normalize_sentence_with_max_span(text, 0);
    case 10: return roro_tn_normalize_sentence_with_max_span_lang(text, lang, UINT32_MAX);
    default: return roro_tn_fst(text, lang);
    }
}

static int takes_code(int which) {
    return which == 4 || which == 6 || which == 8 || which == 10 || which == 11;
}

static int is_sentence_function(int which) {
    return which == 2 || which == 3 || which == 4 || (which >= 7 && which <= 10);
}

static void test_version(void) {
    const char *first = roro_version();
    CHECK(first != NULL && strcmp(first, "0.3.0") == 0);
    CHECK(roro_version() == first);
}

static void test_argument_checks(void) {
    static const char *const invalid_texts[] = {"abc\xFF", "\200abc", "caf\xC3", "\xED\xA0\x80"};
    char what[64];
    for (int which = 0; which < text_function_count; ++which) {
        snprintf(what, sizeof what, "function %d, NULL text", which);
        expect_string(what, call_text_function(which, NULL, "en"), NULL);
        for (size_t k = 0; k < sizeof invalid_texts / sizeof invalid_texts[0]; ++k) {
            snprintf(what, sizeof what, "function %d, invalid text %zu", which, k);
            expect_string(what, call_text_function(which, invalid_texts[k], "en"), NULL);
        }
        if (takes_code(which)) {
            snprintf(what, sizeof what, "function %d, NULL code", which);
            expect_string(what, call_text_function(which, "hello", NULL), NULL);
            snprintf(what, sizeof what, "function %d, invalid code", which);
            expect_string(what, call_text_function(which, "hello", "e\xFF"), NULL);
        }
        if (is_sentence_function(which)) {
            snprintf(what, sizeof what, "function %d, empty text", which);
            expect_string(what, call_text_function(which, "", "en"), "");
            snprintf(what, sizeof what, "function %d, blank text", which);
            expect_string(what, call_text_function(which, "   ", "en"), "");
        }
    }
    roro_free_string(NULL);
}

static void test_results_are_owned_copies(void) {
    char input[] = "  hello  ";
    char *result = roro_normalize(input);
    CHECK(result != NULL && strcmp(result, "hello") == 0);
    input[2] = 'j';
    CHECK(result != NULL && strcmp(result, "hello") == 0);
    /* The caller may write into the string before releasing it. */
    if (result) result[0] = 'j';
    roro_free_string(result);
}

static void test_sentence_rebuilding(void) {
    expect_string("inner mark", roro_normalize_sentence("Hello!World"), "Hello! World");
    expect_string("brackets", roro_normalize_sentence("f(x)y"), "f(x) y");
    expect_string("en dash", roro_normalize_sentence("5\xE2\x80\x93" "7"), "5\xE2\x80\x93 7");
    expect_string("white space", roro_normalize_sentence("\tred \n green\r\n  blue  "), "red green blue");
    expect_string("apostrophe", roro_tn_normalize_sentence("don't"), "don't");
}

static void test_rules(void) {
    roro_clear_rules();
    CHECK(roro_rule_count() == 0);

    roro_add_rule("Foo", "x");
    roro_add_rule("FOO", "y");
    CHECK(roro_rule_count() == 1);
    expect_string("replaced rule", roro_normalize("foo"), "y");
    CHECK(roro_remove_rule("foo"));
    CHECK(!roro_remove_rule("foo"));
    CHECK(roro_rule_count() == 0);

    roro_add_rule("New York", "NYC");
    roro_add_rule("new york", "New York City");
    CHECK(roro_rule_count() == 1);
    expect_string("rule keeps the written case", roro_normalize("NEW YORK"), "New York City");

    roro_add_rule("Gonna", "going to");
    expect_string("trimmed lookup", roro_normalize("  GONNA  "), "going to");
    expect_string("mark is part of the span", roro_normalize("gonna!"), "gonna!");

    roro_add_rule(" spaced", "never");
    CHECK(roro_rule_count() == 3);
    expect_string("untrimmed key never matches", roro_normalize(" spaced"), "spaced");
    CHECK(roro_remove_rule(" spaced"));

    /* Rules take part in spoken-to-written normalization only. */
    roro_add_rule("ping", "pong");
    expect_string("German sentence", roro_normalize_sentence_lang("ping", "de"), "pong");
    expect_string("Hindi passes", roro_normalize_sentence_lang("ping", "hi"), "ping");
    expect_string("written to spoken", roro_tn_normalize("ping"), "ping");
    expect_string("sentence window", roro_normalize_sentence("say ping now"), "say pong now");
    expect_string("options", roro_normalize_with_options("ping", 1, 0), "pong");
    expect_string("options sentence", roro_normalize_sentence_with_options("a ping", 1, 0, 1), "a pong");

    /* Null and invalid arguments change nothing. */
    roro_add_rule(NULL, "x");
    roro_add_rule("x", NULL);
    roro_add_rule("bad\xFF", "x");
    roro_add_rule("x", "bad\xFF");
    CHECK(roro_rule_count() == 3);
    CHECK(!roro_remove_rule(NULL));
    CHECK(!roro_remove_rule("ping\xFF"));

    roro_clear_rules();
    CHECK(roro_rule_count() == 0);
    roro_clear_rules();
    CHECK(roro_rule_count() == 0);
}

static void test_grammar_route(void) {
    expect_string("grammar cardinal", roro_tn_fst("1,234", "en"), "one thousand two hundred and thirty four");
    expect_string("grammar whitelist", roro_tn_fst("Dr.", "en"), "doctor");
    expect_string("capital code", roro_tn_fst("1,234", "EN"), NULL);
    expect_string("code with a blank", roro_tn_fst("1,234", "en "), NULL);
    expect_string("unknown code", roro_tn_fst("1,234", "pt"), NULL);
}

static void test_language_codes(void) {
    roro_clear_rules();
    roro_add_rule("veinte", "20");
    expect_string("Spanish window", roro_normalize_sentence_lang("veinte.", "es"), "20.");
    expect_string("unknown code is English", roro_tn_normalize_lang("  abc  ", "ko"), "abc");
    roro_clear_rules();
}

int main(void) {
    test_version();
    test_argument_checks();
    test_results_are_owned_copies();
    test_sentence_rebuilding();
    test_rules();
    test_language_codes();
    test_grammar_route();
    if (failures != 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return EXIT_FAILURE;
    }
    puts("all checks passed");
    return EXIT_SUCCESS;
}
