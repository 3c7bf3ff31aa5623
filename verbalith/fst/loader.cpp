#include "verbalith/fst/loader.hpp"

#include "verbalith/fst/grammar_impl.hpp"

#include "verbalith/core/failure_report.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace verbalith::fst {

namespace {

constexpr std::uint32_t vectorMagic = 0x7EB2FDD6;
constexpr std::int32_t symbolTableMagic = 2125658996;
constexpr std::int32_t flagInputSymbols = 0x1;
constexpr std::int32_t flagOutputSymbols = 0x2;
constexpr std::int32_t flagAligned = 0x4;
constexpr std::size_t stateHeaderBytes = 4 + 8;  // final weight, arc count
constexpr std::size_t arcBytes = 16;

LoadFailure gzipFailure(std::string detail) {
    return {LoadFailure::Stage::gzip, std::move(detail)};
}

LoadFailure openfstFailure(std::string detail) {
    return {LoadFailure::Stage::openfst, std::move(detail)};
}

// Little-endian reader that refuses to run past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - position_; }

    template <class T>
    bool read(T& value) {
        if (remaining() < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return true;
    }

    bool readString(std::string& value) {
        std::int32_t length = 0;
        if (!read(length) || length < 0 || static_cast<std::size_t>(length) > remaining()) return false;
        value.assign(bytes_.data() + position_, static_cast<std::size_t>(length));
        position_ += static_cast<std::size_t>(length);
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Symbol tables carry nothing the byte-labelled grammars use: they are read past.
bool skipSymbolTable(Reader& reader) {
    std::int32_t magic = 0;
    std::string text;
    std::int64_t availableKey = 0, size = 0;
    if (!reader.read(magic) || magic != symbolTableMagic || !reader.readString(text) || !reader.read(availableKey) ||
        !reader.read(size) || size < 0) {
        return false;
    }
    // Each entry takes at least a length and a key.
    if (static_cast<std::uint64_t>(size) > reader.remaining() / (4 + 8)) return false;
    for (std::int64_t i = 0; i < size; ++i) {
        std::int64_t key = 0;
        if (!reader.readString(text) || !reader.read(key)) return false;
    }
    return true;
}

}  // namespace

std::string LoadFailure::message() const {
    const char* what =
        stage == Stage::gzip ? "bundled grammar is valid gzip" : "bundled grammar is valid OpenFST binary";
    return std::string(what) + ": " + detail;
}

std::variant<std::string, LoadFailure> inflate_gzip(std::string_view stored) {
    z_stream stream{};
    // 16 + window bits: a gzip member, whose trailer CRC-32 and length zlib checks.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return gzipFailure("cannot start the decoder");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    stream.avail_in = static_cast<uInt>(stored.size());
    if (stored.size() > std::numeric_limits<uInt>::max()) {
        inflateEnd(&stream);
        return gzipFailure("stored grammar too large");
    }
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t used = out.size();
        out.resize(used + std::max<std::size_t>(stored.size() * 2, 1 << 16));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(out.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    const std::string detail = stream.msg ? stream.msg : "";
    const bool trailing = stream.avail_in != 0;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return gzipFailure(status == Z_BUF_ERROR ? "truncated member" : detail.empty() ? "corrupt data" : detail);
    }
    if (trailing) return gzipFailure("data after the gzip member");
    return out;
}

std::variant<Grammar, LoadFailure> parse_openfst(std::string_view bytes) {
    Reader reader(bytes);
    std::uint32_t magic = 0;
    if (!reader.read(magic) || magic != vectorMagic) return openfstFailure("bad magic number");
    std::string fstType, arcType;
    if (!reader.readString(fstType) || fstType != "vector") return openfstFailure("not a vector transducer");
    if (!reader.readString(arcType) || arcType != "standard") return openfstFailure("arc type is not standard");
    std::int32_t version = 0, flags = 0;
    std::uint64_t properties = 0;
    std::int64_t start = 0, stateCount = 0, arcCountField = 0;
    if (!reader.read(version) || version < 2) return openfstFailure("unsupported version");
    if (!reader.read(flags) || (flags & ~(flagInputSymbols | flagOutputSymbols | flagAligned)) != 0) {
        return openfstFailure("unknown header flags");
    }
    if (!reader.read(properties) || !reader.read(start) || !reader.read(stateCount) || !reader.read(arcCountField)) {
        return openfstFailure("truncated header");
    }
    if ((flags & flagInputSymbols) && !skipSymbolTable(reader)) return openfstFailure("bad input symbol table");
    if ((flags & flagOutputSymbols) && !skipSymbolTable(reader)) return openfstFailure("bad output symbol table");
    if (stateCount < 0 || static_cast<std::uint64_t>(stateCount) > reader.remaining() / stateHeaderBytes) {
        return openfstFailure("state count exceeds the data");
    }
    if (start < -1 || start >= stateCount) return openfstFailure("start state out of range");

    Transducer grammar;
    grammar.ReserveStates(static_cast<Arc::StateId>(stateCount));
    for (std::int64_t s = 0; s < stateCount; ++s) grammar.AddState();
    if (start >= 0) grammar.SetStart(static_cast<Arc::StateId>(start));
    for (std::int64_t s = 0; s < stateCount; ++s) {
        float finalWeight = 0;
        std::int64_t arcCount = 0;
        if (!reader.read(finalWeight) || !reader.read(arcCount)) return openfstFailure("truncated state");
        if (std::isnan(finalWeight) || finalWeight == -std::numeric_limits<float>::infinity()) {
            return openfstFailure("bad final weight");
        }
        if (arcCount < 0 || static_cast<std::uint64_t>(arcCount) > reader.remaining() / arcBytes) {
            return openfstFailure("arc count exceeds the data");
        }
        const auto state = static_cast<Arc::StateId>(s);
        if (finalWeight != std::numeric_limits<float>::infinity()) grammar.SetFinal(state, finalWeight);
        grammar.ReserveArcs(state, static_cast<std::size_t>(arcCount));
        for (std::int64_t a = 0; a < arcCount; ++a) {
            std::int32_t input = 0, output = 0, next = 0;
            float weight = 0;
            reader.read(input);
            reader.read(output);
            reader.read(weight);
            reader.read(next);
            // Labels are bytes of UTF-8 text, 0 the empty label.
            if (input < 0 || output < 0 || input > 255 || output > 255) return openfstFailure("label is not a byte");
            if (!std::isfinite(weight)) return openfstFailure("arc weight is not finite");
            if (next < 0 || next >= stateCount) return openfstFailure("arc target out of range");
            grammar.AddArc(state, Arc(input, output, weight, next));
        }
    }
    if (reader.remaining() != 0) return openfstFailure("data after the last state");
    return makeGrammar(std::move(grammar));
}

std::variant<Grammar, LoadFailure> try_load_gz(std::string_view stored) {
    auto inflated = inflate_gzip(stored);
    if (auto* failure = std::get_if<LoadFailure>(&inflated)) return std::move(*failure);
    return parse_openfst(std::get<std::string>(inflated));
}

std::optional<Grammar> load_gz(std::string_view stored, std::string_view name) {
    auto loaded = try_load_gz(stored);
    if (auto* failure = std::get_if<LoadFailure>(&loaded)) {
        report_failure("loading the grammar " + std::string(name), failure->message());
        return std::nullopt;
    }
    return std::move(std::get<Grammar>(loaded));
}

}  // namespace verbalith::fst
