#include "kestrune/tts/tests/tiny_g2p_models.hpp"

#include <fstream>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::testing {
namespace {

using namespace test_support::ml;

const std::vector<std::pair<std::int64_t, std::int64_t>> row = {{1, 1}, {1, -1}};

void writeEncoder(const std::filesystem::path& folder, const char* name, bool multilingual) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("input_ids", {"int32", {1, -1}}, row);
    if (multilingual) f.input("attention_mask", {"int32", {1, -1}}, row);
    const char* output = multilingual ? "last_hidden_state" : "encoder_hidden_states";
    if (multilingual) {
        f.op("cast", {{"x", var("input_ids")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, "ids");
        f.constant("end", {"fp32", {1, 1}}, {1});
        f.op("concat", {{"values", list({"ids", "end"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
             {"fp32", {1, -1}}, output);
    } else {
        f.op("cast", {{"x", var("input_ids")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, output);
    }
    f.output(output);
    builder.write(folder);
}

// logits = one_hot(chosen), chosen from the successor table or from the encoder's ids.
void writeDecoder(const std::filesystem::path& folder, const char* name, bool multilingual,
                  const std::vector<int>& next, int vocabularySize) {
    ModelBuilder builder(name);
    auto& d = builder.function("main");
    d.input("decoder_input_ids", {"int32", {1, -1}}, row);
    d.input("encoder_hidden_states", {"fp32", {1, -1}}, row);
    if (multilingual) {
        d.input("encoder_attention_mask", {"int32", {1, -1}}, row);
    } else {
        d.input("position_ids", {"int32", {1, -1}}, row);
        d.input("causal_mask", {"fp32", {1, -1, -1}}, {{1, 1}, {1, -1}, {1, -1}});
    }
    if (!next.empty()) {
        d.constant("next", {"int32", {static_cast<std::int64_t>(next.size())}}, std::vector<double>(next.begin(), next.end()));
        d.op("gather", {{"x", var("next")}, {"indices", var("decoder_input_ids")}, {"axis", i32(0)}},
             {"int32", {1, -1}}, "chosen");
    } else {
        if (multilingual) {
            // Row l reads the encoder's position l.
            d.op("mul", {{"x", var("decoder_input_ids")}, {"y", i32(0)}}, {"int32", {1, -1}}, "zeros");
            d.op("add", {{"x", var("zeros")}, {"y", i32(1)}}, {"int32", {1, -1}}, "ones");
            d.op("cumsum", {{"x", var("ones")}, {"axis", i32(1)}, {"exclusive", boolean(true)}, {"reverse", boolean(false)}},
                 {"int32", {1, -1}}, "source");
        } else {
            // Row l reads the encoder's position l + 1: the ids after the start token.
            d.op("sub", {{"x", var("position_ids")}, {"y", i32(1)}}, {"int32", {1, -1}}, "source");
        }
        d.op("gather", {{"x", var("encoder_hidden_states")}, {"indices", var("source")}, {"axis", i32(1)},
                        {"batch_dims", i32(1)}},
             {"fp32", {1, -1}}, "picked");
        d.op("cast", {{"x", var("picked")}, {"dtype", str("int32")}}, {"int32", {1, -1}}, "chosen");
    }
    d.op("one_hot", {{"indices", var("chosen")}, {"one_hot_vector_size", i32(vocabularySize)}, {"axis", i32(-1)},
                     {"on_value", f32(1)}, {"off_value", f32(0)}},
         {"fp32", {1, -1, vocabularySize}}, "logits");
    d.output("logits");
    builder.write(folder);
}

}  // namespace

void writeG2PModels(const std::filesystem::path& folder, const std::vector<int>& next, int vocabularySize) {
    writeEncoder(folder, "G2PEncoder", false);
    writeDecoder(folder, "G2PDecoder", false, next, vocabularySize);
}

void writeG2PVocabulary(const std::filesystem::path& folder, const nlohmann::json& vocabulary) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "g2p_vocab.json") << vocabulary.dump();
}

void writeEnglishLetterG2P(const std::filesystem::path& folder) {
    const std::pair<const char*, const char*> letters[] = {{"h", "h"}, {"e", "ɛ"}, {"l", "l"}, {"o", "O"},
                                                           {"w", "w"}, {"r", "ɹ"}, {"d", "d"}, {"p", "p"}};
    nlohmann::json graphemes = nlohmann::json::object(), phonemes = nlohmann::json::object();
    int id = 10;
    for (const auto& [letter, phoneme] : letters) {
        graphemes[letter] = id;
        phonemes[std::to_string(id++)] = phoneme;
    }
    writeG2PModels(folder, {}, id);
    writeG2PVocabulary(folder, {{"grapheme_to_id", graphemes}, {"id_to_phoneme", phonemes}});
}

void writeMultilingualG2PModels(const std::filesystem::path& folder, const std::vector<int>& next,
                                int vocabularySize) {
    writeEncoder(folder, "MultilingualG2PEncoder", true);
    writeDecoder(folder, "MultilingualG2PDecoder", true, next, vocabularySize);
}

std::vector<int> successorTable(int size, int fallback, const std::vector<std::pair<int, int>>& links) {
    std::vector<int> next(static_cast<std::size_t>(size), fallback);
    for (const auto& [from, to] : links) next[static_cast<std::size_t>(from)] = to;
    return next;
}

}  // namespace kestrune::tts::testing
