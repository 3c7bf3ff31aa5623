#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_mecab_dictionary.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/ml/mapped_file_guard.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

class JapaneseMecabDictionary::MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        {
            const platform::FileDescriptor fd = platform::openRegularFile(path);
            struct stat status {};
            if (::fstat(fd.get(), &status) == 0 && status.st_size > 0) {
                void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
                if (mapped != MAP_FAILED) {
                    mapped_ = mapped;
                    bytes_ = std::string_view(static_cast<const char*>(mapped), static_cast<std::size_t>(status.st_size));
                    guard_ = std::make_unique<platform::ml::MappedFileGuard>(mapped, bytes_.size());
                }
            }
        }
        if (mapped_ == nullptr) {
            copy_ = platform::readRegularFile(path);
            bytes_ = copy_;
        }
    }
    ~MappedFile() {
        guard_.reset();  // before the range can be mapped again for anything else
        if (mapped_ != nullptr) ::munmap(mapped_, bytes_.size());
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return bytes_; }
    // Whether a read met the file cut short under the mapping: it saw zeros, not its bytes.
    bool cutShort() const { return guard_ && guard_->faulted(); }

private:
    std::unique_ptr<platform::ml::MappedFileGuard> guard_;
    void* mapped_ = nullptr;
    std::string copy_;
    std::string_view bytes_;
};

namespace {

template <class T>
T readLittleEndian(std::string_view bytes, std::int64_t offset) {
    T value{};
    if (offset < 0 || static_cast<std::uint64_t>(offset) + sizeof(T) > bytes.size()) return value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));  // the files and this machine are little-endian
    return value;
}

std::uint32_t u32(std::string_view bytes, std::int64_t offset) { return readLittleEndian<std::uint32_t>(bytes, offset); }

KokoroAneError invalid(const std::string& message) { return KokoroAneError::modelNotLoaded(message); }

}  // namespace

void JapaneseMecabDictionary::validateLexicon(std::string_view bytes, const std::string& name) {
    const std::string prefix = "MeCab dictionary " + name;
    if (bytes.size() < 72) throw invalid(prefix + " is truncated");
    if (const auto version = u32(bytes, 4); version != 102)
        throw invalid(prefix + " has version " + std::to_string(version) + ", expected 102");
    const std::uint64_t d = u32(bytes, 24);
    const std::uint64_t t = u32(bytes, 28);
    const std::uint64_t f = u32(bytes, 32);
    const bool empty = u32(bytes, 12) == 0 || u32(bytes, 16) == 0 || u32(bytes, 20) == 0 || d == 0 || t == 0 ||
                       f == 0 || d % 8 != 0 || t % 16 != 0;
    if (empty) throw invalid(prefix + " has an empty section");
    if (const std::uint64_t implied = 72 + d + t + f; bytes.size() != implied)
        throw invalid(prefix + " is " + std::to_string(bytes.size()) + " bytes, header implies " + std::to_string(implied));
}

void JapaneseMecabDictionary::validateCharCategories(std::string_view bytes) {
    if (bytes.size() < 4) throw invalid("MeCab char.bin is truncated");
    const std::uint64_t n = u32(bytes, 0);
    if (n < 1 || bytes.size() != 32 * n + 262144)
        throw invalid("MeCab char.bin is " + std::to_string(bytes.size()) + " bytes with " + std::to_string(n) +
                      " categories");
}

void JapaneseMecabDictionary::validateConnectionMatrix(std::string_view bytes) {
    if (bytes.size() < 4) throw invalid("MeCab matrix.bin is truncated");
    const std::uint64_t l = readLittleEndian<std::uint16_t>(bytes, 0);
    const std::uint64_t r = readLittleEndian<std::uint16_t>(bytes, 2);
    if (l < 1 || r < 1 || bytes.size() != 4 + 2 * l * r)
        throw invalid("MeCab matrix.bin is " + std::to_string(bytes.size()) + " bytes for " + std::to_string(l) + "×" +
                      std::to_string(r) + " contexts");
}

