// The grammar route's parsers on hostile bytes: the first byte picks the stored-form
// loader, the tag parser, or the whole driver over two small test grammars that copy
// the input into tagged text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "verbalith/fst/driver.hpp"
#include "verbalith/fst/engine.hpp"
#include "verbalith/fst/loader.hpp"
#include "verbalith/tests/fst_test_grammar.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace verbalith::fst;
    if (size < 1) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        (void)try_load_gz(input);
        break;
    case 1:
        (void)parse_openfst(input);
        break;
    case 2:
        (void)TagParser(input).fields();
        break;
    default: {
        static const Grammar classify = testing::wrapper("", "t { w: \"", "", "\" }");
        static const Grammar verbalize = testing::wrapper(" t { w: \"", "", "\"  } ", "");
        (void)driver::normalize(classify, verbalize, nullptr, input, " ");
        (void)engine::apply(verbalize, input);
        break;
    }
    }
    return 0;
}
