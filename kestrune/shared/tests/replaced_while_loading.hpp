// Loads a model folder while another set takes its place, for the tests that check a load gives
// the models of one set or fails naming the folder.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "kestrune/shared/tests/lowest_priority.hpp"
#include "test_support/files/on_first_read.hpp"

namespace kestrune::testing {

// Five loads, each at the lowest priority while `next` and `live` exchange places on the first
// read of `watched` (so each load swaps the two sets back): `loaded` gets what each load that
// succeeds gives, `refused` the message of each one that throws. One mixed load is enough to fail.
template <class Load, class Loaded, class Refused>
void loadWhileReplaced(const std::filesystem::path& watched, const std::filesystem::path& next,
                       const std::filesystem::path& live, Load load, Loaded loaded, Refused refused) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::optional<decltype(load())> result;
        std::string what;
        {
            const test_support::files::OnFirstRead update(watched,
                                                          [&] { test_support::files::exchangeFolders(next, live); });
            runAtLowestPriority([&] {
                try {
                    result.emplace(load());
                } catch (const std::exception& error) {
                    what = error.what();
                }
            });
        }
        if (result) {
            loaded(*result);
        } else {
            refused(what);
        }
    }
}

}  // namespace kestrune::testing
