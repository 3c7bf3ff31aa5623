// Compressed weights read as stored by the products: for every compression
// form, a product over the packed weight gives what the same product over the
// weight's dense fold gives, up to the order of the sums, and the model says
// it holds the weight packed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ml/float16.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/packed_weight.hpp"
#include "test_support/ml/model_builder.hpp"

using namespace platform::ml;
using namespace test_support::ml;

namespace {

struct Random {
    uint64_t state;
    uint32_t next(uint32_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t((state >> 33) % below);
    }
    double uniform() { return double(next(1u << 20)) / double(1u << 20) - 0.5; }
};

std::string dims(const std::vector<int64_t>& shape) {
    std::string s = "[";
    for (size_t k = 0; k < shape.size(); ++k) s += (k ? ", " : "") + std::to_string(shape[k]);
    return s + "]";
}

int64_t count(const std::vector<int64_t>& shape) {
    int64_t n = 1;
    for (int64_t d : shape) n *= d;
    return n;
}

// Writes blobs and spells the arguments that name them.
struct Blobs {
    WeightFile& file;
    Random& random;
    std::string text(const std::string& type, const std::vector<int64_t>& shape, uint64_t offset) const {
        return "tensor<" + type + ", " + dims(shape) + ">(BLOBFILE(path = string(\"@model_path/weights/weight.bin\"), offset = uint64(" +
               std::to_string(offset) + ")))";
    }
    // Random codes below 2^bits in a blob of type (code) typeCode.
    std::string codes(const std::string& type, uint32_t typeCode, int bits, const std::vector<int64_t>& shape) const {
        std::vector<uint32_t> v(size_t(count(shape)));
        for (auto& c : v) c = random.next(1u << bits);
        return text(type, shape, bits == 8 ? file.addUInt8(std::vector<uint8_t>(v.begin(), v.end())) : file.addPacked(typeCode, bits, v));
    }
    std::string signedBytes(const std::vector<int64_t>& shape) const {
        std::vector<int8_t> v(size_t(count(shape)));
        for (auto& c : v) c = int8_t(int(random.next(256)) - 128);
        return text("int8", shape, file.addInt8(v));
    }
    std::string halves(const std::vector<int64_t>& shape, double scale = 1) const {
        std::vector<float> v(size_t(count(shape)));
        for (auto& x : v) x = float(scale * random.uniform());
        return text("fp16", shape, file.addFloat16(v));
    }
    std::string floats(const std::vector<int64_t>& shape, double scale = 1) const {
        std::vector<float> v(size_t(count(shape)));
        for (auto& x : v) x = float(scale * random.uniform());
        return text("fp32", shape, file.addFloat32(v));
    }
    // A mask of `shape` with about half its bits set; `set` counts them.
    std::string mask(const std::vector<int64_t>& shape, int64_t& set) const {
        std::vector<uint32_t> v(size_t(count(shape)));
        set = 0;
        for (auto& b : v) set += b = random.next(2);
        return text("uint1", shape, file.addPacked(9, 1, v));
    }
};

// One compression form: the statements that define "w" of type `type` [rows, columns].
struct Form {
    const char* name;
    std::function<std::string(const Blobs&, const std::string& type, int64_t rows, int64_t columns)> write;
};

void PrintTo(const Form& form, std::ostream* os) { *os << form.name; }

std::string result(const std::string& type, int64_t rows, int64_t columns) {
    return "tensor<" + type + ", [" + std::to_string(rows) + ", " + std::to_string(columns) + "]> w";
}

// Indices of `bits` each, a table per group of rows (and of columns).
Form palette(const char* name, int bits, int64_t rowsPerTable, int64_t tablesAcross) {
    return {name, [=](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
                const uint32_t codes[] = {0, 9, 10, 12, 11, 0, 13, 0, 3};
                return result(type, rows, columns) + " = constexpr_lut_to_dense(indices = " +
                       b.codes("uint" + std::to_string(bits), codes[bits], bits, {rows, columns}) + ", lut = " +
                       b.halves({rows / rowsPerTable, tablesAcross, int64_t(1) << bits, 1}) + ")[name = string(\"w\")];";
            }};
}

const std::vector<Form>& forms() {
    static const std::vector<Form> all = {
        palette("Palette4PerGroupedChannel", 4, 4, 1),
        palette("Palette6PerGroupedChannel", 6, 2, 1),
        palette("Palette2GroupsAlongBothAxes", 2, 8, 4),
        palette("Palette1", 1, 1, 1),
        palette("Palette3", 3, 2, 1),
        palette("Palette8", 8, 8, 2),
        {"PaletteVectorsAlongColumns",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_lut_to_dense(indices = " + b.codes("uint2", 10, 2, {rows, columns / 2}) +
                    ", lut = " + b.halves({2, 1, 4, 2}) + ", vector_axis = int32(1))[name = string(\"w\")];";
         }},
        {"PaletteVectorsAlongRows",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_lut_to_dense(indices = " + b.codes("uint4", 11, 4, {rows / 4, columns}) +
                    ", lut = " + b.halves({1, 1, 16, 4}) + ", vector_axis = int32(0))[name = string(\"w\")];";
         }},
        {"PaletteOlderForm",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_lut_to_dense()[indices = " +
                    b.codes("uint8", 3, 8, {rows * columns / 2}) + ", lut = " + b.halves({16}) +
                    ", name = string(\"w\"), shape = tensor<uint32, [2]>([" + std::to_string(rows) + ", " + std::to_string(columns) +
                    "])];";
         }},
        {"ShiftScaleInt4WithOffsets",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_blockwise_shift_scale(data = " +
                    b.codes("int4", 8, 4, {rows, columns}) + ", offset = " + b.codes("int4", 8, 4, {rows, columns / 8}) +
                    ", scale = " + b.halves({rows, columns / 8}, 0.1) + ")[name = string(\"w\")];";
         }},
        {"ShiftScaleUInt4",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_blockwise_shift_scale(data = " +
                    b.codes("uint4", 11, 4, {rows, columns}) + ", offset = " + b.codes("uint4", 11, 4, {rows / 2, 1}) +
                    ", scale = " + b.floats({rows / 2, 1}, 0.1) + ")[name = string(\"w\")];";
         }},
        {"ShiftScaleInt8WithoutOffsets",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_blockwise_shift_scale(data = " + b.signedBytes({rows, columns}) +
                    ", scale = " + b.halves({rows, 2}, 0.01) + ")[name = string(\"w\")];";
         }},
        {"ShiftScaleUInt8WithOffsets",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             return result(type, rows, columns) + " = constexpr_blockwise_shift_scale(data = " +
                    b.codes("uint8", 3, 8, {rows, columns}) + ", offset = " + b.codes("uint8", 3, 8, {1, columns / 8}) +
                    ", scale = " + b.halves({1, columns / 8}, 0.01) + ")[name = string(\"w\")];";
         }},
        {"SparseValues",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             int64_t set = 0;
             const std::string mask = b.mask({rows, columns}, set);
             return result(type, rows, columns) + " = constexpr_sparse_to_dense(mask = " + mask + ", nonzero_data = " +
                    b.halves({set}) + ")[name = string(\"w\")];";
         }},
        {"SparseValuesOlderForm",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             // The same mask as bytes: eight positions a byte, least significant bit first.
             std::vector<uint8_t> bytes(size_t(rows * columns / 8));
             int64_t set = 0;
             for (auto& v : bytes) {
                 v = uint8_t(b.random.next(256));
                 set += __builtin_popcount(v);
             }
             const std::string mask = b.text("uint8", {int64_t(bytes.size())}, b.file.addUInt8(bytes));
             return result(type, rows, columns) + " = constexpr_sparse_to_dense()[mask = " + mask + ", name = string(\"w\"), nonzero_data = " +
                    b.halves({set}) + ", shape = tensor<uint32, [2]>([" + std::to_string(rows) + ", " + std::to_string(columns) + "])];";
         }},
        {"SparsePalette",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             int64_t set = 0;
             const std::string mask = b.mask({rows, columns}, set);
             return "tensor<uint1, " + dims({rows, columns}) + "> m, tensor<" + type + ", " + dims({set}) +
                    "> v = constexpr_lut_to_sparse(indices_mask = " + mask + ", indices_nonzero_data = " + b.codes("uint4", 11, 4, {set}) +
                    ", lut = " + b.halves({rows / 2, 1, 16, 1}) + ")[name = string(\"l\")];\n" + result(type, rows, columns) +
                    " = constexpr_sparse_to_dense(mask = m, nonzero_data = v)[name = string(\"w\")];";
         }},
        {"SparsePaletteOfVectors",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             int64_t set = 0;
             const std::string mask = b.mask({rows, columns / 2}, set);
             return "tensor<uint1, " + dims({rows, columns}) + "> m, tensor<" + type + ", " + dims({2 * set}) +
                    "> v = constexpr_lut_to_sparse(indices_mask = " + mask + ", indices_nonzero_data = " + b.codes("uint3", 12, 3, {set}) +
                    ", lut = " + b.halves({1, 1, 8, 2}) + ", vector_axis = int32(1))[name = string(\"l\")];\n" +
                    result(type, rows, columns) + " = constexpr_sparse_to_dense(mask = m, nonzero_data = v)[name = string(\"w\")];";
         }},
        {"SparseShiftScale",
         [](const Blobs& b, const std::string& type, int64_t rows, int64_t columns) {
             int64_t set = 0;
             const std::string mask = b.mask({rows, columns}, set);
             return "tensor<uint1, " + dims({rows, columns}) + "> m, tensor<" + type + ", " + dims({set}) +
                    "> v = constexpr_sparse_blockwise_shift_scale(data_mask = " + mask + ", nonzero_data = " + b.signedBytes({set}) +
                    ", offset = " + b.signedBytes({rows, 1}) + ", scale = " + b.halves({rows, 1}, 0.01) +
                    ")[name = string(\"l\")];\n" + result(type, rows, columns) +
                    " = constexpr_sparse_to_dense(mask = m, nonzero_data = v)[name = string(\"w\")];";
         }},
    };
    return all;
}

