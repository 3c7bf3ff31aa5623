#include "tarvenic/core/foundation_extensions.hpp"

#include "platform/base/machine_model.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/icu_text.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace tarvenic {

namespace {

using platform::unicode::fromIcuText;
using platform::unicode::toIcuText;

bool isWhitespace(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSentenceTerminator(UChar32 c) {
    static const std::set<UChar32> set{U'.', U'!', U'?', U'…', U'。', U'！', U'？'};
    return set.count(c) > 0;
}

bool isClauseSeparator(UChar32 c) {
    static const std::set<UChar32> set{U',', U';', U':', U'-', U'–'};
    return set.count(c) > 0;
}

bool isClosingMark(UChar32 c) {
    static const std::set<UChar32> set{U'"', U'\'', U'”', U'’', U')', U']', U'}', U'»', U'」'};
    return set.count(c) > 0;
}

// A last sentence counts only when a line break or a terminator closes it.
bool isFinishedSentence(const icu::UnicodeString& text, int32_t start, int32_t end) {
    bool tailHasLineBreak = false;
    int32_t index = end;
    while (index > start) {
        index = text.moveIndex32(index, -1);
        const UChar32 c = text.char32At(index);
        if (isWhitespace(c) || isClosingMark(c)) {
            if (isLineBreak(c)) tailHasLineBreak = true;
            continue;
        }
        return tailHasLineBreak || isSentenceTerminator(c);
    }
    return tailHasLineBreak;
}

std::string cpuinfoField(std::string_view key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (platform::unicode::trimmingAscii(std::string_view(line).substr(0, colon), " \t") != key) continue;
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        return value;
    }
    return "";
}

}  // namespace

std::string trimmingFromEnd(std::string_view text, std::string_view character, int upto) {
    using platform::unicode::NormalizationForm;
    std::string value(text);
    if (upto < 1) return value;
    const std::string wanted = platform::unicode::normalize(character, NormalizationForm::nfd);
    for (int i = 0; i < upto && !value.empty(); ++i) {
        const auto characters = platform::unicode::graphemes(value);
        const std::string_view last = characters.back();
        if (platform::unicode::normalize(last, NormalizationForm::nfd) != wanted) break;
        value.resize(value.size() - last.size());
    }
    return value;
}

float rounded(float value, int places) {
    const float scale = std::pow(10.0f, static_cast<float>(places));
    return std::round(value * scale) / scale;
}

bool itemExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool itemMayExist(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!error) return std::filesystem::exists(status);
    return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
}

std::string resolveAbsolutePath(std::string_view path) {
    std::string expanded(path);
    if (!expanded.empty() && expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/')) {
        const char* home = std::getenv("HOME");
        if (home != nullptr) expanded = std::string(home) + expanded.substr(1);
    }
    if (!expanded.empty() && expanded[0] == '/') return expanded;
    return (std::filesystem::current_path() / expanded).string();
}

std::optional<std::string> lastNaturalBoundary(
    std::string_view utf8, int minTokenCount,
    const std::function<std::vector<int>(const std::string&)>& encode) {
    const icu::UnicodeString text = toIcuText(utf8);
    const auto longEnough = [&](const icu::UnicodeString& candidate) {
        const std::string utf8Candidate = fromIcuText(candidate);
        return static_cast<long>(encode(std::string(platform::unicode::trimmingWhiteSpace(utf8Candidate))).size()) >=
               minTokenCount;
    };

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> sentences(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getDefault(), status));
    if (U_SUCCESS(status) && !text.isEmpty()) {
        sentences->setText(text);
        std::vector<std::pair<int32_t, int32_t>> ranges;
        int32_t start = sentences->first();
        for (int32_t end = sentences->next(); end != icu::BreakIterator::DONE; end = sentences->next()) {
            ranges.emplace_back(start, end);
            start = end;
        }
        for (std::size_t i = ranges.size(); i-- > 0;) {
            if (i == ranges.size() - 1 && !isFinishedSentence(text, ranges[i].first, ranges[i].second)) {
                continue;
            }
            const icu::UnicodeString candidate(text, 0, ranges[i].second);
            if (longEnough(candidate)) return fromIcuText(candidate);
        }
    }

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        graphemes->setText(text);
        int32_t end = text.length();
        for (int32_t start = graphemes->last(); end > 0; end = start) {
            start = graphemes->preceding(end);
            if (start == icu::BreakIterator::DONE) break;
            if (!isClauseSeparator(text.char32At(start))) continue;
            const bool atEnd = end == text.length();
            if (!atEnd && !isWhitespace(text.char32At(end))) continue;
            const icu::UnicodeString candidate(text, 0, end);
            if (longEnough(candidate)) return fromIcuText(candidate);
        }
    }

    const int32_t space = text.lastIndexOf(static_cast<char16_t>(u' '));
    if (space >= 0) {
        const icu::UnicodeString candidate(text, 0, space);
        if (longEnough(candidate)) return fromIcuText(candidate);
    }
    return std::nullopt;
}

std::string ProcessInfo::stringFromSysctl(std::string_view name) {
    if (name == "machdep.cpu.brand_string") return cpuinfoField("model name");
    if (name == "machdep.cpu.vendor") return cpuinfoField("vendor_id");
    if (name == "machdep.cpu.family") return cpuinfoField("cpu family");
    if (name == "machdep.cpu.core_count") return cpuinfoField("cpu cores");
    if (name == "machdep.cpu.thread_count") return cpuinfoField("siblings");
    if (name == "hw.model") return platform::machineModel();
    return "";
}

namespace {

// Each name is read once per process; the values stay where they are as others are added.
const std::string& sysctlOnce(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::string> values;
    const std::lock_guard guard(lock);
    auto found = values.find(name);
    if (found == values.end()) found = values.emplace(name, ProcessInfo::stringFromSysctl(name)).first;
    return found->second;
}

}  // namespace

const std::string& ProcessInfo::processor() { return sysctlOnce("machdep.cpu.brand_string"); }
const std::string& ProcessInfo::cores() { return sysctlOnce("machdep.cpu.core_count"); }
const std::string& ProcessInfo::threads() { return sysctlOnce("machdep.cpu.thread_count"); }
const std::string& ProcessInfo::vendor() { return sysctlOnce("machdep.cpu.vendor"); }
const std::string& ProcessInfo::family() { return sysctlOnce("machdep.cpu.family"); }
const std::string& ProcessInfo::hwModel() { return sysctlOnce("hw.model"); }

}  // namespace tarvenic