void JapaneseMecabDictionary::validateAsset(const std::string& name, const std::filesystem::path& file) {
    const MappedFile mapped(file);
    if (name == "sys.dic" || name == "unk.dic") validateLexicon(mapped.bytes(), name);
    else if (name == "char.bin") validateCharCategories(mapped.bytes());
    else if (name == "matrix.bin") validateConnectionMatrix(mapped.bytes());
    else if (mapped.bytes().empty()) throw invalid("Japanese G2P asset " + name + " is empty");
}

JapaneseMecabDictionary::Lexicon::Lexicon(const std::filesystem::path& file)
    : data_(std::make_shared<const MappedFile>(file)) {
    const std::string_view bytes = data_->bytes();
    validateLexicon(bytes, file.filename().string());
    const std::int64_t d = u32(bytes, 24);
    const std::int64_t t = u32(bytes, 28);
    dartsUnits_ = d / 8;
    tokensOffset_ = 72 + d;
    tokenCount_ = t / 16;
    featuresOffset_ = 72 + d + t;
    featuresLength_ = u32(bytes, 32);
    leftSize_ = u32(bytes, 16);
    rightSize_ = u32(bytes, 20);
}

bool JapaneseMecabDictionary::Lexicon::cutShort() const { return data_->cutShort(); }

bool JapaneseMecabDictionary::cutShort() const {
    return system_.cutShort() || unknown_.cutShort() || charData_->cutShort() || matrix_->cutShort();
}

std::vector<std::pair<std::int64_t, std::int64_t>> JapaneseMecabDictionary::Lexicon::commonPrefixSearch(
    std::string_view key, std::size_t from) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> found;
    const std::int64_t n = dartsUnits_;
    if (n < 1 || from > key.size()) return found;
    const std::string_view bytes = data_->bytes();
    const auto base = [&](std::int64_t k) { return static_cast<std::int64_t>(readLittleEndian<std::int32_t>(bytes, 72 + 8 * k)); };
    const auto check = [&](std::int64_t k) { return u32(bytes, 72 + 8 * k + 4); };
    const auto leafAt = [&](std::int64_t b, std::int64_t length) {
        if (b >= 0 && b < n && check(b) == static_cast<std::uint32_t>(b) && base(b) < 0)
            found.emplace_back(-base(b) - 1, length);
    };
    std::int64_t b = base(0);
    for (std::size_t i = from; i < key.size(); ++i) {
        leafAt(b, static_cast<std::int64_t>(i - from));
        const std::int64_t p = b + static_cast<unsigned char>(key[i]) + 1;
        if (p < 0 || p >= n) return found;
        if (b < 0 || check(p) != static_cast<std::uint32_t>(b)) return found;
        b = base(p);
    }
    leafAt(b, static_cast<std::int64_t>(key.size() - from));
    return found;
}

std::vector<JapaneseMecabDictionary::Entry> JapaneseMecabDictionary::Lexicon::entries(std::string_view key,
                                                                                    std::size_t from) const {
    std::vector<Entry> out;
    const std::string_view bytes = data_->bytes();
    for (const auto& [value, length] : commonPrefixSearch(key, from)) {
        const std::int64_t count = value & 0xFF;
        const std::int64_t first = value >> 8;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t t = first + k;
            if (t >= tokenCount_) continue;
            const std::int64_t record = tokensOffset_ + 16 * t;
            out.push_back({length, readLittleEndian<std::uint16_t>(bytes, record),
                           readLittleEndian<std::uint16_t>(bytes, record + 2),
                           readLittleEndian<std::int16_t>(bytes, record + 6), u32(bytes, record + 8)});
        }
    }
    return out;
}

std::vector<JapaneseMecabDictionary::Entry> JapaneseMecabDictionary::Lexicon::entries(std::string_view exactKey) const {
    std::vector<Entry> out;
    for (const auto& entry : entries(exactKey, 0))
        if (entry.byteLength == static_cast<std::int64_t>(exactKey.size())) out.push_back(entry);
    return out;
}

