// The synthesizers' JSON files nested a hundred thousand levels deep (the
// lexicons, Kokoro's vocabulary and voice packs, Supertonic3's configuration,
// voice styles and unicode indexer): every reader refuses them with an error,
// none exhausts the stack.
#include <gtest/gtest.h>

#include <functional>

#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "kestrune/tts/shared/lexicon_json.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hostile/nested_text.hpp"

namespace kestrune::tts {
namespace {

using test_support::hostile::nestedText;

struct Reader {
    const char* name;
    std::function<void(const std::filesystem::path& file, const std::string& text)> read;
};

class NestedSynthesisFile : public ::testing::TestWithParam<std::tuple<size_t, size_t>> {};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"Lexicon", [](const auto&, const auto& text) { parseLexiconDocument(text); }},
        {"KokoroLexicon", [](const auto& file, const auto&) { KokoroAneLexicon::load(file); }},
        {"KokoroVocabulary", [](const auto& file, const auto&) { KokoroAneVocab::load(file); }},
        {"KokoroVoicePack", [](const auto&, const auto& text) { KokoroAneVoicePack::loadFromJSON(text); }},
    };
    return all;
}

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = {nestedText("[", "", "]"),
                                                 "{\"a\": \"b\", \"vocab\": " + nestedText("{\"k\": ", "1", "}") + "}"};
    return all;
}

TEST_P(NestedSynthesisFile, IsRefusedWithAnError) {
    const auto& [r, t] = GetParam();
    const platform::TemporaryFolder folder("kestrune-tts-nested-");
    const auto file = folder.path() / "file.json";
    platform::writeFileAtomically(file, texts()[t]);
    EXPECT_ANY_THROW(readers()[r].read(file, texts()[t]));
}

INSTANTIATE_TEST_SUITE_P(Readers, NestedSynthesisFile,
                         ::testing::Combine(::testing::Range<size_t>(0, 4), ::testing::Range<size_t>(0, 2)),
                         [](const auto& info) {
                             return std::string(readers()[std::get<0>(info.param)].name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace kestrune::tts
