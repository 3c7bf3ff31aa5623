// Word splitting before WordPiece: accent folding, white-space and punctuation splits,
// lower-casing, with the BERT special words passed through whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvenic::tokenizers {

class BasicTokenizer {
public:
    explicit BasicTokenizer(bool doLowerCase) : doLowerCase_(doLowerCase) {}

    std::vector<std::string> tokenize(std::string_view text) const;

    bool doLowerCase() const { return doLowerCase_; }
    static const std::vector<std::string>& neverSplit();

private:
    bool doLowerCase_;
};

}  // namespace tarvenic::tokenizers
