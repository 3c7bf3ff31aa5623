// A Kokoro language variant: its model repository, where its voice packs lie, its default voice
// and its voice catalogue. English, Spanish and French share one repository and model set.
//
//   auto variant = KokoroAneVariant::fromRawValue("french");   // french
//   variant->repo().folderName();                               // "kokoro-82m-coreml/ANE"
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/repo.hpp"

namespace kestrune::tts {

class KokoroAneVariant {
public:
    enum Value { english, mandarin, japanese, spanish, french };

    constexpr KokoroAneVariant(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 5> allCases = {english, mandarin, japanese, spanish, french};
    // Exact, case-sensitive.
    static std::optional<KokoroAneVariant> fromRawValue(std::string_view rawValue);

    std::string_view rawValue() const;
    Repo repo() const;
    // Voice packs at "voices/<name>.bin" (mandarin, japanese) instead of "<name>.bin".
    bool useVoicesSubdir() const { return value_ == mandarin || value_ == japanese; }
    std::string_view defaultVoice() const;
    const std::vector<std::string>& knownVoices() const;

private:
    Value value_;
};

}  // namespace kestrune::tts
