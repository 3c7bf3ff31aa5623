#include "kestrune/shared/model_names.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kestrune/shared/sortformer_config.hpp"

namespace kestrune {
namespace {

using ModelNames::NameSet;
using VariantText = std::optional<std::string>;

struct RequiredCase {
    Repo repo;
    VariantText variant;
    NameSet expected;
};

const NameSet lseendAll = [] {
    NameSet all;
    for (const char* name : {"ami", "ch", "dih2", "dih3"}) {
        for (const char* step : {"100ms", "200ms", "300ms", "400ms", "500ms"}) {
            all.insert(std::string(step) + "/ls_eend_" + name + "_" + step + ".mlmodelc");
        }
    }
    return all;
}();

const NameSet kokoroModels = {"KokoroAlbert.mlmodelc",    "KokoroPostAlbert.mlmodelc", "KokoroAlignment.mlmodelc",
                              "KokoroProsody_v2.mlmodelc", "KokoroNoise_v2.mlmodelc",  "KokoroVocoder.mlmodelc",
                              "KokoroTail_v2.mlmodelc"};

NameSet plus(NameSet set, std::initializer_list<const char*> more) {
    for (const char* name : more) set.insert(name);
    return set;
}

const NameSet styleStandard = {"text_encoder_fp16.mlmodelc",       "bert_fp16.mlmodelc",
                               "ref_encoder_fp16.mlmodelc",        "fused_diffusion_sampler_fp16.mlmodelc",
                               "duration_predictor_fp16.mlmodelc", "fused_f0n_har_source.mlmodelc",
                               "decoder_pre_fp16.mlmodelc",        "decoder_upsample_fp16.mlmodelc"};

const NameSet chatterboxNanoStandard = {"T3Nano-Prefill-T512-M1536-fp16.mlmodelc",
                                        "T3Nano-Decode-M1536-fp16-stateful.mlmodelc", "FlowMean-N500-fp16.mlmodelc",
                                        "HiFT-T1000-fp16.mlmodelc"};

const NameSet sortformerAll = {"v3/fp16/Sortformer_v2.mlmodelc",
                               "v3/fp16/Sortformer_v2.1.mlmodelc",
                               "v3/fp16/SortformerZidedoLow_v2.mlmodelc",
                               "v3/fp16/SortformerZidedoLow_v2.1.mlmodelc",
                               "v3/fp16/SortformerZidedoHigh_v2.mlmodelc",
                               "v3/fp16/SortformerZidedoHigh_v2.1.mlmodelc",
                               "v3/fp16/SortformerEfficient_v2.1.mlmodelc"};

class RequiredModelNames : public ::testing::TestWithParam<RequiredCase> {
protected:
    void SetUp() override { unsetenv("KESTRUNE_LUXTTS_VARIANT"); }
};

TEST_P(RequiredModelNames, NameTheFilesOfTheRepositoryAndVariant) {
    const auto& c = GetParam();
    EXPECT_EQ(ModelNames::getRequiredModelNames(c.repo, c.variant), c.expected)
        << c.repo.rawValue() << " variant " << c.variant.value_or("(none)");
}

INSTANTIATE_TEST_SUITE_P(EveryRepository, RequiredModelNames, ::testing::Values(
    RequiredCase{Repo::cuaS1Forms, "x", {"cua_s1_forms_fp16_options32.mlmodelc"}},
    RequiredCase{Repo::vad, {}, {"silero-vad-unified-256ms-v6.2.1.mlmodelc"}},
    RequiredCase{Repo::localVqe, "v1.2-256ms", {"localvqe-v1.2-1.3M-256ms.mlmodelc"}},
    RequiredCase{Repo::localVqe, "v1.3-16ms", {"localvqe-v1.3-4.8M-16ms.mlmodelc"}},
    RequiredCase{Repo::localVqe, "v9", {"localvqe-v1.3-4.8M-16ms.mlmodelc", "localvqe-v1.3-4.8M-256ms.mlmodelc",
                                        "localvqe-v1.2-1.3M-16ms.mlmodelc", "localvqe-v1.2-1.3M-256ms.mlmodelc"}},
    RequiredCase{Repo::localVqe, {}, {"localvqe-v1.3-4.8M-16ms.mlmodelc", "localvqe-v1.3-4.8M-256ms.mlmodelc",
                                      "localvqe-v1.2-1.3M-16ms.mlmodelc", "localvqe-v1.2-1.3M-256ms.mlmodelc"}},
    RequiredCase{Repo::parakeetV3, "int4", {"Preprocessor.mlmodelc", "EncoderInt4.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetV3, "int8-v2", {"Preprocessor.mlmodelc", "Encoder_v2.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetV3, "INT4", {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetV3, {}, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetRedux, "int4", {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetUltra, {}, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::phonon2, {}, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}},
    RequiredCase{Repo::parakeetV2, {}, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
    RequiredCase{Repo::parakeetCtc110m, {}, {"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"}},
    RequiredCase{Repo::parakeetCtc06b, {}, {"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"}},
    RequiredCase{Repo::senseVoiceSmall, "int8", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_int8.mlmodelc"}},
    RequiredCase{Repo::senseVoiceSmall, "fp32", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_fp32.mlmodelc"}},
    RequiredCase{Repo::senseVoiceSmall, "fp16", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
    RequiredCase{Repo::campPlus, {}, {"CamPlusPreprocessor.mlmodelc", "CamPlusPlus.mlmodelc"}},
    RequiredCase{Repo::fsmnVad, {}, {"FsmnVadPreprocessor.mlmodelc", "FsmnVad.mlmodelc"}},
    RequiredCase{Repo::paraformerLargeZh, {}, {"ParaformerPreprocessor.mlmodelc", "ParaformerEncoder.mlmodelc", "ParaformerEncoder_int8.mlmodelc",
                                               "ParaformerCifAlphas.mlmodelc", "ParaformerDecoder.mlmodelc", "ParaformerDecoder_int8.mlmodelc"}},
    RequiredCase{Repo::parakeetJa, {}, {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"}},
    RequiredCase{Repo::parakeetEou320, {}, {"streaming_encoder.mlmodelc", "decoder.mlmodelc", "joint_decision.mlmodelc", "vocab.json"}},
    RequiredCase{Repo::nemotronStreaming560, {}, {"preprocessor.mlmodelc", "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
                                                  "decoder_joint.mlmodelc", "tokenizer.json", "metadata.json"}},
    RequiredCase{Repo::parakeetUnified, {}, {"parakeet_unified_decoder.mlmodelc", "parakeet_unified_joint_decision_single_step.mlmodelc", "vocab.json", "metadata.json"}},
    RequiredCase{Repo::parakeetUnified, "offline-fp16", {"parakeet_unified_decoder.mlmodelc", "parakeet_unified_joint_decision_single_step.mlmodelc",
                                                         "vocab.json", "metadata.json", "parakeet_unified_encoder.mlmodelc"}},
    RequiredCase{Repo::parakeetUnified, "offline", {"parakeet_unified_decoder.mlmodelc", "parakeet_unified_joint_decision_single_step.mlmodelc",
                                                    "vocab.json", "metadata.json", "parakeet_unified_encoder_int8.mlmodelc"}},
    RequiredCase{Repo::parakeetUnified, "streaming-fp16", {"parakeet_unified_decoder.mlmodelc", "parakeet_unified_joint_decision_single_step.mlmodelc", "vocab.json", "metadata.json"}},
    RequiredCase{Repo::nemotronMultilingual, {}, {"preprocessor.mlmodelc", "encoder.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
                                                  "decoder_joint.mlmodelc", "decoder_joint_noencproj.mlmodelc", "joint_noencproj_batched.mlmodelc"}},
    RequiredCase{Repo::diarizer, "offline", {"Segmentation.mlmodelc", "FBank.mlmodelc", "Embedding.mlmodelc", "PldaRho.mlmodelc", "plda-parameters.json"}},
    RequiredCase{Repo::diarizer, "Offline", {"pyannote_segmentation.mlmodelc", "wespeaker_v2.mlmodelc"}},
    RequiredCase{Repo::kokoro, {}, {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json"}},
    RequiredCase{Repo::kokoroAne, {}, plus(kokoroModels, {"vocab.json", "af_heart.bin"})},
    RequiredCase{Repo::kokoroAneZh, {}, plus(kokoroModels, {"vocab.json", "voices/zf_001.bin", "g2pw/g2pw.mlmodelc"})},
    RequiredCase{Repo::kokoroAneJa, {}, plus(kokoroModels, {"vocab.json", "voices/jf_alpha.bin"})},
    RequiredCase{Repo::sortformer, "v3/fp16/Sortformer_v2.1.mlmodelc", {"v3/fp16/Sortformer_v2.1.mlmodelc"}},
    RequiredCase{Repo::sortformer, {}, sortformerAll},
    RequiredCase{Repo::nemotron3Diarization, "x.bin", {"x.bin"}},
    RequiredCase{Repo::nemotron3Diarization, {}, {"learnable_sil_emb.bin", "pre_encode_proj_t.bin"}},
    RequiredCase{Repo::lseendAmi, "100ms/ls_eend_ami_100ms", {"100ms/ls_eend_ami_100ms.mlmodelc"}},
    RequiredCase{Repo::lseendDihard3, {}, lseendAll},
    RequiredCase{Repo::pocketTts, {}, {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"}},
    RequiredCase{Repo::multilingualG2p, {}, {"MultilingualG2PEncoder.mlmodelc", "MultilingualG2PDecoder.mlmodelc"}},
    RequiredCase{Repo::parakeetTdtCtc110m, {}, {"Preprocessor.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
    RequiredCase{Repo::cohereTranscribeCoreml, {}, {"cohere_encoder.mlmodelc", "cohere_decoder_cache_external_v2.mlmodelc", "vocab.json"}},
    RequiredCase{Repo::canary1bV2, {}, {"Preprocessor.mlmodelc", "Projection.mlmodelc", "EncoderInt4.mlmodelc", "DecoderInt4.mlmodelc", "vocab.json"}},
    RequiredCase{Repo::canary1bV2, "fp16", {"Preprocessor.mlmodelc", "Projection.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "vocab.json"}},
    RequiredCase{Repo::canary1bV2, "int8", {"Preprocessor.mlmodelc", "Projection.mlmodelc", "EncoderInt8.mlmodelc", "DecoderInt8.mlmodelc", "vocab.json"}},
    RequiredCase{Repo::styletts2, "t128", {"bert_fp16_t128.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc"}},
    RequiredCase{Repo::styletts2, "t512", styleStandard},
    RequiredCase{Repo::styletts2, "T64", styleStandard},
    RequiredCase{Repo::styletts2, "all", plus(styleStandard, {"bert_fp16_t64.mlmodelc", "bert_fp16_t128.mlmodelc", "bert_fp16_t256.mlmodelc",
                                                              "fused_diffusion_sampler_fp16_t64.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc",
                                                              "fused_diffusion_sampler_fp16_t256.mlmodelc"})},
    RequiredCase{Repo::supertonic3, "ane-int8", {"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc", "tts.json", "unicode_indexer.json",
                                                 "VectorEstimatorVariants/VectorEstimator_L128_int8.mlmodelc",
                                                 "VectorEstimatorVariants/VectorEstimator_L256_int8.mlmodelc",
                                                 "VectorEstimatorVariants/VectorEstimator_L512_int8.mlmodelc"}},
    RequiredCase{Repo::supertonic3, "dyn-fp16", {"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc", "tts.json", "unicode_indexer.json",
                                                 "VectorEstimatorVariants/VectorEstimator_fp16.mlmodelc"}},
    RequiredCase{Repo::supertonic3, "ANE-x", {"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc", "tts.json", "unicode_indexer.json",
                                              "VectorEstimator.mlmodelc"}},
    RequiredCase{Repo::neuTts, {}, {"LM-Prefill-T768-M2048-fp16.mlmodelc", "LM-Decode-M2048-fp16-stateful.mlmodelc", "NeuCodec-Decoder-fp16.mlmodelc"}},
    RequiredCase{Repo::luxtts, {}, {"gpu/TextEncoder.mlmodelc", "gpu/FmDecoder.mlmodelc", "vocoder/Vocoder282.mlmodelc",
                                    "vocoder/Vocoder555.mlmodelc", "tokens.txt", "config.json"}},
    RequiredCase{Repo::luxtts, "ANE", {"ANE/TextEncoder.mlmodelc", "ANE/FmDecoder.mlmodelc", "vocoder/Vocoder282.mlmodelc",
                                       "vocoder/Vocoder555.mlmodelc", "tokens.txt", "config.json"}},
    RequiredCase{Repo::vavazuzNano, {}, {"synthesizer_f256.mlmodelc", "synthesizer_f384.mlmodelc", "synthesizer_f512.mlmodelc",
                                         "synthesizer_f640.mlmodelc", "synthesizer_f768.mlmodelc", "synthesizer_f896.mlmodelc",
                                         "synthesizer_f1024.mlmodelc", "synthesizer_f2048.mlmodelc", "encoder.mlmodelc"}},
    RequiredCase{Repo::chatterbox, {}, {"T3-Prefill-T256-M1024-fp16.mlmodelc", "T3-Decode-M1024-fp16-stateful.mlmodelc",
                                        "Flow-N500-fp16.mlmodelc", "HiFT-T1000-fp16.mlmodelc"}},
    RequiredCase{Repo::chatterboxNano, "extended", {"T3Nano-Prefill-T512-M1536-fp16.mlmodelc", "T3Nano-Decode-M1536-fp16-stateful.mlmodelc",
                                                    "FlowMean-N1000-fp16.mlmodelc", "HiFT-T2000-fp16.mlmodelc"}},
    RequiredCase{Repo::chatterboxNano, "standard", chatterboxNanoStandard},
    RequiredCase{Repo::chatterboxNano, {}, chatterboxNanoStandard}));

TEST(RequiredModelNamesEnvironment, LuxTtsVariantComesFromTheEnvironmentWhenNotGiven) {
    setenv("KESTRUNE_LUXTTS_VARIANT", " ANE \n", 1);
    EXPECT_TRUE(ModelNames::getRequiredModelNames(Repo::luxtts).count("ane/FmDecoder.mlmodelc"));
    EXPECT_TRUE(ModelNames::getRequiredModelNames(Repo::luxtts, "gpu").count("gpu/FmDecoder.mlmodelc"));
    setenv("KESTRUNE_LUXTTS_VARIANT", "cpu", 1);
    EXPECT_TRUE(ModelNames::getRequiredModelNames(Repo::luxtts).count("gpu/TextEncoder.mlmodelc"));
    unsetenv("KESTRUNE_LUXTTS_VARIANT");
}

TEST(ModelNamesFamilies, BuildNamesFromPrecisionBucketAndVariant) {
    using namespace ModelNames;
    EXPECT_EQ(Sortformer::fileName(Sortformer::Variant::highContextV2_1, Sortformer::ModelPrecision::palettized),
              "v3/palettized/SortformerZidedoHigh_v2.1.mlmodelc");
    EXPECT_EQ(Sortformer::offlineBundle(Sortformer::ModelPrecision::fp16), "v3/fp16/SortformerOffline_v2.1.mlmodelc");
    EXPECT_EQ(Sortformer::bundle(SortformerConfig{}), std::nullopt);
    EXPECT_EQ(LSEEND::fileName(LSEEND::Variant::ami, LSEEND::StepSize::step300ms), "300ms/ls_eend_ami_300ms.mlmodelc");
    EXPECT_EQ(LSEEND::defaultBundle(), std::vector<std::string>{"100ms/ls_eend_dih3_100ms.mlmodelc"});
    EXPECT_EQ(LSEEND::stepSize(3), LSEEND::StepSize::step300ms);
    EXPECT_EQ(LSEEND::stepSize(0), std::nullopt);
    EXPECT_EQ(LSEEND::stepSize(6), std::nullopt);
    EXPECT_EQ(ParakeetUnified::streamingEncoderFile(UnifiedEncoderPrecision::int8, "70_13_13"),
              ParakeetUnified::streamingEncoderInt8File);
    EXPECT_EQ(ParakeetUnified::streamingEncoderFile(UnifiedEncoderPrecision::fp16, "70_13_13"),
              ParakeetUnified::streamingEncoderFp16File);
    EXPECT_EQ(parakeetEncoderPrecision("int8-v2"), ParakeetEncoderPrecision::int8V2);
    EXPECT_EQ(parakeetEncoderPrecision("int16"), std::nullopt);
    EXPECT_EQ(Supertonic3::vectorEstimatorName(std::nullopt, std::nullopt), "VectorEstimator");
    EXPECT_EQ(Supertonic3::vectorEstimatorName(std::nullopt, 128), "VectorEstimator_L128");
    EXPECT_EQ(Vavazuz::synthesizerFile(640), "synthesizer_f640.mlmodelc");
    EXPECT_TRUE(StyleTTS2::bucketModels(100).empty());
    EXPECT_TRUE(StyleTTS2::bucketModels(512).empty());
    EXPECT_TRUE(PocketTTS::requiredModels(PocketTtsPrecision::int8, PocketTtsModelPlacement::gpu).count("flowlm_stepv2.mlmodelc"));
    EXPECT_EQ(PocketTTS::requiredModels(PocketTtsPrecision::int8, PocketTtsModelPlacement::ane),
              PocketTTS::requiredModels(PocketTtsPrecision::fp16, PocketTtsModelPlacement::ane));
    EXPECT_EQ(PocketTTS::requiredModels(PocketTtsPrecision::fp16, PocketTtsModelPlacement::aneState),
              (NameSet{"pocket_state.mlmodelc", "mimi_decoder.mlmodelc", "constants_bin"}));
}

TEST(SortformerVariants, DefaultConfigurationsAreCompatibleOnlyWithTheirOwnWindow) {
    using namespace ModelNames::Sortformer;
    for (auto variant : allVariants) {
        EXPECT_TRUE(isCompatible(variant, defaultConfiguration(variant))) << name(variant);
    }
    EXPECT_FALSE(isCompatible(Variant::highContextV2_1, defaultConfiguration(Variant::fastV2_1)));
    auto huge = defaultConfiguration(Variant::fastV2_1);
    huge.chunkLen = std::numeric_limits<int>::max();
    huge.subsamplingFactor = std::numeric_limits<int>::max();
    EXPECT_FALSE(isCompatible(Variant::fastV2_1, huge));
    const auto config = defaultConfiguration(Variant::efficientV2_1);
    EXPECT_EQ(config.chunkLen, 25);
    EXPECT_EQ(bundle(config), "v3/fp16/SortformerEfficient_v2.1.mlmodelc");
}

}  // namespace
}  // namespace kestrune
