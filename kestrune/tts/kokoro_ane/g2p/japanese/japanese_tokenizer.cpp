#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"

#include <limits>
#include <set>
#include <unordered_map>

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

struct Scalar {
    std::size_t offset;
    std::size_t length;
    char32_t value;
};

struct Candidate {
    std::int64_t byteLength;
    std::int64_t leftID;
    std::int64_t rightID;
    std::int64_t cost;
    std::int64_t featureOffset;
    bool isUnknown;
};

struct Node {
    std::size_t start;
    std::size_t end;
    std::int64_t cost;
    std::int64_t rightID;
    std::int64_t featureOffset;
    bool isUnknown;
    std::int64_t charType;
    std::int64_t previous;
};

}  // namespace

std::vector<JapaneseTokenizer::Word> JapaneseTokenizer::tokenize(std::string_view text,
                                                                 const std::stop_token& stop) const {
    std::vector<Word> words = tokenizeMapped(text, stop);
    if (dictionary_->cutShort()) {
        throw KokoroAneError::modelNotLoaded("MeCab dictionary (a file of it was cut short after it was loaded)");
    }
    return words;
}

std::vector<JapaneseTokenizer::Word> JapaneseTokenizer::tokenizeMapped(std::string_view text,
                                                                       const std::stop_token& stop) const {
    if (text.empty()) return {};
    const JapaneseMecabDictionary& dictionary = *dictionary_;
    std::vector<Scalar> scalars;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t value = platform::unicode::decodeNext(text, position);
        scalars.push_back({start, position - start, value});
    }

    std::vector<Node> nodes = {{0, 0, 0, 0, -1, false, 0, -1}};
    std::unordered_map<std::size_t, std::vector<std::size_t>> endLists = {{0, {0}}};
    // The end of the last grouped run and its kind: every later start inside that run of the
    // same kind ends where it ends, so a long run is walked once, not once per start.
    std::size_t groupRunEnd = 0;
    std::int64_t groupRunMask = -1;
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        throwIfStopRequested(stop);
        const auto [offset, length, scalar] = scalars[i];
        const auto reaching = endLists.find(offset);
        if (reaching == endLists.end() || reaching->second.empty()) continue;
        const std::vector<std::size_t> predecessors = reaching->second;  // the map may grow below
        if (platform::unicode::isWhiteSpace(scalar)) {
            auto& next = endLists[offset + length];
            next.insert(next.end(), predecessors.begin(), predecessors.end());
            continue;
        }

        std::vector<Candidate> candidates;
        for (const auto& entry : dictionary.system().entries(text, offset))
            candidates.push_back({entry.byteLength, entry.leftID, entry.rightID, entry.cost, entry.featureOffset, false});
        const auto info = dictionary.charInfo(scalar);
        if (candidates.empty() || info.invoke) {
            const std::int64_t mask = info.defaultType <= 31 ? ((std::int64_t{1} << info.defaultType) & 0x3FFFF) : 0;
            const auto ofKind = [&](std::size_t k) { return (dictionary.charInfo(scalars[k].value).type & mask) != 0; };
            std::set<std::int64_t> lengths;
            if (info.group && ofKind(i)) {
                if (mask != groupRunMask || i >= groupRunEnd) {
                    groupRunEnd = i;
                    while (groupRunEnd < scalars.size() && ofKind(groupRunEnd)) ++groupRunEnd;
                    groupRunMask = mask;
                }
                const std::size_t runEnd = groupRunEnd < scalars.size() ? scalars[groupRunEnd].offset : text.size();
                lengths.insert(static_cast<std::int64_t>(runEnd - offset));
            }
            std::int64_t run = 0;
            for (std::int64_t k = 0; k < info.length; ++k) {
                const std::size_t at = i + static_cast<std::size_t>(k);
                if (at >= scalars.size() || !ofKind(at)) break;
                run += static_cast<std::int64_t>(scalars[at].length);
                lengths.insert(run);
            }
            if (lengths.empty()) lengths.insert(static_cast<std::int64_t>(length));
            const auto unknownEntries = dictionary.unknown().entries(dictionary.categoryName(info.defaultType));
            for (const std::int64_t byteLength : lengths)
                for (const auto& entry : unknownEntries)
                    candidates.push_back({byteLength, entry.leftID, entry.rightID, entry.cost, entry.featureOffset, true});
        }

        for (const auto& candidate : candidates) {
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            std::int64_t bestPredecessor = -1;
            for (const std::size_t p : predecessors) {
                const std::int64_t total =
                    nodes[p].cost + candidate.cost + dictionary.connectionCost(nodes[p].rightID, candidate.leftID);
                if (total < best) {
                    best = total;
                    bestPredecessor = static_cast<std::int64_t>(p);
                }
            }
            if (bestPredecessor < 0) continue;
            const std::size_t end = offset + static_cast<std::size_t>(candidate.byteLength);
            nodes.push_back({offset, end, best, candidate.rightID, candidate.featureOffset, candidate.isUnknown,
                             info.defaultType, bestPredecessor});
            endLists[end].push_back(nodes.size() - 1);
        }
    }

    const auto last = endLists.find(text.size());
    if (last == endLists.end()) return {};
    std::int64_t winner = -1;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const std::size_t e : last->second) {
        if (e == 0) continue;
        const std::int64_t total = nodes[e].cost + dictionary.connectionCost(nodes[e].rightID, 0);
        if (total < best) {
            best = total;
            winner = static_cast<std::int64_t>(e);
        }
    }
    if (winner < 0) return {};

    std::vector<const Node*> path;
    for (std::int64_t index = winner; index >= 1; index = nodes[static_cast<std::size_t>(index)].previous)
        path.push_back(&nodes[static_cast<std::size_t>(index)]);
    std::vector<Word> words;
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
        Word word{std::string(text.substr((*node)->start, (*node)->end - (*node)->start)), "", "", (*node)->charType,
                  (*node)->isUnknown};
        if (!word.isUnknown) {
            auto feature = dictionary.system().feature((*node)->featureOffset);
            word.pron = std::move(feature.pron);
            word.kana = std::move(feature.kana);
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace kestrune::tts