JapaneseMecabDictionary::Feature JapaneseMecabDictionary::Lexicon::feature(std::int64_t offset) const {
    if (offset < 0 || offset >= featuresLength_) return {};
    const std::string_view section = data_->bytes().substr(static_cast<std::size_t>(featuresOffset_),
                                                           static_cast<std::size_t>(featuresLength_));
    std::string_view text = section.substr(static_cast<std::size_t>(offset));
    text = text.substr(0, text.find('\0'));
    const std::string decoded = platform::unicode::decodeUtf8Lossy(text);
    // Only the second and third fields are read: cut out the first three, copying none of the rest
    // (every word the tokenizer keeps asks for its feature).
    std::array<std::string_view, 3> fields;
    std::size_t count = 0;
    for (std::string_view rest = decoded; count < fields.size();) {
        const std::size_t comma = rest.find(',');
        fields[count++] = rest.substr(0, comma);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    const auto field = [&](std::size_t index) {
        return index < count && fields[index] != "*" ? std::string(fields[index]) : std::string();
    };
    return {field(1), field(2)};
}

JapaneseMecabDictionary::JapaneseMecabDictionary(const std::filesystem::path& directory)
    : system_(directory / "sys.dic"), unknown_(directory / "unk.dic") {
    charData_ = std::make_shared<const MappedFile>(directory / "char.bin");
    const std::string_view chars = charData_->bytes();
    validateCharCategories(chars);
    const std::int64_t n = u32(chars, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        std::string_view name = chars.substr(static_cast<std::size_t>(4 + 32 * i), 32);
        name = name.substr(0, name.find('\0'));
        categoryNames_.push_back(platform::unicode::decodeUtf8Lossy(name));
    }
    charMapOffset_ = 4 + 32 * n;

    matrix_ = std::make_shared<const MappedFile>(directory / "matrix.bin");
    validateConnectionMatrix(matrix_->bytes());
    leftSize_ = readLittleEndian<std::uint16_t>(matrix_->bytes(), 0);
    rightSize_ = readLittleEndian<std::uint16_t>(matrix_->bytes(), 2);
    for (const Lexicon* lexicon : {&system_, &unknown_}) {
        if (lexicon->leftSize() != leftSize_ || lexicon->rightSize() != rightSize_)
            throw invalid("MeCab dictionary contexts " + std::to_string(lexicon->leftSize()) + "×" +
                          std::to_string(lexicon->rightSize()) + " do not match matrix.bin " + std::to_string(leftSize_) +
                          "×" + std::to_string(rightSize_));
    }
}

JapaneseMecabDictionary::CharInfo JapaneseMecabDictionary::charInfo(char32_t scalar) const {
    const std::int64_t c = scalar >= 0xFFFF ? 0 : static_cast<std::int64_t>(scalar);
    const std::uint32_t bits = u32(charData_->bytes(), charMapOffset_ + 4 * c);
    return {bits & 0x3FFFF, (bits >> 18) & 0xFF, (bits >> 26) & 0xF, ((bits >> 30) & 1) != 0, ((bits >> 31) & 1) != 0};
}

std::string JapaneseMecabDictionary::categoryName(std::int64_t index) const {
    return index >= 0 && index < static_cast<std::int64_t>(categoryNames_.size()) ? categoryNames_[index] : "DEFAULT";
}

std::int64_t JapaneseMecabDictionary::connectionCost(std::int64_t previousRightID, std::int64_t nextLeftID) const {
    if (previousRightID < 0 || nextLeftID < 0 || previousRightID >= leftSize_ || nextLeftID >= rightSize_) return 0;
    return readLittleEndian<std::int16_t>(matrix_->bytes(), 4 + 2 * (nextLeftID * leftSize_ + previousRightID));
}

}  // namespace kestrune::tts
