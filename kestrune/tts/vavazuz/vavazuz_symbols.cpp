#include "kestrune/tts/vavazuz/vavazuz_symbols.hpp"

#include <unordered_map>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

constexpr char32_t phonetic[] = {
    0x0251, 0x0250, 0x0252, 0x00E6, 0x0253, 0x0299, 0x03B2, 0x0254, 0x0255, 0x00E7, 0x0257, 0x0256, 0x00F0, 0x02A4,
    0x0259, 0x0258, 0x025A, 0x025B, 0x025C, 0x025D, 0x025E, 0x025F, 0x0284, 0x0261, 0x0260, 0x0262, 0x029B, 0x0266,
    0x0267, 0x0127, 0x0265, 0x029C, 0x0268, 0x026A, 0x029D, 0x026D, 0x026C, 0x026B, 0x026E, 0x029F, 0x0271, 0x026F,
    0x0270, 0x014B, 0x0273, 0x0272, 0x0274, 0x00F8, 0x0275, 0x0278, 0x03B8, 0x0153, 0x0276, 0x0298, 0x0279, 0x027A,
    0x027E, 0x027B, 0x0280, 0x0281, 0x027D, 0x0282, 0x0283, 0x0288, 0x02A7, 0x0289, 0x028A, 0x028B, 0x2C71, 0x028C,
    0x0263, 0x0264, 0x028D, 0x03C7, 0x028E, 0x028F, 0x0291, 0x0290, 0x0292, 0x0294, 0x02A1, 0x0295, 0x02A2, 0x01C0,
    0x01C1, 0x01C2, 0x01C3, 0x02C8, 0x02CC, 0x02D0, 0x02D1, 0x02BC, 0x02B4, 0x02B0, 0x02B1, 0x02B2, 0x02B7, 0x02E0,
    0x02E4, 0x02DE, 0x2193, 0x2191, 0x2192, 0x2197, 0x2198, 0x0027, 0x0329, 0x0027, 0x1D7B,
};

const std::unordered_map<char32_t, std::int32_t>& scalarToID() {
    static const std::unordered_map<char32_t, std::int32_t> ids = [] {
        std::unordered_map<char32_t, std::int32_t> map;
        const auto& all = VavazuzSymbols::symbols();
        for (std::size_t i = 0; i < all.size(); ++i) map[all[i]] = static_cast<std::int32_t>(i);
        return map;
    }();
    return ids;
}

}  // namespace

const std::vector<char32_t>& VavazuzSymbols::symbols() {
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> all{U'_'};
        for (char32_t mark : {U';', U':', U',', U'.', U'!', U'?', U'\u00a1', U'\u00bf', U'\u2014', U'\u2026', U'"',
                              U'\u00ab', U'\u00bb', U'\u201c', U'\u201d', U' '}) {
            all.push_back(mark);
        }
        for (char32_t c = U'A'; c <= U'Z'; ++c) all.push_back(c);
        for (char32_t c = U'a'; c <= U'z'; ++c) all.push_back(c);
        all.insert(all.end(), std::begin(phonetic), std::end(phonetic));
        return all;
    }();
    return table;
}

std::vector<std::int32_t> VavazuzSymbols::sequence(std::string_view phonemes) {
    std::vector<std::int32_t> ids;
    const auto& table = scalarToID();
    for (std::size_t position = 0; position < phonemes.size();) {
        const char32_t scalar = platform::unicode::decodeNext(phonemes, position);
        if (const auto found = table.find(scalar); found != table.end()) ids.push_back(found->second);
    }
    return ids;
}

std::vector<std::int32_t> VavazuzSymbols::intersperse(const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> result(ids.size() * 2 + 1, 0);
    for (std::size_t i = 0; i < ids.size(); ++i) result[2 * i + 1] = ids[i];
    return result;
}

}  // namespace kestrune::tts
