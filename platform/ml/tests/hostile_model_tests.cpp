// Hostile model files (the compiled folders' are among the broken models):
// packages nesting deep enough to exhaust a recursive reader, shapes whose
// products overflow, and weight files changed under a loaded model. Each is
// refused with an error that names the file; none crashes or gives a wrong
// result silently.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/ml/blob_file.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_package.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/files/on_first_read.hpp"
#include "test_support/hostile/nested_text.hpp"
#include "test_support/ml/model_builder.hpp"

extern char** environ;

using namespace platform::ml;
using namespace test_support::ml;
using test_support::hostile::hostileDepth;
using test_support::hostile::nestedText;
namespace fs = std::filesystem;

namespace {

const fs::path weightFile = fs::path("weights") / "weight.bin";

TEST(HostileFile, ManifestOfNestedListsIsRefused) {
    TempDir dir;
    ModelBuilder b("Packaged");
    auto& f = b.function();
    f.input("x", {"fp32", {1, 4}});
    f.op("relu", {{"x", var("x")}}, {"fp32", {1, 4}}, "y");
    f.output("y");
    const fs::path package = b.writePackage(dir.path());
    ASSERT_NO_THROW(Model::compileModel(package));
    writeFileBytes(package / "Manifest.json", "{\"deep\": " + nestedText("[", "", "]") + "}");
    try {
        Model::compileModel(package);
        FAIL() << "a manifest of nested lists was read";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("Manifest.json"), std::string::npos) << e.what();
    }
}

TEST(HostileFile, SpecificationOfNestedGroupsIsRefused) {
    // Field 15 as a start-group tag, then as many end-group tags.
    const std::string bytes = std::string(hostileDepth, '\x7b') + std::string(hostileDepth, '\x7c');
    try {
        parseModelSpecification(bytes);
        FAIL() << "nested groups were read as a specification";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("model.mlmodel"), std::string::npos) << e.what();
    }
}

struct ShapeCase {
    const char* name;
    std::function<MultiArray()> make;
};

class OverflowingShape : public ::testing::TestWithParam<ShapeCase> {};

// A dimension of zero leaves nothing to count, but the packed strides of the
// others are still products of model-file values.
TEST_P(OverflowingShape, IsRefusedNotWrapped) {
    try {
        const MultiArray array = GetParam().make();
        FAIL() << "made an array of " << array.count() << " elements";
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("too"), std::string::npos) << e.what();
    }
}

