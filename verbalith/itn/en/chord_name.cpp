#include "verbalith/itn/en/chord_name.hpp"

#include <algorithm>

namespace verbalith::itn::en::chord_name {

namespace {

// The longer first: "maj" before "m".
constexpr std::string_view qualities[] = {"maj", "min", "dim", "aug", "sus", "add", "m"};
constexpr std::string_view intervals[] = {"2", "4", "5", "6", "7", "9", "11", "13"};

std::string_view qualityAt(std::string_view text) {
    for (const std::string_view q : qualities) {
        if (text.starts_with(q)) return q;
    }
    return {};
}

bool endsWord(std::string_view text, std::size_t at) {
    return at == text.size() || text[at] == ' ' || std::string_view(",.;:!?)").find(text[at]) != std::string_view::npos;
}

// The interval written at `at` and its length, or 0.
std::size_t intervalAt(std::string_view text, std::size_t at) {
    for (const std::size_t length : {std::size_t{2}, std::size_t{1}}) {
        if (at + length > text.size()) continue;
        const std::string_view digits = text.substr(at, length);
        if (std::find(std::begin(intervals), std::end(intervals), digits) != std::end(intervals) && endsWord(text, at + length)) return length;
    }
    return 0;
}

}  // namespace

std::string join_chord_names(std::string sentence, std::string_view spoken) {
    for (std::size_t i = 0; i < sentence.size(); ++i) {
        if (sentence[i] < 'A' || sentence[i] > 'G' || (i > 0 && sentence[i - 1] != ' ' && sentence[i - 1] != '(')) continue;
        const std::string_view s = sentence;
        std::size_t j = i + 1;
        std::string_view accidental, quality;
        // "F # 7": the sharp kept apart before a number.
        const bool spacedSharp = s.substr(j).starts_with(" # ");
        if (spacedSharp) {
            accidental = "#";
            j += 3;
        } else if (j < s.size() && (s[j] == '#' || s[j] == 'b')) {
            accidental = s.substr(j++, 1);
        }
        bool spacedQuality = false;
        if (!spacedSharp) {
            if (const std::string_view q = qualityAt(s.substr(j)); !q.empty() && endsWord(s, j + q.size())) {
                quality = q;
                j += q.size();
            } else if (accidental == "#" && j < s.size() && s[j] == ' ') {
                // After a sharp the written-back sentence sets the quality apart ("C# m").
                const std::string_view apart = qualityAt(s.substr(j + 1));
                if (!apart.empty() && endsWord(s, j + 1 + apart.size())) {
                    quality = apart;
                    spacedQuality = true;
                    j += 1 + apart.size();
                }
            }
            if (!endsWord(s, j)) continue;
        }
        const std::size_t numberAt = spacedSharp ? j : j + 1;
        const std::size_t interval = spacedSharp || (j < s.size() && s[j] == ' ') ? intervalAt(s, numberAt) : 0;
        if ((accidental.empty() && quality.empty()) || (interval == 0 && !spacedQuality)) continue;
        // The parts as the spoken text said them: written ("Cmaj", "C#m") or with the
        // sharp's word ("C hash m", "F hash").
        const std::string head = std::string(1, s[i]) + std::string(accidental) + std::string(quality);
        const std::string said = accidental == "#" ? std::string(1, s[i]) + " hash" + (quality.empty() ? "" : " " + std::string(quality)) : head + " ";
        if (spoken.find(said) == std::string_view::npos && spoken.find(head + " ") == std::string_view::npos) continue;
        const std::string written = head + std::string(s.substr(numberAt, interval));
        sentence.replace(i, (interval == 0 ? j : numberAt + interval) - i, written);
        i += written.size() - 1;
    }
    return sentence;
}

}  // namespace verbalith::itn::en::chord_name
