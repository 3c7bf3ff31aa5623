#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/diagnostics/log_message.hpp"

namespace quorvane::diagnostics {

enum class TestPhase { idle, recording };
std::string_view caseName(TestPhase phase) { return phase == TestPhase::idle ? "idle" : "recording"; }

namespace {

struct Identifier {
    std::string toString() const { return "8A1F"; }
};

using Fixed = LogMessage::FloatFormat;

struct MessageCase {
    const char* name;
    LogMessage message;
    const char* text;
};

TEST(LogMessageTest, BuildsTheTextOfEachKindOfValue) {
    const std::error_code denied(EACCES, std::generic_category());
    const MessageCase cases[] = {
        {"literal only", LogMessage("quit"), "quit"},
        {"string", LogMessage("device ", publicValue(std::string("Anna's AirPods")), "!"), "device Anna's AirPods!"},
        {"literal value", LogMessage("a", publicValue("b"), "c"), "abc"},
        {"negative integer", LogMessage("n=", publicValue(-42)), "n=-42"},
        {"unsigned", LogMessage(publicValue(18446744073709551615ull)), "18446744073709551615"},
        {"bool", LogMessage(publicValue(true), " ", publicValue(false)), "true false"},
        {"path", LogMessage(publicValue(std::filesystem::path("/r/mic.m4a").filename())), "mic.m4a"},
        {"exception", LogMessage("failed: ", publicValue(std::runtime_error("disk full"))), "failed: disk full"},
        {"exception by its base", [](const std::exception& error) { return LogMessage(publicValue(error)); }(
                                      std::runtime_error("gone")),
         "gone"},
        {"error code", LogMessage(publicValue(denied)), "Permission denied"},
        {"enumeration", LogMessage("phase ", publicValue(TestPhase::recording)), "phase recording"},
        {"toString", LogMessage(publicValue(Identifier{})), "8A1F"},
        {"private string", LogMessage("speaker ", privateValue(std::string("Anna")), " named"), "speaker <private> named"},
        {"private integer", LogMessage(privateValue(48000)), "<private>"},
        {"fixed 2.0", LogMessage(publicValue(2.0, Fixed::fixed(1)), " s"), "2.0 s"},
        {"fixed rounds", LogMessage(publicValue(12.345, Fixed::fixed(1))), "12.3"},
        {"fixed zero digits", LogMessage(publicValue(2.5, Fixed::fixed(0))), "2"},
        {"shortest whole", LogMessage(publicValue(2.0)), "2.0"},
        {"shortest quarter", LogMessage(publicValue(0.25)), "0.25"},
        {"shortest float", LogMessage(publicValue(48000.0f)), "48000.0"},
        {"private float with format", LogMessage(privateValue(0.5f, Fixed::fixed(3))), "<private>"},
        {"private double", LogMessage("peak ", privateValue(0.031)), "peak <private>"},
        {"line break kept", LogMessage("a\nb ", publicValue(std::string("c\nd"))), "a\nb c\nd"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.message.text(), row.text) << row.name;
}

TEST(LogMessageTest, ListInitialisationBuildsTheSameMessage) {
    const auto text = [](const LogMessage& message) { return message.text(); };
    EXPECT_EQ(text({"crash reports to offer: ", publicValue(1)}), "crash reports to offer: 1");
    EXPECT_EQ(text({"quit"}), "quit");
}

TEST(LogMessageTest, InterpolationAppendsPiecesInOrder) {
    LogMessage::Interpolation builder(8);
    builder.appendLiteral("rate ");
    builder.appendInterpolation(44100.0, std::nullopt, LogMessage::Privacy::private_);
    builder.appendLiteral(", took ");
    builder.appendInterpolation(1.25, Fixed::fixed(1), LogMessage::Privacy::public_);
    builder.appendInterpolation(std::string(" s"), LogMessage::Privacy::public_);
    EXPECT_EQ(std::move(builder).finish(), "rate <private>, took 1.2 s");
}

}  // namespace
}  // namespace quorvane::diagnostics