const std::vector<int64_t> emptyButHuge = {0, int64_t(1) << 32, int64_t(1) << 32};

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverflowingShape,
    ::testing::Values(ShapeCase{"EmptyButHuge", [] { return MultiArray(emptyButHuge, MultiArrayDataType::Float32); }},
                      ShapeCase{"ThreeOfTwoToThe21", [] {
                                    return MultiArray({int64_t(1) << 21, int64_t(1) << 21, int64_t(1) << 21}, MultiArrayDataType::Int8);
                                }},
                      ShapeCase{"UnfilledEmptyButHuge", [] { return MultiArray::unfilled(emptyButHuge, MultiArrayDataType::Float16); }},
                      ShapeCase{"ViewEmptyButHuge",
                                [] { return MultiArray::view(MultiArray({4}, MultiArrayDataType::Float32), 0, emptyButHuge); }},
                      ShapeCase{"CallersMemoryEmptyButHuge",
                                [] {
                                    static float memory[4];
                                    return MultiArray(memory, emptyButHuge, MultiArrayDataType::Float32, {});
                                }},
                      ShapeCase{"StridesPastAnyMemory",
                                [] { return MultiArray({3, 2}, MultiArrayDataType::Float32, {int64_t(1) << 62, 1}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- weight files changed under a loaded model

// Runs `script` in a shell of its own, a second process, with the arguments.
void runShell(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"sh", "-c", script, "sh"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << script;
}

constexpr int64_t mappedValues = 4096;  // 16 KiB of fp32: pages past the first

// y = x + w, w read in place from the mapped weight file.
fs::path writeMappedModel(const fs::path& dir, const std::string& name, uint32_t seed) {
    ModelBuilder b(name);
    auto& f = b.function();
    f.input("x", {"fp32", {1, mappedValues}});
    f.weight("w", {"fp32", {mappedValues}}, randomValues(size_t(mappedValues), seed));
    f.op("add", {{"x", var("x")}, {"y", var("w")}}, {"fp32", {1, mappedValues}}, "y");
    f.output("y");
    const fs::path folder = b.write(dir);
    // Written well before it is loaded, as model folders are.
    fs::last_write_time(folder / weightFile, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return folder;
}

std::vector<float> predicted(const Model& model) {
    const MultiArray x({1, mappedValues}, MultiArrayDataType::Float32);
    const auto out = model.prediction(DictionaryFeatureProvider{{"x", x}});
    return out->featureValue("y")->multiArrayValue()->toFloats();
}

struct ChangeCase {
    const char* name;
    const char* script;  // $1 the loaded model's weight file, $2 another model's of the same size
    bool refused;
};

class ChangedWeights : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedWeights, AreRefusedOrLeaveTheLoadedWeights) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path() / "loaded", "Mapped", 1);
    const fs::path other = writeMappedModel(dir.path() / "other", "Mapped", 2);
    const auto model = Model::load(folder);
    const std::vector<float> before = predicted(*model);
    runShell(GetParam().script, {(folder / weightFile).string(), (other / weightFile).string()});
    if (GetParam().refused) {
        try {
            const std::vector<float> after = predicted(*model);
            FAIL() << "predicted from a changed weight file; the same values: " << (after == before);
        } catch (const ModelError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("weights/weight.bin"), std::string::npos) << what;
            EXPECT_NE(what.find("changed on disk"), std::string::npos) << what;
        }
    } else {
        EXPECT_EQ(predicted(*model), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWeights,
    ::testing::Values(ChangeCase{"CutShort", "truncate -s 100 \"$1\"", true},
                      ChangeCase{"EmptiedAndGrownBack", "truncate -s 0 \"$1\" && truncate -s \"$(stat -c %s \"$2\")\" \"$1\"", true},
                      ChangeCase{"RewrittenInPlace", "dd if=\"$2\" of=\"$1\" conv=notrunc status=none", true},
                      ChangeCase{"CopiedOver", "cp \"$2\" \"$1\"", true},
                      // The modification time put back as it was at load, as a
                      // rewrite within the same clock tick leaves it.
                      ChangeCase{"RewrittenInPlaceWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && dd if=\"$2\" of=\"$1\" conv=notrunc status=none && "
                                 "touch -r \"$1.time\" \"$1\"",
                                 true},
                      ChangeCase{"CopiedOverWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && cp \"$2\" \"$1\" && touch -r \"$1.time\" \"$1\"", true},
                      ChangeCase{"EmptiedAndGrownBackWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && truncate -s 0 \"$1\" && "
                                 "truncate -s \"$(stat -c %s \"$2\")\" \"$1\" && touch -r \"$1.time\" \"$1\"",
                                 true},
                      // A second name, written through and its time set back:
                      // fstat sees no more than for the plain link below.
                      ChangeCase{"LinkedThenRewrittenThroughTheLinkWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && ln \"$1\" \"$1.link\" && "
                                 "dd if=\"$2\" of=\"$1.link\" conv=notrunc status=none && touch -r \"$1.time\" \"$1.link\"",
                                 true},
                      ChangeCase{"LinkedThenCopiedOverThroughTheLinkWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && ln \"$1\" \"$1.link\" && cp \"$2\" \"$1.link\" && "
                                 "touch -r \"$1.time\" \"$1.link\"",
                                 true},
                      // A new file renamed into place leaves the mapped one whole,
                      // as does a second name for it.
                      ChangeCase{"RenamedIntoPlace", "mv \"$2\" \"$1\"", false},
                      ChangeCase{"HardLinked", "ln \"$1\" \"$1.link\"", false},
                      ChangeCase{"HardLinkedTwiceThenOneLinkRemoved",
                                 "ln \"$1\" \"$1.a\" && ln \"$1\" \"$1.b\" && rm \"$1.a\"", false},
                      ChangeCase{"RenamedIntoPlaceThenLinked", "mv \"$2\" \"$1\" && ln \"$1\" \"$1.link\"", false},
                      ChangeCase{"AppendedTo", "head -c 8192 \"$2\" >> \"$1\"", true},
                      ChangeCase{"AppendedToWithItsTimeSetBack",
                                 "touch -r \"$1\" \"$1.time\" && head -c 8192 \"$2\" >> \"$1\" && touch -r \"$1.time\" \"$1\"",
                                 true},
                      ChangeCase{"RenamedOverThenAppendedTo", "mv \"$2\" \"$1\" && head -c 100 \"$1\" >> \"$1\"", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second name made and written through a shared writable mapping, which
// raises no write event, its time then set back: the writer's close tells.
TEST(ChangedWeights, AWriteThroughAMappingOfASecondNameIsRefused) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path(), "Mapped", 5);
    const auto model = Model::load(folder);
    const std::vector<float> before = predicted(*model);
    const std::string path = (folder / weightFile).string(), link = path + ".link";
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        struct stat st {};
        const int fd = ::link(path.c_str(), link.c_str()) == 0 ? ::open(link.c_str(), O_RDWR) : -1;
        if (fd < 0 || fstat(fd, &st) != 0) _exit(1);
        auto* bytes = static_cast<char*>(mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (bytes == MAP_FAILED) _exit(1);
        for (off_t at = 4096; at < st.st_size; at += 4096) bytes[at] ^= 0x40;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (msync(bytes, size_t(st.st_size), MS_SYNC) != 0 || futimens(fd, times) != 0) _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    try {
        const std::vector<float> after = predicted(*model);
        FAIL() << "predicted from a changed weight file; the same values: " << (after == before);
    } catch (const ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos) << e.what();
    }
}

// A writer that made its shared mapping's pages writable before the load
// changes them after it with no write fault, so no time moves and no event
// comes while it holds the file: the prediction is refused, not served the
// changed weights.
TEST(ChangedWeights, AWriterHoldingASharedMappingIsRefused) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path(), "Mapped", 6);
    const std::string path = (folder / weightFile).string();
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        struct stat st {};
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0 || fstat(fd, &st) != 0) _exit(1);
        auto* bytes = static_cast<volatile char*>(mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (bytes == MAP_FAILED) _exit(1);
        ::close(fd);  // the mapping keeps the file open for writing
        for (off_t at = 0; at < st.st_size; at += 4096) bytes[at] = bytes[at];  // writable, the same bytes
        char c = 0;
        if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(1);
        for (off_t at = 4096; at < st.st_size; at += 4096) bytes[at] = char(bytes[at] ^ 0x40);
        if (::write(ready[1], "w", 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto model = Model::load(folder);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    std::string what;
    try {
        predicted(*model);
    } catch (const ModelError& e) {
        what = e.what();
    }
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_NE(what.find("weights/weight.bin"), std::string::npos) << "predicted while a writer held the weights: " << what;
    EXPECT_NE(what.find("open for writing"), std::string::npos) << what;
    // Once the writer is gone, its close tells the file was written.
    EXPECT_THROW(predicted(*model), ModelError);
}

// y = (relu applied `steps` times to x + w) * scale: a program long enough that reading it
// takes a while, its weights in the weight file, its scale inline in the program.
fs::path writeLongModel(const fs::path& dir, float scale, uint32_t seed) {
    ModelBuilder b("Long");
    auto& f = b.function();
    f.input("x", {"fp32", {1, 64}});
    f.weight("w", {"fp32", {64}}, randomValues(64, seed));
    const std::string s = f.constant("s", {"fp32", {1}}, {scale});
    std::string last = "x";
    for (int k = 0; k < 3000; ++k) last = f.op("relu", {{"x", var(last)}}, {"fp32", {1, 64}}, "r" + std::to_string(k));
    f.op("add", {{"x", var(last)}, {"y", var("w")}}, {"fp32", {1, 64}}, "t");
    f.op("mul", {{"x", var("t")}, {"y", var(s)}}, {"fp32", {1, 64}}, "y");
    f.output("y");
    return b.write(dir);
}

std::vector<float> predictedLong(const fs::path& folder) {
    const MultiArray x({1, 64}, MultiArrayDataType::Float32);
    const auto out = Model::load(folder)->prediction(DictionaryFeatureProvider{{"x", x}});
    return out->featureValue("y")->multiArrayValue()->toFloats();
}

// An update replacing the model folder while it loads, as a download moves one into place:
// the folder is deleted and another renamed to its name once its program has been read. The
// load gives the model it began with or fails naming a file, never the program of one with
// the weights of the other.
TEST(ChangedWeights, AFolderReplacedWhileItLoadsIsNeverReadHalfFromEach) {
    TempDir dir;
    const fs::path live = writeLongModel(dir.path() / "live", 2, 1);
    const fs::path next = writeLongModel(dir.path() / "next", 3, 2);
    const std::vector<float> before = predictedLong(live);
    std::string what;
    std::vector<float> after;
    {
        const test_support::files::OnFirstRead update(live / "model.mil", [&] {
            fs::remove_all(live);
            fs::rename(next, live);
        });
        try {
            after = predictedLong(live);
        } catch (const ModelError& e) {
            what = e.what();
        }
    }
    if (what.empty()) {
        EXPECT_EQ(after, before) << "a model read half from each folder";
    } else {
        EXPECT_NE(what.find("weights/weight.bin"), std::string::npos) << what;
    }
}

// The folder's name passing back and forth between two copies of one model while loads run: each
// load reads one folder through its handle, so every load gives the model. The weights' place in
// the folder is judged through that handle too, not through a name that moves meanwhile.
TEST(ChangedWeights, AFolderRenamedWhileItLoadsStillLoads) {
    TempDir dir;
    const fs::path live = writeMappedModel(dir.path() / "live", "Mapped", 3);
    const fs::path next = writeMappedModel(dir.path() / "next", "Mapped", 3);
    const std::vector<float> expected = predicted(*Model::load(live));
    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done) test_support::files::exchangeFolders(next, live);
    });
    std::vector<std::string> refusals;
    std::thread([&] {
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        for (int attempt = 0; attempt < 200 && refusals.empty(); ++attempt) {
            try {
                if (predicted(*Model::load(live)) != expected) refusals.push_back("another model's values");
            } catch (const ModelError& e) {
                refusals.push_back(e.what());
            }
        }
    }).join();
    done = true;
    mover.join();
    EXPECT_EQ(refusals, std::vector<std::string>{});
}

// The file cut while its mapping is read (a prediction running): the read
// past the new end gives zeros instead of killing the process, and the file
// then reports the change.
TEST(ChangedWeights, ACutUnderAReadGivesZerosAndARefusalNotACrash) {
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path(), "Mapped", 3);
    const auto file = BlobFile::open(folder / weightFile, "weights/weight.bin");
    const BlobFile::Blob blob = file->blobAt(64);
    ASSERT_EQ(blob.size, uint64_t(mappedValues) * 4);
    EXPECT_NO_THROW(file->checkUnchanged());
    runShell("truncate -s 100 \"$1\"", {(folder / weightFile).string()});
    float last = -1;
    std::memcpy(&last, blob.data + blob.size - 4, 4);
    EXPECT_EQ(last, 0.0f);
    EXPECT_THROW(file->checkUnchanged(), ModelError);
}

