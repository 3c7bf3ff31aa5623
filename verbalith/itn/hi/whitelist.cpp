#include "verbalith/itn/hi/whitelist.hpp"

#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::whitelist {

namespace {

struct Entry {
    std::string_view phrase;
    std::string_view written;
};
// Tried in this order at each position.
constexpr Entry entries[] = {{"श्रीमान", "श्री."}, {"श्रीमती", "स्मि."}, {"मास्टर", "मा."}, {"डॉक्टर", "डॉ."},
                             {"कुमारी", "कु."},  {"पाव", "१/४"},      {"आधा", "१/२"}};

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < words.size()) {
        const Entry* match = nullptr;
        for (const Entry& entry : entries) {
            if (cardinal::phrase_at(words, i, entry.phrase)) {
                match = &entry;
                break;
            }
        }
        if (!match) {
            pieces.emplace_back(words[i++]);
            continue;
        }
        pieces.emplace_back(match->written);
        i += splitWords(match->phrase).size();
    }
    return cardinal::join_words(pieces);
}

}  // namespace verbalith::itn::hi::whitelist
