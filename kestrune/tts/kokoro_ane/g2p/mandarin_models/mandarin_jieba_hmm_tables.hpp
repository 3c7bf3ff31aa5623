// The log-probability tables of the jieba segmentation model: start, transition and per-character
// emission, indexed by JiebaHmmState. Read from three header-less little-endian files:
//
//   "jieba_hmm_start.bin"  4 × binary32 (16 bytes)
//   "jieba_hmm_trans.bin"  16 × binary32, row-major trans[from][to] (64 bytes)
//   "jieba_hmm_emit.bin"   records of u32 code point + 4 × binary32 (20 bytes each)
//
// Emission keys are kept in NFC, so they compare under canonical equivalence. An immutable value.
#pragma once

#include <array>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrune::tts {

class MandarinJiebaHmmTables {
public:
    using Row = std::array<double, 4>;
    using Emissions = std::unordered_map<std::string, Row>;

    // Finite on purpose: sums of it stay comparable where minus infinity would not.
    static constexpr double unknownCharLogProb = -3.14e38;

    class LoadError : public std::exception {
    public:
        // `fault` names the table and what is wrong with it.
        static LoadError truncated(const std::string& fault) {
            return LoadError("Jieba HMM table " + fault + " is truncated");
        }
        static LoadError wrongSize(const std::string& table, std::size_t expected, std::size_t actual) {
            return LoadError("Jieba HMM table " + table + " has size " + std::to_string(actual) + " bytes, expected " +
                             std::to_string(expected));
        }
        const std::string& errorDescription() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        explicit LoadError(std::string description) : description_(std::move(description)) {}
        std::string description_;
    };

    // Every emission row holds one value per state.
    MandarinJiebaHmmTables(Row start, std::array<Row, 4> trans, Emissions emit);
    // The file images; throws LoadError.
    MandarinJiebaHmmTables(std::string_view startData, std::string_view transData, std::string_view emitData);

    // Reads the three files of `directory` in the order start, trans, emit. Throws
    // platform::FileError for a file it can't read (the later ones are then not read), LoadError
    // for a malformed one.
    static MandarinJiebaHmmTables load(const std::filesystem::path& directory);

    struct Images {
        std::string start;
        std::string trans;
        std::string emit;
    };
    // The three file images, values narrowed to binary32, emission records by ascending code point.
    Images encoded() const;

    const Row& start() const { return start_; }
    const std::array<Row, 4>& trans() const { return trans_; }
    const Emissions& emit() const { return emit_; }
    // The row of one character, or unknownCharLogProb for every state when it has none.
    Row emission(std::string_view character) const;

private:
    Row start_{};
    std::array<Row, 4> trans_{};
    Emissions emit_;
};

}  // namespace kestrune::tts
