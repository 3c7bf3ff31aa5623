#pragma once

// The application of a widget test program, the same on every machine: a
// QApplication on the given platform ("offscreen"; "xcb" under a display the
// test started), the Fusion style, DejaVu Sans at 13 px, device pixel ratio 1,
// the en_US locale (Qt and ICU), the UTC time zone and private XDG folders
// (data, state, config, cache) removed at the end.
//
//     int main(int argc, char** argv) {
//         test_support::xvfb::XvfbSession x11;   // before the application
//         return test_support::widgets::runWidgetTests(argc, argv, "xcb");
//     }

#include <filesystem>

namespace test_support::widgets {

// Sets up the process, makes the application, runs every test and returns
// RUN_ALL_TESTS()'s result. `scaleFactor` is QT_SCALE_FACTOR (a high-density
// screen is 2).
int runWidgetTests(int argc, char** argv, const char* platform = "offscreen", const char* scaleFactor = "1");

// The folder that holds the private XDG folders of this run.
const std::filesystem::path& privateFolder();

}  // namespace test_support::widgets
