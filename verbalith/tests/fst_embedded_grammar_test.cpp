// The named built-in grammars: explicit initialization, one load per process, and a
// grammar that cannot be read reported once while the route gives its text back.
#include "verbalith/fst/embedded_grammar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "verbalith/fst/languages.hpp"
#include "verbalith/tests/fst_test_grammar.hpp"

namespace verbalith::fst {
namespace {

std::string_view damaged() {
    static const std::string bytes = [] {
        std::string good = testing::gzipped(testing::openfstBytes(testing::grammarOf({{"a", "b"}})));
        good[good.size() - 6] = static_cast<char>(good[good.size() - 6] ^ 0x01);  // the CRC-32
        return good;
    }();
    return bytes;
}

std::string_view copying() {
    static const std::string bytes = testing::gzipped(testing::openfstBytes(testing::wrapper("", " tokens { name: \"", "", "\" } ")));
    return bytes;
}

std::string_view speaking() {
    static const std::string bytes = testing::gzipped(testing::openfstBytes(testing::wrapper(" tokens { name: \"", "", "\"  } ", "")));
    return bytes;
}

TEST(EmbeddedGrammar, InitializeLoadsOnceAndEveryUseSharesTheGrammar) {
    const EmbeddedGrammar grammar{"xx", GrammarRole::classify, &copying};
    EXPECT_EQ(grammar.loadCount(), 0u);
    std::thread first([&] { EXPECT_TRUE(grammar.initialize()); });
    std::thread second([&] { EXPECT_TRUE(grammar.initialize()); });
    first.join();
    second.join();
    EXPECT_EQ(grammar.loadCount(), 1u);
    EXPECT_EQ(grammar.get(), grammar.get());
    EXPECT_EQ(grammar.loadCount(), 1u);
    EXPECT_EQ(grammar.memberName(), "xx_classify.fst");
}

TEST(EmbeddedGrammar, AGrammarThatCannotBeReadIsReportedOnceAndTheTextComesBack) {
    const EmbeddedGrammar broken{"xx", GrammarRole::verbalize, &damaged};
    const EmbeddedGrammar classify{"xx", GrammarRole::classify, &copying};
    const EmbeddedGrammar verbalize{"xx", GrammarRole::verbalize, &speaking};
    EXPECT_EQ(normalize_with(classify, verbalize, nullptr, "word", " "), "word");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(broken.initialize());
    EXPECT_EQ(broken.get(), nullptr);
    EXPECT_EQ(normalize_with(classify, broken, nullptr, "  Hello,  1 ", " "), "  Hello,  1 ");
    EXPECT_EQ(normalize_with(classify, verbalize, &broken, "word", " "), "word");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.starts_with("verbalith: loading the grammar xx_verbalize.fst failed: bundled grammar is valid gzip: "))
        << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    EXPECT_EQ(broken.loadCount(), 1u);
}

TEST(EmbeddedGrammar, EveryBuiltInGrammarLoads) {
    for (const EmbeddedGrammar* grammar : {&de::CLASSIFY, &de::VERBALIZE, &en::CLASSIFY, &en::VERBALIZE, &en::POST,
                                           &es::CLASSIFY, &es::VERBALIZE, &fr::CLASSIFY, &fr::VERBALIZE, &hi::CLASSIFY,
                                           &hi::VERBALIZE, &hi::POST, &ja::CLASSIFY, &ja::VERBALIZE, &zh::CLASSIFY,
                                           &zh::VERBALIZE}) {
        EXPECT_TRUE(grammar->initialize()) << grammar->memberName();
        EXPECT_EQ(grammar->loadCount(), 1u) << grammar->memberName();
    }
}

}  // namespace
}  // namespace verbalith::fst
