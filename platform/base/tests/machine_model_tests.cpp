#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/file_io.hpp"
#include "platform/base/machine_model.hpp"
#include "platform/base/temporary_folder.hpp"

namespace platform {
namespace {

TEST(FirmwareText, KeepsTheTextBeforeTheFirstZeroByteWithoutItsTrailingLineFeedsAndSpaces) {
    struct Case { std::string bytes, text; };
    const Case cases[] = {
        {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31), "Raspberry Pi 4 Model B Rev 1.4"},
        {std::string("board\0 other\n", 13), "board"},
        {"  Standard PC  \n\n", "  Standard PC"},
        {"tabbed\t\n", "tabbed\t"},
        {"carriage\r\n", "carriage\r"},
        {"\n \n", ""},
        {"", ""},
        {"Gr\xC3\xB6\xC3\x9F" "e \xFF\n", "Gr\xC3\xB6\xC3\x9F" "e \xFF"},
    };
    const TemporaryFolder folder;
    for (const Case& c : cases) {
        const auto file = folder.path() / "product_name";
        writeFileAtomically(file, c.bytes);
        EXPECT_EQ(firmwareText(file), c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(FirmwareText, AFileThatCannotBeReadHasNoText) {
    const TemporaryFolder folder;
    EXPECT_EQ(firmwareText(folder.path() / "missing"), "");
    EXPECT_EQ(firmwareText(folder.path()), "");
}

}  // namespace
}  // namespace platform
