#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"

#include "kestrune/tts/chatterbox/assets/safetensors_file.hpp"
#include "kestrune/tts/chatterbox/chatterbox_constants.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"

namespace kestrune::tts {

namespace {

constexpr int64_t melBins = 80;
constexpr int64_t maxPromptFrames = 1000;
constexpr int64_t melFramesPerPromptToken = 2;
constexpr size_t speakerEmbeddingSize = 192;

}  // namespace

ChatterboxTables ChatterboxTables::load(const std::filesystem::path& tablesURL) {
    const SafetensorsFile file(tablesURL);
    ChatterboxTables tables;
    tables.textEmb = file.table("text_emb");
    tables.speechEmb = file.table("speech_emb");
    tables.textPos = file.table("text_pos_emb");
    tables.speechPos = file.table("speech_pos_emb");
    return tables;
}

ChatterboxTables::Voice ChatterboxTables::loadVoice(const std::filesystem::path& voiceURL) {
    const SafetensorsFile file(voiceURL);
    Voice voice;
    voice.condEmb = file.table("t3_cond_emb");
    voice.promptFeat = file.table("prompt_feat");
    voice.promptTokens = file.int32Values("prompt_token");
    voice.embedding = file.table("embedding").values;
    return voice;
}

void ChatterboxTables::validate(const ChatterboxTables& tables, const Voice& voice) {
    using namespace ChatterboxConstants;
    const bool tablesFit = tables.textEmb.cols == hiddenSize && tables.speechEmb.cols == hiddenSize &&
                           tables.textPos.cols == hiddenSize && tables.speechPos.cols == hiddenSize &&
                           tables.textEmb.rows >= textVocabSize && tables.speechEmb.rows >= outputVocabSize &&
                           tables.textPos.rows >= prefillLength && tables.speechPos.rows >= maxContext;
    if (!tablesFit) throw ChatterboxError::malformedAsset("tables dimensions mismatch");
    const bool voiceFits = voice.condEmb.cols == hiddenSize && voice.promptFeat.cols == melBins &&
                           voice.promptFeat.rows <= maxPromptFrames &&
                           voice.promptFeat.rows == melFramesPerPromptToken * int64_t(voice.promptTokens.size()) &&
                           voice.embedding.size() == speakerEmbeddingSize;
    if (!voiceFits) throw ChatterboxError::malformedAsset("voice dimensions mismatch");
}

}  // namespace kestrune::tts
