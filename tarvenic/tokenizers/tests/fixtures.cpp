#include "tarvenic/tokenizers/tests/fixtures.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/base/file_io.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/config/bom_preserving_json.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"

namespace tarvenic::tokenizers::fixtures {

hub::Config tree(const std::string& json) {
    return hub::Config::convertToBinaryDistinctKeys(hub::bomPreservingJsonObject(json));
}

std::vector<std::string> defaultWords() {
    const std::string space = "\xC4\xA0";  // Ġ
    std::vector<std::string> words;
    for (const char* word : {"the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with", "be",
                             "on", "not", "he", "we", "this", "are", "or", "by", "at", "from", "have", "meeting",
                             "record", "speaker", "transcript", "quick", "brown", "fox", "jumps", "over", "lazy",
                             "dog", "notes", "team", "agenda", "next", "week", "review", "plan"}) {
        words.push_back(space + word);
        words.push_back(word);
    }
    for (const char* piece : {"ing", "ed", "er", "ly", "tion", "es"}) words.push_back(piece);
    return words;
}

ByteLevelBpe byteLevelBpe(const std::vector<std::string>& words, bool cleanUpSpaces) {
    nlohmann::json vocab = nlohmann::json::object();
    // ids 0-255: printable bytes first, then the remapped ones, as byte-level
    // vocabularies list them.
    std::vector<int> order;
    for (int byte = 0; byte < 256; ++byte) {
        if ((byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE) order.push_back(byte);
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (!((byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE)) order.push_back(byte);
    }
    std::int64_t nextId = 0;
    for (const int byte : order) vocab[byteEncoder()[byte]] = nextId++;

    // Longer words first, so that their chains of merges outrank the pairs of shorter
    // words and spell them whole.
    std::vector<std::string> ordered = words;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    nlohmann::json merges = nlohmann::json::array();
    std::set<std::string> seenMerges;
    for (const auto& word : ordered) {
        // Characters of the byte-level word: every character is one code point here.
        std::vector<std::string> characters;
        for (std::size_t i = 0; i < word.size();) {
            const std::size_t start = i;
            platform::unicode::decodeNext(word, i);
            characters.push_back(word.substr(start, i - start));
        }
        std::string symbol = characters.empty() ? "" : characters[0];
        for (std::size_t i = 1; i < characters.size(); ++i) {
            const std::string merge = symbol + " " + characters[i];
            symbol += characters[i];
            if (seenMerges.insert(merge).second) merges.push_back(merge);
            if (!vocab.contains(symbol)) vocab[symbol] = nextId++;
        }
    }

    nlohmann::json addedTokens = nlohmann::json::array();
    const std::pair<const char*, std::int64_t> specials[] = {
        {"<|endoftext|>", endOfText}, {"<|startoftranscript|>", startOfTranscript}, {"<|notimestamps|>", noTimestamps}};
    for (const auto& [content, id] : specials) {
        addedTokens.push_back({{"id", id}, {"content", content}, {"special", true}, {"lstrip", false},
                               {"rstrip", false}, {"normalized", false}, {"single_word", false}});
        vocab[content] = id;
    }

    nlohmann::json description = {
        {"version", "1.0"},
        {"added_tokens", addedTokens},
        {"normalizer", nullptr},
        {"pre_tokenizer", {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", true}}},
        {"post_processor",
         {{"type", "TemplateProcessing"},
          {"single",
           nlohmann::json::array({{{"SpecialToken", {{"id", "<|startoftranscript|>"}, {"type_id", 0}}}},
                                  {{"SpecialToken", {{"id", "<|notimestamps|>"}, {"type_id", 0}}}},
                                  {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                                  {{"SpecialToken", {{"id", "<|endoftext|>"}, {"type_id", 0}}}}})},
          {"pair", nlohmann::json::array({{{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
                                          {{"Sequence", {{"id", "B"}, {"type_id", 1}}}}})}}},
        {"decoder", {{"type", "ByteLevel"}, {"add_prefix_space", true}, {"trim_offsets", true}}},
        {"model", {{"type", "BPE"}, {"dropout", nullptr}, {"unk_token", nullptr}, {"vocab", vocab}, {"merges", merges}}},
    };
    nlohmann::json config = {
        {"tokenizer_class", "WhisperTokenizer"},
        {"clean_up_tokenization_spaces", cleanUpSpaces},
        {"bos_token", "<|endoftext|>"},
        {"eos_token", "<|endoftext|>"},
        {"unk_token", "<|endoftext|>"},
    };
    return ByteLevelBpe{description.dump(), config.dump()};
}

std::string englishText(std::size_t bytes) {
    static const std::string paragraph =
        "The meeting started at nine with a review of the agenda. We agreed that the team would record every "
        "speaker and keep the transcript with the notes for next week. The quick brown fox jumps over the lazy "
        "dog, and it was not the first time: this is a plan we have followed for years. Questions came from "
        "the floor about the budget, the schedule and the review process; everyone wanted to be heard.\n";
    std::string text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes) text += paragraph;
    text.resize(bytes);
    return text;
}

void writeFile(const std::filesystem::path& folder, const std::string& name, const std::string& contents) {
    platform::writeFileAtomically(folder / name, contents);
}

}  // namespace tarvenic::tokenizers::fixtures