// The guard answers only for what it guards: a read past the end of another
// cut mapping still ends the process, as it did before any guard was made.
TEST(ChangedWeightsDeathTest, AnUnguardedCutMappingStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const fs::path folder = writeMappedModel(dir.path(), "Mapped", 4);
    const auto guarded = BlobFile::open(folder / weightFile, "weights/weight.bin");  // installs the handler
    const fs::path other = folder / "other.bin";
    writeFileBytes(other, std::string(3 * 4096, 'x'));
    EXPECT_DEATH(
        {
            const int fd = ::open(other.c_str(), O_RDONLY);
            auto* p = static_cast<const volatile char*>(mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
            if (truncate(other.c_str(), 10) != 0) std::abort();
            std::printf("%d\n", p[2 * 4096]);
        },
        "");
}

}  // namespace

// A model folder wherever a user may keep one: a name with a newline, with bytes that are no
// UTF-8, or a path of 4,000 bytes (near the longest the system takes). It loads and predicts
// as anywhere else.
TEST(HostileFolderName, LoadsWhereverANameCanBeMade) {
    const auto deep = [](const fs::path& base, std::size_t bytes) {
        fs::path p = base;
        while (p.native().size() + 251 < bytes) p /= std::string(250, 'd');
        return p / std::string(bytes - p.native().size() - 1, 'e');
    };
    const std::function<fs::path(const fs::path&)> places[] = {
        [](const fs::path& base) { return base / "two\nlines"; },
        [](const fs::path& base) { return base / "bad\xff\xfe\xc3("; },
        [&](const fs::path& base) { return deep(base, 4000 - std::strlen("/Mapped.mlmodelc/weights/weight.bin")); },
    };
    TempDir plain;
    const std::vector<float> expected = predicted(*Model::load(writeMappedModel(plain.path(), "Mapped", 5)));
    for (const auto& place : places) {
        TempDir dir;
        const fs::path folder = writeMappedModel(place(dir.path()), "Mapped", 5);
        SCOPED_TRACE(folder.native().substr(0, 80) + "… (" + std::to_string(folder.native().size()) + " bytes)");
        try {
            const auto model = Model::load(folder);
            EXPECT_EQ(predicted(*model), expected);
        } catch (const ModelError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}