struct Products {
    std::vector<float> dense, linear, matmul;
    size_t packedBytes = 0;
};

// linear(x, w), matmul(x, wᵀ) and a gather of three rows beside the weight
// itself (a model output, so folded dense).
Products run(const Form& form, const std::string& type, int64_t m, int64_t rows, int64_t columns, uint64_t seed) {
    TempDir dir;
    Random random{seed};
    ModelBuilder builder("Packed", Dialect::Program13, "ios18");
    auto& f = builder.function();
    f.input("x", {"fp32", {m, columns}});
    f.input("ids", {"int32", {3}});
    f.raw(form.write(Blobs{builder.weights(), random}, type, rows, columns));
    f.op("linear", {{"x", var("x")}, {"weight", var("w")}}, {"fp32", {m, rows}}, "y_linear");
    f.op("matmul", {{"x", var("x")}, {"y", var("w")}, {"transpose_x", boolean(false)}, {"transpose_y", boolean(true)}},
         {"fp32", {m, rows}}, "y_matmul");
    f.op("gather", {{"x", var("w")}, {"indices", var("ids")}, {"axis", i32(0)}}, {type, {3, columns}}, "y_gather");
    f.output("w").outputAs("w", type == "fp16" ? "Float16" : "Float32").output("y_linear").output("y_matmul");
    f.output("y_gather").outputAs("y_gather", type == "fp16" ? "Float16" : "Float32");
    auto model = Model::load(builder.write(dir.path()));
    MultiArray x({m, columns}, MultiArrayDataType::Float32);
    for (int64_t k = 0; k < m * columns; ++k) x.setValue(k, random.uniform());
    MultiArray ids({3}, MultiArrayDataType::Int32);
    const int64_t taken[] = {rows - 1, 0, 2};
    for (int k = 0; k < 3; ++k) ids.setValue(k, double(taken[k]));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", x}, {"ids", ids}});
    Products p;
    p.dense = out->featureValue("w")->multiArrayValue()->toFloats();
    p.linear = out->featureValue("y_linear")->multiArrayValue()->toFloats();
    p.matmul = out->featureValue("y_matmul")->multiArrayValue()->toFloats();
    p.packedBytes = model->packedWeightBytes();
    // The rows a gather takes, decoded, are the dense rows.
    const auto gathered = out->featureValue("y_gather")->multiArrayValue()->toFloats();
    for (int k = 0; k < 3; ++k) {
        const std::vector<float> want(p.dense.begin() + taken[k] * columns, p.dense.begin() + (taken[k] + 1) * columns);
        EXPECT_EQ(std::vector<float>(gathered.begin() + k * columns, gathered.begin() + (k + 1) * columns), want)
            << form.name << " gathered row " << taken[k];
    }
    std::vector<double> xs(size_t(m * columns));
    for (int64_t k = 0; k < m * columns; ++k) xs[size_t(k)] = x.value(k);
    // The sums over the dense weight, in double.
    for (int64_t j = 0; j < m; ++j) {
        for (int64_t r = 0; r < rows; ++r) {
            double want = 0, size = 0;
            for (int64_t c = 0; c < columns; ++c) {
                const double t = double(p.dense[size_t(r * columns + c)]) * xs[size_t(j * columns + c)];
                want += t;
                size += std::fabs(t);
            }
            const double tolerance = 1e-5 * size + 1e-30;
            EXPECT_NEAR(p.linear[size_t(j * rows + r)], want, tolerance) << form.name << " linear, vector " << j << ", row " << r;
            EXPECT_NEAR(p.matmul[size_t(j * rows + r)], want, tolerance) << form.name << " matmul, vector " << j << ", row " << r;
        }
    }
    return p;
}

