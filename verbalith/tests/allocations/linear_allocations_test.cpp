// Work that grows with the text, bounded by the bytes it allocates: a text twice as long may
// allocate about twice as much, never four times. The program counts every allocation, so it
// stands apart from the other tests (and from the sanitizer build, which keeps its own).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "verbalith/api/normalize.hpp"
#include "verbalith/itn/zh/decimal.hpp"
#include "verbalith/tests/linear_growth.hpp"

namespace {
std::atomic<std::size_t> allocatedBytes{0};
}  // namespace

void* operator new(std::size_t size) {
    allocatedBytes += size;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace verbalith {
namespace {

using testing::GrowthCase;
using testing::repeated;

TEST(LinearAllocations, ChineseNumeralRunsAreReadInOnePass) {
    const GrowthCase cases[] = {
        // Digits said one by one, with no point: no decimal starts anywhere in the run.
        {"run, decimal pass", [](std::size_t n) { return repeated("一二三四五六七八九零", n / 10); },
         [](const std::string& t) { return itn::zh::decimal::process(t); }},
        // A run too long for any integer part, then a point.
        {"run before a point, decimal pass", [](std::size_t n) { return repeated("一二三四五六七八九零", n / 10) + "点五"; },
         [](const std::string& t) { return itn::zh::decimal::process(t); }},
        {"run in a sentence", [](std::size_t n) { return "电话是" + repeated("一二三四五六七八九零", n / 10) + "，谢谢"; },
         [](const std::string& t) { return normalize_sentence_lang(t, "zh"); }},
    };
    testing::expectLinearGrowth(allocatedBytes, cases, 4'000);
}

TEST(LinearAllocations, HindiRomanisedDigitGroupsAreReadInOnePass) {
    // Pairs of digits said one by one, a comma after each pair: no group of three, so no
    // telephone number begins anywhere in the run.
    const GrowthCase cases[] = {
        {"pairs in a sentence", [](std::size_t n) { return "mera number " + repeated("ek do, teen chaar, ", n / 4) + "hai"; },
         [](const std::string& t) { return normalize_sentence_lang(t, "hi"); }},
    };
    testing::expectLinearGrowth(allocatedBytes, cases, 4'000);
}

}  // namespace
}  // namespace verbalith
