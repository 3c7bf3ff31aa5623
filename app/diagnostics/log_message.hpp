#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/base/number_description.hpp"

namespace quorvane::diagnostics {

// The text of one log message. Literal pieces are kept as written; every other
// value states its privacy, and a private value is replaced by "<private>" while
// the message is built, so neither log ever sees it:
//
//     log().notice({"capture: ", publicValue(deviceName), " at ", privateValue(sampleRate), " Hz"});
//     log().notice({"export took ", publicValue(seconds, LogMessage::FloatFormat::fixed(1)), " s"});
//
// Values: text, integers, Booleans, floating point, paths, exceptions and error
// codes (their description), values with toString(), and enumerations for which
// a `caseName(value)` is found next to the enumeration.
class LogMessage {
public:
    enum class Privacy { public_, private_ };  // the plain names are C++ keywords

    struct FloatFormat {
        int fractionDigits = 0;
        static FloatFormat fixed(int fractionDigits) { return FloatFormat{fractionDigits}; }
    };

    // The builder behind a message: appends literals and values in source order.
    class Interpolation {
    public:
        explicit Interpolation(std::size_t literalCapacity = 0) { text_.reserve(literalCapacity); }

        void appendLiteral(std::string_view literal) { text_ += literal; }

        template <typename T>
        void appendInterpolation(const T& value, Privacy privacy);
        void appendInterpolation(double value, std::optional<FloatFormat> format, Privacy privacy);
        void appendInterpolation(float value, std::optional<FloatFormat> format, Privacy privacy);

        std::string finish() && { return std::move(text_); }

    private:
        std::string text_;
    };

    // A value with its privacy (and, for floating point, an optional format);
    // made by publicValue() and privateValue().
    template <typename T>
    struct Value {
        T value;
        Privacy privacy;
        std::optional<FloatFormat> format;
    };

private:
    template <typename T>
    struct IsValue : std::false_type {};
    template <typename T>
    struct IsValue<Value<T>> : std::true_type {};
    // A piece is a literal (text in quotes) or a value with its privacy.
    template <typename P>
    static constexpr bool isPiece = std::is_convertible_v<const P&, const char*> || IsValue<P>::value;

public:
    template <typename... Pieces>
        requires(sizeof...(Pieces) > 0 && (isPiece<Pieces> && ...))
    LogMessage(const Pieces&... pieces) {
        Interpolation builder((literalSize(pieces) + ...));
        (append(builder, pieces), ...);
        text_ = std::move(builder).finish();
    }

    const std::string& text() const { return text_; }

private:
    static std::size_t literalSize(const char* literal) { return std::char_traits<char>::length(literal); }
    template <typename T>
    static std::size_t literalSize(const Value<T>&) { return 0; }

    static void append(Interpolation& builder, const char* literal) { builder.appendLiteral(literal); }
    template <typename T>
    static void append(Interpolation& builder, const Value<T>& piece) {
        if constexpr (std::floating_point<T>) {
            builder.appendInterpolation(piece.value, piece.format, piece.privacy);
        } else {
            builder.appendInterpolation(piece.value, piece.privacy);
        }
    }

    std::string text_;
};

namespace detail {

template <typename T>
concept HasToString = requires(const T& value) {
    { value.toString() } -> std::convertible_to<std::string>;
};

template <typename T>
concept HasCaseName = std::is_enum_v<T> && requires(const T& value) {
    { caseName(value) } -> std::convertible_to<std::string_view>;
};

// The ordinary text form of a value.
template <typename T>
std::string describe(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::integral<T>) {
        return std::to_string(value);
    } else if constexpr (std::floating_point<T>) {
        return platform::numberDescription(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
        return value.string();
    } else if constexpr (std::is_base_of_v<std::exception, T>) {
        return value.what();
    } else if constexpr (std::is_same_v<T, std::error_code>) {
        return value.message();
    } else if constexpr (HasCaseName<T>) {
        return std::string(caseName(value));
    } else if constexpr (HasToString<T>) {
        return value.toString();
    } else {
        static_assert(sizeof(T) == 0, "no text form for this value in a log message");
    }
}

}  // namespace detail

inline constexpr std::string_view privateText = "<private>";

template <typename T>
void LogMessage::Interpolation::appendInterpolation(const T& value, Privacy privacy) {
    if (privacy == Privacy::private_) {
        text_ += privateText;
    } else {
        text_ += detail::describe(value);
    }
}

namespace detail {

// What a message keeps of a value until it is appended: text for characters
// and exceptions (an exception's copy would lose its description), else a copy.
template <typename T>
auto stored(const T& value) {
    if constexpr (std::is_base_of_v<std::exception, T>) {
        return std::string(value.what());
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        return std::string(value);
    } else {
        return value;
    }
}

template <typename T>
using Stored = decltype(stored(std::declval<const T&>()));

}  // namespace detail

template <typename T>
LogMessage::Value<detail::Stored<T>> publicValue(const T& value) {
    return {detail::stored(value), LogMessage::Privacy::public_, std::nullopt};
}
template <typename T>
LogMessage::Value<detail::Stored<T>> privateValue(const T& value) {
    return {detail::stored(value), LogMessage::Privacy::private_, std::nullopt};
}
template <std::floating_point T>
LogMessage::Value<T> publicValue(T value, LogMessage::FloatFormat format) {
    return {value, LogMessage::Privacy::public_, format};
}
template <std::floating_point T>
LogMessage::Value<T> privateValue(T value, LogMessage::FloatFormat format) {
    return {value, LogMessage::Privacy::private_, format};
}

}  // namespace quorvane::diagnostics