class PackedWeights : public ::testing::TestWithParam<Form> {};

TEST_P(PackedWeights, ProductsEqualTheDenseFoldForEveryCount) {
    // One vector and three (the matrix-vector rows), and forty (the panels of
    // a matrix product), in fp16 and fp32, at widths with and without a tail.
    for (const char* type : {"fp16", "fp32"}) {
        for (int64_t m : {1, 3, 40}) {
            for (auto [rows, columns] : std::vector<std::pair<int64_t, int64_t>>{{16, 48}, {8, 1032}}) {
                const Products p = run(GetParam(), type, m, rows, columns, uint64_t(m * 131 + rows + columns));
                EXPECT_GT(p.packedBytes, 0u) << GetParam().name << " was folded dense";
                // Wide rows: the codes outweigh the tables, and take less than fp16 would.
                if (columns > 1000) {
                    EXPECT_LT(p.packedBytes, size_t(rows * columns) * 2) << GetParam().name;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, PackedWeights, ::testing::ValuesIn(forms()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(PackedWeights, ConvolutionReadsAPackedKernel) {
    // A 4-bit palette per pair of output channels and 8-bit shift-scale
    // blocks along the input channels, kernels of three taps, stride 1, no padding.
    const int64_t out = 8, in = 6, taps = 3, length = 20;
    for (int form = 0; form < 2; ++form) {
        TempDir dir;
        Random random{uint64_t(7 + form)};
        ModelBuilder builder("PackedConv", Dialect::Program13, "ios18");
        auto& f = builder.function();
        f.input("x", {"fp32", {1, in, length}});
        const Blobs b{builder.weights(), random};
        const std::string w = "tensor<fp16, " + dims({out, in, taps}) + "> w = ";
        if (form == 0) {
            f.raw(w + "constexpr_lut_to_dense(indices = " + b.codes("uint4", 11, 4, {out, in, taps}) + ", lut = " +
                  b.halves({out / 2, 1, 1, 16, 1}) + ")[name = string(\"w\")];");
        } else {
            f.raw(w + "constexpr_blockwise_shift_scale(data = " + b.signedBytes({out, in, taps}) + ", scale = " +
                  b.halves({out, in / 3, 1}, 0.01) + ")[name = string(\"w\")];");
        }
        f.op("conv", {{"x", var("x")}, {"weight", var("w")}}, {"fp32", {1, out, length - taps + 1}}, "y");
        f.output("w").outputAs("w", "Float16").output("y");
        auto model = Model::load(builder.write(dir.path()));
        MultiArray x({1, in, length}, MultiArrayDataType::Float32);
        for (int64_t k = 0; k < in * length; ++k) x.setValue(k, random.uniform());
        auto result = model->prediction(DictionaryFeatureProvider{{"x", x}});
        const auto dense = result->featureValue("w")->multiArrayValue()->toFloats();
        const auto y = result->featureValue("y")->multiArrayValue()->toFloats();
        EXPECT_GT(model->packedWeightBytes(), 0u);
        for (int64_t o = 0; o < out; ++o) {
            for (int64_t t = 0; t + taps <= length; ++t) {
                double want = 0;
                for (int64_t c = 0; c < in; ++c) {
                    for (int64_t k = 0; k < taps; ++k) want += double(dense[size_t((o * in + c) * taps + k)]) * x.value(c * length + t + k);
                }
                EXPECT_NEAR(y[size_t(o * (length - taps + 1) + t)], want, 1e-5) << form << " channel " << o << " at " << t;
            }
        }
    }
}

}  // namespace

namespace {

TEST(PackedWeights, SubByteWeightsUnpackAtEveryWidth) {
    // Lengths that end inside a group of eight codes and past one, signed and unsigned.
    const std::pair<const char*, std::pair<uint32_t, int>> kinds[] = {
        {"uint1", {9, 1}}, {"uint2", {10, 2}}, {"uint3", {12, 3}}, {"uint4", {11, 4}}, {"uint6", {13, 6}}, {"int4", {8, 4}}};
    for (const auto& [type, code] : kinds) {
        for (int64_t n : {5, 19, 64}) {
            TempDir dir;
            Random random{uint64_t(n * code.second)};
            ModelBuilder builder("SubByte", Dialect::Program13, "ios18");
            auto& f = builder.function();
            f.input("x", {"int32", {n}});
            std::vector<uint32_t> stored(static_cast<size_t>(n));
            for (auto& v : stored) v = random.next(1u << code.second);
            const Blobs b{builder.weights(), random};
            f.raw("tensor<" + std::string(type) + ", [" + std::to_string(n) + "]> w = const()[name = string(\"w\"), val = " +
                  b.text(type, {n}, builder.weights().addPacked(code.first, code.second, stored)) + "];");
            f.op("cast", {{"x", var("w")}, {"dtype", str("int32")}}, {"int32", {n}}, "wi");
            f.op("add", {{"x", var("x")}, {"y", var("wi")}}, {"int32", {n}}, "y");
            f.output("y");
            auto model = Model::load(builder.write(dir.path()));
            auto out = model->prediction(DictionaryFeatureProvider{{"x", MultiArray({n}, MultiArrayDataType::Int32)}});
            const MultiArray y = *out->featureValue("y")->multiArrayValue();
            for (int64_t k = 0; k < n; ++k) {
                int64_t want = stored[size_t(k)];
                if (std::string(type) == "int4" && want >= 8) want -= 16;
                EXPECT_EQ(y.value(k), double(want)) << type << " element " << k << " of " << n;
            }
        }
    }
}

}  // namespace

namespace {

// The matrix-vector kernels the host runs, each against the weight's decoded
// rows summed in double: codes of every width the format has, runs that end
// after whole blocks of 64, 16 and 8 codes, one table and several across a
// row, fp16 and fp32 tables, one to four vectors, a bias, and rows taken
// apart, whose sums must not depend on how the rows are split.
TEST(PaletteRowKernels, EveryKernelEqualsTheDecodedRows) {
    struct Layout {
        int64_t rows, columns, rowsPerTable, across;
    };
    const Layout layouts[] = {{5, 8, 1, 1}, {16, 24, 16, 1}, {6, 136, 2, 1}, {4, 1032, 4, 1}, {3, 96, 3, 2}, {3, 144, 1, 2}, {2, 48, 1, 6}};
    const PaletteRows kernels[] = {PaletteRows::Avx512Vbmi, PaletteRows::Avx512, PaletteRows::Avx2, PaletteRows::Decoded};
    const char* const names[] = {"Avx512Vbmi", "Avx512", "Avx2", "Decoded"};
    Random random{99};
    for (int bits : {1, 2, 3, 4, 5, 6, 8}) {
        for (const Layout& l : layouts) {
            for (bool half : {true, false}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(l.rows) + " x " + std::to_string(l.columns) + ", " +
                             std::to_string(l.across) + " across, " + (half ? "fp16" : "fp32") + " table");
                const int64_t n = l.rows * l.columns;
                PackedWeight w;
                w.shape = w.codeShape = {l.rows, l.columns};
                w.entries = int64_t(1) << bits;
                w.groups = {l.rows / l.rowsPerTable, l.across};
                std::vector<int64_t> codes(static_cast<size_t>(n));
                for (auto& c : codes) c = random.next(uint32_t(w.entries));
                // The stream exactly as long as its codes: no kernel may read past it.
                const CodeStream packed = packCodes(codes, bits, false);
                auto exact = std::make_shared<std::vector<uint8_t>>(packed.bytes, packed.bytes + (n * bits + 7) / 8);
                w.codes = packed;
                w.codes.hold = exact;
                w.codes.bytes = exact->data();
                w.codes.size = exact->size();
                w.table.resize(size_t(w.groups[0] * w.groups[1] * w.entries));
                for (auto& t : w.table) t = half ? roundToHalf(float(random.uniform())) : float(random.uniform()) * (1 + 1e-6f);
                w.finish();
                EXPECT_EQ(w.halfTable, half);
                std::vector<float> dense(static_cast<size_t>(n)), x(static_cast<size_t>(4 * l.columns)), bias(static_cast<size_t>(l.rows));
                w.decodeRows(0, l.rows, dense.data());
                for (auto& v : x) v = float(random.uniform());
                for (auto& v : bias) v = float(random.uniform());
                for (int k = 0; k < 4; ++k) {
                    if (!hostRuns(kernels[k])) continue;
                    for (int64_t m = 1; m <= 4; ++m) {
                        std::vector<float> whole(static_cast<size_t>(m * l.rows), NAN), apart = whole;
                        packedRows(w, x.data(), m, 0, l.rows, l.rows, whole.data(), bias.data(), kernels[k]);
                        for (int64_t r = 0; r < l.rows; ++r) packedRows(w, x.data(), m, r, r + 1, l.rows, apart.data(), bias.data(), kernels[k]);
                        EXPECT_EQ(whole, apart) << names[k] << ", " << m << " vectors";
                        for (int64_t j = 0; j < m; ++j) {
                            for (int64_t r = 0; r < l.rows; ++r) {
                                double want = bias[size_t(r)], size = std::fabs(want);
                                for (int64_t c = 0; c < l.columns; ++c) {
                                    const double t = double(dense[size_t(r * l.columns + c)]) * x[size_t(j * l.columns + c)];
                                    want += t;
                                    size += std::fabs(t);
                                }
                                EXPECT_NEAR(whole[size_t(j * l.rows + r)], want, 1e-5 * size) << names[k] << ", vector " << j << ", row " << r;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
