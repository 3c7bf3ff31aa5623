// Work that grows with the text, bounded by the bytes it allocates: a text twice as long may
// allocate about twice as much, never four times. The program counts every allocation, so it
// stands apart from the other tests (and from the sanitizer build, which keeps its own).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "verbalith/core/normalize.hpp"
#include "verbalith/itn/zh/decimal.hpp"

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

template <class Work>
std::size_t bytesAllocatedBy(Work&& work) {
    const std::size_t before = allocatedBytes;
    work();
    return allocatedBytes - before;
}

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(LinearAllocations, ChineseNumeralRunsAreReadInOnePass) {
    const struct {
        const char* name;
        std::string (*text)(std::size_t digits);
        std::string (*read)(const std::string& text);
    } cases[] = {
        // Digits said one by one, with no point: no decimal starts anywhere in the run.
        {"run, decimal pass", [](std::size_t n) { return repeated("一二三四五六七八九零", n / 10); },
         [](const std::string& t) { return itn::zh::decimal::process(t); }},
        // A run too long for any integer part, then a point.
        {"run before a point, decimal pass", [](std::size_t n) { return repeated("一二三四五六七八九零", n / 10) + "点五"; },
         [](const std::string& t) { return itn::zh::decimal::process(t); }},
        {"run in a sentence", [](std::size_t n) { return "电话是" + repeated("一二三四五六七八九零", n / 10) + "，谢谢"; },
         [](const std::string& t) { return normalize_sentence_lang(t, "zh"); }},
    };
    for (const auto& c : cases) {
        const std::string once = c.text(4'000), twice = c.text(8'000);
        const std::size_t onceBytes = bytesAllocatedBy([&] { c.read(once); });
        const std::size_t twiceBytes = bytesAllocatedBy([&] { c.read(twice); });
        EXPECT_LT(twiceBytes, onceBytes * 5 / 2) << c.name << ": " << onceBytes << " then " << twiceBytes;
    }
}

}  // namespace
}  // namespace verbalith
