#include "app/diagnostics/log_message.hpp"

namespace quorvane::diagnostics {

void LogMessage::Interpolation::appendInterpolation(double value, std::optional<FloatFormat> format,
                                                     Privacy privacy) {
    if (privacy == Privacy::private_) {
        text_ += privateText;  // the text form is never made
    } else if (format) {
        text_ += platform::fixedText(value, format->fractionDigits);
    } else {
        text_ += platform::numberDescription(value);
    }
}

void LogMessage::Interpolation::appendInterpolation(float value, std::optional<FloatFormat> format,
                                                     Privacy privacy) {
    if (privacy == Privacy::private_) {
        text_ += privateText;
    } else if (format) {
        text_ += platform::fixedText(value, format->fractionDigits);
    } else {
        text_ += platform::numberDescription(value);  // the shortest single-precision form
    }
}

}  // namespace quorvane::diagnostics
