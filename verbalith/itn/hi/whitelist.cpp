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

std::optional<cardinal::WordsTaken> entryAt(std::span<const std::string_view> words, std::size_t i,
                                            std::span<const std::string>) {
    for (const Entry& entry : entries) {
        if (cardinal::phrase_at(words, i, entry.phrase)) {
            return cardinal::WordsTaken{std::string(entry.written), i + splitWords(entry.phrase).size()};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string process(std::string_view text) {
    return cardinal::rewrite_words(text, &entryAt);
}

}  // namespace verbalith::itn::hi::whitelist
