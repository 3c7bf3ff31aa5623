#include "platform/ml/finite_values.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/ml/model_error.hpp"
#include "test_support/ml/model_builder.hpp"

namespace platform::ml {
namespace {

using DataType = MultiArrayDataType;

constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

// A packed array of the type holding the values (as the type stores them).
MultiArray filled(DataType type, const std::vector<double>& values) {
    MultiArray array({static_cast<int64_t>(values.size())}, type);
    for (size_t i = 0; i < values.size(); ++i) array.setValue(static_cast<int64_t>(i), values[i]);
    return array;
}

TEST(FiniteValues, EveryFloatTypeIsScannedToItsLastElement) {
    const struct {
        DataType type;
        std::vector<double> values;
        bool finite;
    } cases[] = {
        {DataType::Float32, {0, -1, 3.4e38, 1e-45}, true},
        {DataType::Float32, {0, 0, 0, nan}, false},
        {DataType::Float32, {-inf, 0}, false},
        {DataType::Float16, {65504, -65504, 6e-8}, true},
        {DataType::Float16, {1, 2, inf}, false},      // stored as the half infinity
        {DataType::Float16, {1, 70000}, false},       // beyond the half range: an infinity
        {DataType::Float16, {nan}, false},
        {DataType::Float64, {1e308, -1e-320}, true},
        {DataType::Float64, {1, inf}, false},
        {DataType::Int32, {1, -2147483648.0}, true},  // integers have no value that is not a number
        {DataType::Float32, {}, true},
    };
    for (const auto& c : cases) {
        const MultiArray array = filled(c.type, c.values);
        EXPECT_EQ(allFinite(array), c.finite) << dataTypeName(c.type) << " of " << c.values.size();
    }
    EXPECT_TRUE(allFinite(MultiArray()));
    // Arrays longer than a scan block: the value that is not a number in a later block or in the tail.
    for (const DataType type : {DataType::Float16, DataType::Float32, DataType::Float64}) {
        for (const std::int64_t at : {-1, 0, 255, 256, 700, 999}) {
            MultiArray long_({1000}, type);
            long_.fill(1.5);
            if (at >= 0) long_.setValue(at, at % 2 ? inf : nan);
            EXPECT_EQ(allFinite(long_), at < 0) << dataTypeName(type) << " at " << at;
        }
    }
}

TEST(FiniteValues, AStridedViewIsReadOnlyWhereItsElementsAre) {
    // A [2, 2] view over rows of 3: the third column is padding and may hold anything.
    const MultiArray rows = filled(DataType::Float32, {1, 2, nan, 3, 4, inf});
    EXPECT_TRUE(allFinite(MultiArray::view(rows, 0, {2, 2}, {3, 1})));
    EXPECT_FALSE(allFinite(MultiArray::view(rows, 1, {2, 2}, {3, 1})));
}

TEST(FiniteValues, SamplesAndTheRefusalText) {
    const std::vector<float> audio{0.1f, -0.2f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_TRUE(allFinite(std::span<const float>(audio).first(2)));
    EXPECT_FALSE(allFinite(audio));
    try {
        requireFinite(audio, "wav", [](const std::string& fault) { return std::runtime_error("vocoder: " + fault); });
        ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "vocoder: non-finite values in 'wav'");
    }
    requireFinite(std::vector<float>{1, 2}, "wav", [](const std::string& fault) { return std::runtime_error(fault); });
}

// A prediction whose output holds NaN or an infinity fails like any other prediction, naming the
// model and the output; integer outputs beside it are no concern.
TEST(FiniteValues, APredictionWithAnOutputThatIsNotANumberFails) {
    test_support::ml::TempDir temp;
    const auto build = [&](const std::string& name, double factor) {
        test_support::ml::ModelBuilder builder(name);
        auto& f = builder.function("main");
        f.input("x", {"fp16", {1, 4}});
        f.op("mul", {{"x", var("x")}, {"y", test_support::ml::f16(2.0)}}, {"fp16", {1, 4}}, "y");
        f.op("cast", {{"x", var("x")}, {"dtype", test_support::ml::str("int32")}}, {"int32", {1, 4}}, "ids");
        f.output("y").output("ids");
        const auto folder = builder.write(temp.path());
        if (factor != 1) test_support::ml::scaleOutput(folder, "y", factor);
        return Model::load(folder);
    };
    MultiArray x({1, 4}, DataType::Float16);
    x.fill(1.5);
    const DictionaryFeatureProvider input{{"x", x}};
    EXPECT_EQ(finitePrediction(*build("Fine", 1), input)->featureValue("y")->multiArrayValue()->value(3), 3.0);
    for (const double factor : {nan, inf, -inf, 1e5}) {  // 1e5 is beyond the half range
        const auto model = build("Broken", factor);
        try {
            finitePrediction(*model, input);
            ADD_FAILURE() << factor;
        } catch (const ModelError& error) {
            EXPECT_STREQ(error.what(), "Prediction failed for model 'Broken': non-finite values in 'y'") << factor;
        }
        EXPECT_NO_THROW(model->prediction(input)) << "the runtime itself returns what the model computed";
    }
}

}  // namespace
}  // namespace platform::ml
