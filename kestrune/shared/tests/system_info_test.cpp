#include "kestrune/shared/system_info.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <unistd.h>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        sources.osRelease = folder / "os-release";
        sources.cpuInfo = folder / "cpuinfo";
        sources.productName = folder / "product_name";
        sources.memInfo = folder / "meminfo";
        sources.processStatus = folder / "status";
    }
    void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

    platform::TemporaryFolder scratch{"kestrune-host-"};
    const std::filesystem::path folder = scratch.path();
    SystemInfo::Sources sources;
};

TEST_F(SystemInfoTest, SummaryListsTheHostFactsInOrder) {
    write(sources.osRelease, "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    write(sources.cpuInfo, "processor\t: 0\nmodel name\t: Test CPU @ 3.0GHz\nprocessor\t: 1\nmodel name\t: Test CPU @ 3.0GHz\n");
    write(sources.memInfo, "MemTotal:       16777216 kB\nMemFree: 1 kB\n");
    const auto line = SystemInfo::summary(sources);
    EXPECT_EQ(line.rfind("Linux ", 0), 0u) << line;
    EXPECT_NE(line.find(" (Debian GNU/Linux 12 (bookworm)), arch="), std::string::npos) << line;
    EXPECT_NE(line.find(", chip=Test CPU @ 3.0GHz, cores="), std::string::npos) << line;
    const auto cores = std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + "/" + std::to_string(sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_NE(line.find(", cores=" + cores + ", mem=16 GB, rosetta=false"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 15), ", rosetta=false");
}

TEST_F(SystemInfoTest, ChipFallsBackToProductNameThenUnknown) {
    write(sources.productName, "Test Board 9000\n");
    EXPECT_NE(SystemInfo::summary(sources).find(", chip=Test Board 9000, "), std::string::npos);
    std::filesystem::remove(sources.productName);
    EXPECT_NE(SystemInfo::summary(sources).find(", chip=UnknownChip, "), std::string::npos);
}

TEST_F(SystemInfoTest, ResidentMemoryComesFromTheProcessStatus) {
    write(sources.processStatus, "Name:\tx\nVmHWM:\t  2048 kB\nVmRSS:\t  1024 kB\n");
    EXPECT_EQ(SystemInfo::currentResidentMemoryBytes(sources), 1048576u);
    EXPECT_EQ(SystemInfo::peakResidentMemoryBytes(sources), 2097152u);
    write(sources.processStatus, "VmRSS:\t99999999999999999999999 kB\nVmHWM:\tlots\n");
    EXPECT_EQ(SystemInfo::currentResidentMemoryBytes(sources), std::nullopt);
    EXPECT_EQ(SystemInfo::peakResidentMemoryBytes(sources), std::nullopt);
    EXPECT_GT(SystemInfo::currentResidentMemoryBytes().value_or(0), 0u) << "this process";
}

TEST(SystemInfoMemoryCount, ShowsBinaryUnits) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"}, {512, "512 bytes"}, {1024, "1 KB"}, {1536, "1.5 KB"},
        {536870912, "512 MB"}, {17179869184ull, "16 GB"}, {33607737344ull, "31.3 GB"}};
    for (auto [bytes, text] : cases) EXPECT_EQ(SystemInfo::memoryCount(bytes), text);
}

TEST(SystemInfoReporter, ConcurrentFirstCallsLogOneLineAtInfoLevel) {
    testing::CapturedLog captured;
    SystemInfoReporter reporter;
    const AppLogger first("First"), second("Second");
    std::thread a([&] { reporter.logIfNeeded(first); });
    std::thread b([&] { reporter.logIfNeeded(second); });
    a.join();
    b.join();
    reporter.logIfNeeded(first);
    const auto entries = captured.log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, SystemLog::Type::info);
    EXPECT_EQ(entries[0].message.rfind("Host environment: Linux ", 0), 0u);
}

}  // namespace
}  // namespace kestrune
