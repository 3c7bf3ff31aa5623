#include "platform/base/text_compare.hpp"

#include <unicode/coll.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <map>
#include <memory>

namespace platform {
namespace {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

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
    std::string out;
    utf16(text).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(out);
    return out;
}

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    return utf16(a).caseCompare(utf16(b), U_FOLD_CASE_DEFAULT);
}

}  // namespace platform
