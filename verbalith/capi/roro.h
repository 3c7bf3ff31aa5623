/* Verbalith's C interface: text normalization in both directions (written to
 * spoken, "tn"; spoken to written, the rest) and the custom rules of the
 * spoken-to-written direction.
 *
 * Texts and language codes are NUL-terminated UTF-8 and are read only during the
 * call. Every text function returns a new string that the caller releases with
 * roro_free_string, or NULL for a NULL argument, text or code that is not valid
 * UTF-8, or a result that would hold a NUL byte. No function ends the process or
 * lets a failure escape: an internal failure is reported once on stderr and gives
 * the same answer as a bad argument. Any thread may call any function at any time.
 *
 *     char *spoken = roro_tn_normalize("Dr.");
 *     ...
 *     roro_free_string(spoken);
 */
#ifndef VERBALITH_CAPI_RORO_H
#define VERBALITH_CAPI_RORO_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define RORO_NOEXCEPT noexcept
extern "C" {
#else
#define RORO_NOEXCEPT
#endif

/* Spoken to written, English, one span. */
char *roro_normalize(const char *text) RORO_NOEXCEPT;
/* Nonzero flags are on: aviation reads digit-by-digit numbers as digit strings;
 * no_second_ordinal keeps a lone "second" a word. */
char *roro_normalize_with_options(const char *text, int32_t aviation, int32_t no_second_ordinal) RORO_NOEXCEPT;

/* Spoken to written, English sentence; windows of up to 16 pretokens. */
char *roro_normalize_sentence(const char *text) RORO_NOEXCEPT;
/* max_span 0 means 16. */
char *roro_normalize_sentence_with_options(const char *text, int32_t aviation, uint32_t max_span,
                                           int32_t no_second_ordinal) RORO_NOEXCEPT;
char *roro_normalize_sentence_lang(const char *text, const char *lang) RORO_NOEXCEPT;

/* Written to spoken. A max_span of 0 tries one pretoken per window. */
char *roro_tn_normalize(const char *text) RORO_NOEXCEPT;
char *roro_tn_normalize_lang(const char *text, const char *lang) RORO_NOEXCEPT;
char *roro_tn_normalize_sentence(const char *text) RORO_NOEXCEPT;
char *roro_tn_normalize_sentence_lang(const char *text, const char *lang) RORO_NOEXCEPT;
char *roro_tn_normalize_sentence_with_max_span(const char *text, uint32_t max_span) RORO_NOEXCEPT;
char *roro_tn_normalize_sentence_with_max_span_lang(const char *text, const char *lang,
                                                    uint32_t max_span) RORO_NOEXCEPT;

/* Written to spoken through the built-in grammars; lang is exactly one of "en",
 * "zh", "ja", "fr", "es", "de", "hi", else NULL. */
char *roro_tn_fst(const char *text, const char *lang) RORO_NOEXCEPT;

/* Custom rules: the spoken key is stored lower-cased and untrimmed; adding an
 * existing key replaces its written form in place. */
void roro_add_rule(const char *spoken, const char *written) RORO_NOEXCEPT;
bool roro_remove_rule(const char *spoken) RORO_NOEXCEPT;
void roro_clear_rules(void) RORO_NOEXCEPT;
size_t roro_rule_count(void) RORO_NOEXCEPT;

/* Releases a string returned above; NULL is ignored. */
void roro_free_string(char *s) RORO_NOEXCEPT;

/* "0.3.0"; a constant, never released. */
const char *roro_version(void) RORO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
