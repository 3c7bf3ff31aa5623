#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/json_integer.hpp"
#include "kestrune/tts/neu_tts/neu_tts_constants.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/superscript_signs.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::NeuTtsPrompt {

namespace {

template <size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string out;
    for (auto name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

// Whether the text may hold a superscript, by its bytes (\xC2\xB2, \xC2\xB3, \xC2\xB9, \xE2\x81..):
// most texts hold none, and are not decoded.
bool holdsSuperscript(std::string_view text) {
    for (std::size_t at = text.find('\xC2'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('\xC2', at + 1))
        if (text[at + 1] == '\xB2' || text[at + 1] == '\xB3' || text[at + 1] == '\xB9') return true;
    for (std::size_t at = text.find('\xE2'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('\xE2', at + 1))
        if (text[at + 1] == '\x81') return true;
    return false;
}

// A power written in superscripts said in words: NFKC makes x² "x2" and 10⁻¹¹ "10−11", which the
// model reads as another number. ² and ³ alone after a letter or a number are squared and cubed
// (x², m/s²), any other run after a number or a bracket a power (10⁻¹¹ is 10 to the power of
// minus 11); after a letter it is a footnote's mark (Smith¹), left to NFKC as any other.
std::string spokenPowers(std::string_view text) {
    using platform::unicode::decodeNext;
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (superscriptSign(decodeNext(text, at)) == 0) continue;
        const unsigned char before = start > 0 ? static_cast<unsigned char>(text[start - 1]) : ' ';
        std::string signs;
        std::size_t end = start;
        for (std::size_t next = start; next < text.size();) {
            const char sign = superscriptSign(decodeNext(text, next));
            if (sign == 0) break;
            signs += sign;
            end = next;
        }
        at = end;
        const bool afterDigit = std::isdigit(before) != 0 || before == ')';
        if (!afterDigit && (std::isalpha(before) == 0 && before < 0x80)) continue;
        if (!afterDigit && signs != "2" && signs != "3") continue;  // a footnote's mark (Smith¹)
        out.append(text.substr(copied, start - copied));
        copied = end;
        if (signs == "2" || signs == "3") {
            out += signs == "2" ? " squared" : " cubed";
            continue;
        }
        out += " to the power of ";
        if (signs[0] == '-' || signs[0] == '+') out += signs[0] == '-' ? "minus " : "plus ";
        out += signs.substr(signs[0] == '-' || signs[0] == '+' ? 1 : 0);
    }
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

}  // namespace

SpeakerReference SpeakerReference::load(const std::filesystem::path& url) {
    const auto json = platform::parseJsonTree(platform::readTextFile(url));
    SpeakerReference reference;
    const auto& codes = json.at("codes");
    if (!codes.is_array()) {
        throw nlohmann::json::type_error::create(302, "speaker reference codes must be a list", &json);
    }
    // Each number is checked before it is converted: a fraction, or one too
    // large for 64 bits, would otherwise be cut to an integer.
    for (const auto& value : codes) {
        const auto code = jsonInteger(value);
        if (!code) {
            throw nlohmann::json::type_error::create(302, "speaker reference code " + value.dump() + " is not a whole number", &json);
        }
        if (*code < 0 || *code >= NeuTtsConstants::codebookSize) {
            throw nlohmann::json::out_of_range::create(
                401, "speaker reference code " + std::to_string(*code) + " outside 0...65535", &json);
        }
        reference.codes.push_back(*code);
    }
    reference.text = json.at("text").get<std::string>();
    return reference;
}

std::string SpeakerReference::json() const {
    nlohmann::ordered_json out;
    out["codes"] = codes;
    out["text"] = text;
    return out.dump();
}

PromptError PromptError::unknownSpeaker(const std::string& name) {
    return {Kind::unknownSpeaker, "Unknown speaker '" + name + "'. Available: " + listed(NeuTtsConstants::speakers)};
}

PromptError PromptError::unknownEmotion(const std::string& name) {
    return {Kind::unknownEmotion, "Unknown emotion '" + name + "'. Available: " + listed(NeuTtsConstants::emotions)};
}

PromptError PromptError::missingSpecialToken(const std::string& token) {
    return {Kind::missingSpecialToken, "Special token " + token + " missing from tokenizer vocabulary"};
}

PromptError PromptError::promptTooLong(int64_t length, int64_t window) {
    return {Kind::promptTooLong, "Prompt is " + std::to_string(length) + " tokens; prefill window is " +
                                     std::to_string(window) + ". Use shorter text."};
}

int64_t specialTokenId(const NeuTtsBpeTokenizer& tokenizer, const std::string& token) {
    if (auto found = tokenizer.addedTokens().find(token); found != tokenizer.addedTokens().end()) return found->second;
    if (auto found = tokenizer.vocab().find(token); found != tokenizer.vocab().end()) return found->second;
    throw PromptError::missingSpecialToken(token);
}

std::string cleaned(std::string_view text, const std::stop_token& stop) {
    // Each sign's replacements built from the front: in place, every one moved the rest of the
    // text, and a text full of quotes took the square of its length.
    // The quotes all start with the byte E2: a text without it is not searched for them.
    throwIfStopRequested(stop);
    std::string out = holdsSuperscript(text) ? spokenPowers(text) : std::string(text);
    if (out.find('\xE2') != std::string::npos) {
        for (const auto& [from, to] : {std::pair{"\u2018", "'"}, {"\u2019", "'"}, {"\u201C", "\""}, {"\u201D", "\""}}) {
            throwIfStopRequested(stop);
            if (out.find(from) != std::string::npos) out = platform::unicode::replacingBytes(out, from, to);
        }
    }
    // In pieces, so that a stop ends a long text's normalization too.
    return platform::unicode::normalize(out, platform::unicode::NormalizationForm::nfkc, 16 * 1024,
                                        [&] { throwIfStopRequested(stop); });
}

std::vector<int64_t> buildIds(const NeuTtsBpeTokenizer& tokenizer, std::string_view text,
                              const SpeakerReference& reference, std::string_view emotion,
                              const std::stop_token& stop) {
    const auto& emotions = NeuTtsConstants::emotions;
    if (std::find(emotions.begin(), emotions.end(), emotion) == emotions.end()) {
        throw PromptError::unknownEmotion(std::string(emotion));
    }
    const std::string transcript = cleaned(reference.text);
    const std::string spoken = cleaned(text, stop);
    throwIfStopRequested(stop);
    std::vector<int64_t> textIds;
    if (emotion == "neutral") {
        textIds = tokenizer.encode(transcript + " " + spoken, stop);
    } else {
        const std::string tag = platform::unicode::asciiUppercased(emotion);
        const int64_t tagId = specialTokenId(tokenizer, "<|" + tag + "|>");
        textIds = tokenizer.encode(transcript);
        textIds.push_back(tagId);
        for (int64_t id : tokenizer.encode(spoken, stop)) textIds.push_back(id);
    }
    // A stop that came during the last merges ends the call as a stop, not as a prompt too long.
    throwIfStopRequested(stop);
    const int64_t speech0 = specialTokenId(tokenizer, "<|speech_0|>");
    const int64_t start = specialTokenId(tokenizer, "<|TEXT_PROMPT_START|>");
    const int64_t end = specialTokenId(tokenizer, "<|TEXT_PROMPT_END|>");
    const int64_t generationStart = specialTokenId(tokenizer, "<|SPEECH_GENERATION_START|>");

    std::vector<int64_t> prompt{start};
    prompt.insert(prompt.end(), textIds.begin(), textIds.end());
    prompt.push_back(end);
    prompt.push_back(generationStart);
    // The description sets "<|speech_0|>"'s id: past the 64-bit range the sum wraps, as the
    // model's 32-bit input narrows any large id, instead of overflowing.
    for (int64_t code : reference.codes) prompt.push_back(int64_t(uint64_t(speech0) + uint64_t(code)));
    // Looked at once more here: a stop during the last of the work ends the call as a stop.
    throwIfStopRequested(stop);
    if (int64_t(prompt.size()) > NeuTtsConstants::prefillLength) {
        throw PromptError::promptTooLong(int64_t(prompt.size()), NeuTtsConstants::prefillLength);
    }
    return prompt;
}

std::vector<int64_t> extractCodes(const NeuTtsBpeTokenizer& tokenizer, const std::vector<int64_t>& ids) {
    const int64_t speech0 = specialTokenId(tokenizer, "<|speech_0|>");
    std::vector<int64_t> codes;
    for (int64_t id : ids) {
        int64_t code = 0;
        // A difference past the 64-bit range is far outside the codebook.
        if (__builtin_sub_overflow(id, speech0, &code)) continue;
        if (code >= 0 && code < NeuTtsConstants::codebookSize) codes.push_back(code);
    }
    return codes;
}

}  // namespace kestrune::tts::NeuTtsPrompt
