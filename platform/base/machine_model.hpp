// The machine's model as its firmware names it, for logs and problem reports: the DMI product
// name on PCs, the device-tree model on ARM boards.
//
//   platform::machineModel();   // "ThinkPad X1 Carbon Gen 9"; "" when neither file names one
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The firmware's files that name the machine, in the order they are asked.
inline constexpr const char* machineModelFiles[] = {"/sys/class/dmi/id/product_name", "/proc/device-tree/model"};

// The text of a firmware file's bytes: those before the first zero byte (the device tree ends
// its strings with one), without the line feeds and spaces that end them.
std::string_view firmwareTextOf(std::string_view bytes);
// The text of a firmware file; empty when the file cannot be read.
std::string firmwareText(const std::filesystem::path& file);

// The first text of machineModelFiles that is not empty.
std::string machineModel();

}  // namespace platform
