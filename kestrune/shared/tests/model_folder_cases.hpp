// What the table tests over broken model folders share: a fixture that keeps the log the run
// writes and gives it a temporary folder, and a gtest name made from the case's `name`.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::testing {

template <class Case>
class ModelFolderTest : public ::testing::TestWithParam<Case> {
protected:
    CapturedLog log;
    platform::TemporaryFolder temp{"kestrune-model-folder-"};
};

// The letters and digits of the case's `name`: gtest takes no other characters in a name.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char c : std::string(info.param.name))
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        return name;
    }
};

}  // namespace kestrune::testing
