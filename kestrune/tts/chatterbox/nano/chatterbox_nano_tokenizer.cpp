#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/json_integer.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

namespace {

// A JSON object of token to integer id, as the vocabulary and added-tokens files hold.
std::vector<std::pair<std::string, int64_t>> readIdMap(const std::filesystem::path& url) {
    const std::string name = url.filename().string();
    const auto json = platform::parseJsonTree(platform::readTextFile(url));
    if (!json.is_object()) throw ChatterboxError::malformedAsset(name + ": not an object");
    std::vector<std::pair<std::string, int64_t>> entries;
    for (const auto& [key, value] : json.items()) {
        const auto id = jsonInteger(value);
        if (!id) throw ChatterboxError::malformedAsset(name + ": non-integer id for '" + key + "'");
        entries.emplace_back(key, *id);
    }
    return entries;
}

}  // namespace

ChatterboxNanoTokenizer::ChatterboxNanoTokenizer(const std::filesystem::path& vocabURL,
                                                 const std::filesystem::path& mergesURL,
                                                 const std::filesystem::path& addedTokensURL)
    : splitRegex_(splitPattern) {
    for (auto& [token, id] : readIdMap(vocabURL)) vocab_[token] = id;

    const std::string merges = platform::readTextFile(mergesURL);
    int64_t rank = 0;
    for (size_t start = 0; start <= merges.size();) {
        size_t end = merges.find('\n', start);
        if (end == std::string::npos) end = merges.size();
        const std::string line = merges.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        mergeRank_[line] = rank++;
    }

    for (auto& [content, id] : readIdMap(addedTokensURL)) addedTokens_.push_back({content, id});
    sortLongestFirst(addedTokens_);
}

std::vector<int64_t> ChatterboxNanoTokenizer::encode(std::string_view text, const std::stop_token& stop) const {
    std::vector<int64_t> ids;
    for (const auto& segment : splitAddedTokens(text, addedTokens_, false, stop)) {
        if (segment.added) {
            ids.push_back(segment.id);
        } else {
            encodeByteLevelText(segment.text, splitRegex_, mergeRank_, vocab_, ids, stop);
        }
    }
    // A stop during the last piece ends the call as a stop, not with the ids of the text.
    throwIfStopRequested(stop);
    return ids;
}

void ChatterboxNanoTokenizer::validate(int64_t embeddingRows) const {
    const auto outside = [&](int64_t id) { return id < 0 || id >= embeddingRows; };
    for (const auto& [token, id] : vocab_) {
        if (outside(id)) {
            throw ChatterboxError::malformedAsset("vocab id " + std::to_string(id) + " for '" + token +
                                                  "' outside 0..<" + std::to_string(embeddingRows));
        }
    }
    for (const auto& token : addedTokens_) {
        if (outside(token.id)) {
            throw ChatterboxError::malformedAsset("added-token id " + std::to_string(token.id) + " for '" +
                                                  token.content + "' outside 0..<" + std::to_string(embeddingRows));
        }
    }
}

std::string ChatterboxNanoTokenizer::puncNorm(std::string_view text, const std::stop_token& stop) {
    static const std::array<std::pair<std::string_view, std::string_view>, 9> replacements{{
        {"\u2026", ", "},
        {":", ","},
        {"\u2014", "-"},
        {"\u2013", "-"},
        {" ,", ","},
        {"\u201C", "\""},
        {"\u201D", "\""},
        {"\u2018", "'"},
        {"\u2019", "'"},
    }};
    static const std::array<std::string_view, 5> sentenceEnders{".", "!", "?", "-", ","};
    return chatterboxPuncNorm(text, replacements, sentenceEnders, "", stop);
}

}  // namespace kestrune::tts
