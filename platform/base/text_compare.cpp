#include "platform/base/text_compare.hpp"

#include "platform/unicode/icu_text.hpp"

#include <unicode/coll.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <map>
#include <memory>

namespace platform {
namespace {

// Collators are costly to make and not to be shared between threads, so each
// thread keeps one per locale.
icu::Collator* collatorFor(const std::string& locale) {
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    auto& slot = collators[locale];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale icuLocale = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
        // The C/POSIX locale means no language was chosen; its collation puts
        // every capital before every small letter, which no user expects.
        if (std::string_view(icuLocale.getVariant()) == "POSIX") icuLocale = icu::Locale::getRoot();
        slot.reset(icu::Collator::createInstance(icuLocale, status));
        if (U_FAILURE(status) || !slot) {
            status = U_ZERO_ERROR;
            slot.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (slot) {
            slot->setStrength(icu::Collator::SECONDARY);
            slot->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
    }
    return slot.get();
}

}  // namespace

int localizedStandardCompare(std::string_view a, std::string_view b, const std::string& locale) {
    icu::Collator* collator = collatorFor(locale);
    if (collator == nullptr) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const auto result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return static_cast<int>(result);
}

std::string foldCase(std::string_view text) {
    return unicode::fromIcuText(unicode::toIcuText(text).foldCase(U_FOLD_CASE_DEFAULT));
}

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    return unicode::toIcuText(a).caseCompare(unicode::toIcuText(b), U_FOLD_CASE_DEFAULT);
}

}  // namespace platform
