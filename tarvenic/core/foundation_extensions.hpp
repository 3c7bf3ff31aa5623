// Small operations on basic types used across the package, the tokenizers and the engine.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvenic {

// Consecutive pieces of `size` elements, the last one holding the rest. `size` must be positive.
template <typename T>
std::vector<std::vector<T>> batched(const std::vector<T>& items, std::size_t size) {
    std::vector<std::vector<T>> pieces;
    for (std::size_t start = 0; start < items.size(); start += size) {
        const std::size_t end = std::min(start + size, items.size());
        pieces.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(start),
                            items.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return pieces;
}

// The elements in order of first occurrence, without repeats.
template <typename T>
std::vector<T> orderedSet(const std::vector<T>& items) {
    std::unordered_set<T> seen;
    std::vector<T> kept;
    for (const T& item : items) {
        if (seen.insert(item).second) kept.push_back(item);
    }
    return kept;
}

// Removes up to `upto` trailing copies of the user-perceived character `character`
// (compared by canonical equivalence). UTF-8 in and out.
std::string trimmingFromEnd(std::string_view text, std::string_view character, int upto);

// Rounds to `places` decimal places in float arithmetic, halves away from zero.
float rounded(float value, int places);

// Expands a leading "~" and joins a relative path to the current directory.
std::string resolveAbsolutePath(std::string_view path);

// Whether anything is at `path`; a path that cannot be examined counts as absent.
bool itemExists(const std::filesystem::path& path);
// Whether anything is at `path`, counting what cannot be examined (a loop of links, a folder
// without search rights) as there: a reader then says what is wrong with it, where taking it for
// absent would skip a file or fetch another in its place. A link to nothing is absent.
bool itemMayExist(const std::filesystem::path& path);

// The longest beginning of `text` that ends at a sentence, clause or word break and
// whose trimmed form encodes to at least `minTokenCount` tokens.
std::optional<std::string> lastNaturalBoundary(
    std::string_view text, int minTokenCount,
    const std::function<std::vector<int>(const std::string&)>& encode);

// Processor and hardware identifiers, read once per process. Linux has no sysctl
// names for these, so the known names are mapped onto /proc and /sys.
struct ProcessInfo {
    static std::string stringFromSysctl(std::string_view name);
    static const std::string& processor();
    static const std::string& cores();
    static const std::string& threads();
    static const std::string& vendor();
    static const std::string& family();
    static const std::string& hwModel();
};

}  // namespace tarvenic
