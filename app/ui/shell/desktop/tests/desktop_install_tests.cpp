// The program installed as a user installs it: `cmake --install` into a scratch
// DESTDIR, its desktop files checked by the validators software centres use, and
// the Debian package built with CPack, unpacked with dpkg -x and its program
// started from there.

#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/temporary_folder.hpp"
#include "test_support/paths/beside_program.hpp"
#include "test_support/qt/event_loop.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::qt::processEventsUntil;

const std::string id = QUORVANE_APPLICATION_ID;

struct Ran {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

Ran run(const std::string& program, const std::vector<std::string>& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        const fs::path& folder = {}) {
    QProcess process;
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.empty()) process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(QString::fromStdString(program), list);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        return {-1, program + " did not run: " + process.errorString().toStdString()};
    }
    return {process.exitCode(), process.readAll().toStdString()};
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

fs::path buildFolder() { return test_support::besideProgram(QUORVANE_BUILD_FOLDER); }

// Below a prefix: what the application installs, and whether it is a folder.
struct Installed {
    std::string path;
    bool folder = false;
};
const std::vector<Installed> applicationFiles = {
    {"bin/quorvane"},
    {"share/applications/" + id + ".desktop"},
    {"share/metainfo/" + id + ".metainfo.xml"},
    {"share/icons/hicolor/scalable/apps/" + id + ".svg"},
    {"share/icons/hicolor/256x256/apps/" + id + ".png"},
    {"share/doc/quorvane/copyright"},
    {"share/quorvane/Resources", true},
};

void expectApplicationFiles(const fs::path& prefix) {
    for (const auto& item : applicationFiles) {
        const fs::path path = prefix / item.path;
        EXPECT_TRUE(item.folder ? fs::is_directory(path) : fs::is_regular_file(path)) << path;
    }
    const auto permissions = fs::status(prefix / "bin/quorvane").permissions();
    EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none);
    // A PNG's header holds its width and height, big-endian, from byte 16 on.
    const std::string png = readText(prefix / ("share/icons/hicolor/256x256/apps/" + id + ".png"));
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    EXPECT_EQ(word(16), 256u);
    EXPECT_EQ(word(20), 256u);
}

// Every path below `root`, relative to it.
std::set<std::string> pathsBelow(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        found.insert(item.path().lexically_relative(root).string());
    }
    return found;
}

// The application's files under `prefix` and the folders on the way to them.
std::set<std::string> applicationPaths(const fs::path& prefix) {
    std::set<std::string> expected;
    for (const auto& item : applicationFiles) {
        for (fs::path path = prefix / item.path; !path.empty(); path = path.parent_path()) {
            expected.insert(path.string());
        }
    }
    return expected;
}

// The errors and warnings the validator of the file's kind reports; its
// pedantic notes, hints and infos are not problems.
std::vector<std::string> validationProblems(const fs::path& file) {
    const bool desktopEntry = file.extension() == ".desktop";
    const Ran ran = desktopEntry ? run("desktop-file-validate", {file.string()})
                                 : run("appstreamcli", {"validate", "--no-net", file.string()});
    std::vector<std::string> problems;
    for (const auto& line : lines(ran.output)) {
        const bool problem = desktopEntry ? line.find(": error: ") != std::string::npos ||
                                                line.find(": warning: ") != std::string::npos
                                          : line.starts_with("E: ") || line.starts_with("W: ");
        if (problem) problems.push_back(line);
    }
    if (ran.exitCode != 0 && problems.empty()) problems.push_back("exit " + std::to_string(ran.exitCode) + ": " + ran.output);
    return problems;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += item + "\n";
    return text;
}

// One install per test program, shared by its tests.
class DesktopInstall : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<platform::TemporaryFolder>("quorvane-install-");
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", QString::fromStdString((scratch->path() / "root").string()));
        installed = run(QUORVANE_CMAKE, {"--install", buildFolder().string()}, environment);
    }
    static void TearDownTestSuite() { scratch.reset(); }

    void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.output; }

    static fs::path root() { return scratch->path() / "root"; }
    static fs::path prefix() { return root() / fs::path(QUORVANE_INSTALL_PREFIX).relative_path(); }

    static inline std::unique_ptr<platform::TemporaryFolder> scratch;
    static inline Ran installed;
};

TEST_F(DesktopInstall, PutsTheApplicationsFilesUnderThePrefixInsideDestdirAndNothingElse) {
    expectApplicationFiles(prefix());
    EXPECT_EQ(pathsBelow(root()), applicationPaths(prefix().lexically_relative(root())));
}

// The build folder's files that `cmake --install` copies, as its scripts name
// them: file(INSTALL DESTINATION "..." TYPE FILE FILES "/build/a" "/build/b"),
// the files on one line or one a line.
std::vector<fs::path> installedBuildFiles(const fs::path& build) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(build)) {
        if (item.path().filename() != "cmake_install.cmake") continue;
        const std::string script = readText(item.path());
        for (auto rule = script.find("file(INSTALL "); rule != std::string::npos; rule = script.find("file(INSTALL ", rule + 1)) {
            // The quoted words up to the call's closing parenthesis; the files follow FILES.
            bool quoted = false;
            bool afterFiles = false;
            std::string word;
            for (std::size_t at = rule + 13; at < script.size() && (quoted || script[at] != ')'); ++at) {
                const char c = script[at];
                if (c == '"') {
                    if (quoted && afterFiles && !word.empty()) {
                        const fs::path file = word;
                        if (!file.lexically_relative(build).string().starts_with("..")) files.push_back(file);
                    }
                    quoted = !quoted;
                    word.clear();
                } else if (quoted) {
                    word += c;
                } else if (std::isspace(static_cast<unsigned char>(c))) {
                    afterFiles = afterFiles || word == "FILES";
                    word.clear();
                } else {
                    word += c;
                }
            }
        }
    }
    return files;
}

// `scripts/run` builds only the program; an install afterwards must find every
// file it copies: each one a build step makes is made by building the program.
TEST(DesktopInstallRules, BuildingTheProgramMakesEveryFileTheInstallCopies) {
    const std::string ninja = QUORVANE_NINJA;
    if (ninja.empty()) GTEST_SKIP() << "the build graph is read from Ninja's files";
    const fs::path build = fs::canonical(buildFolder());
    const auto commands = [&](const std::string& target) {
        const Ran ran = run(ninja, {"-t", "commands", target}, QProcessEnvironment::systemEnvironment(), build);
        EXPECT_EQ(ran.exitCode, 0) << ran.output;
        return lines(ran.output);
    };
    const auto forProgram = commands("quorvane");
    const std::set<std::string> programCommands(forProgram.begin(), forProgram.end());

    const auto files = installedBuildFiles(build);
    std::vector<std::string> named;
    for (const auto& file : files) named.push_back(file.string());
    // The scripts were read: they name the program.
    ASSERT_NE(std::find(files.begin(), files.end(), build / "app/ui/shell/quorvane"), files.end()) << joined(named);
    for (const auto& file : files) {
        const std::string relative = file.lexically_relative(build).string();
        // A file no build step makes was written when the build was configured.
        const Ran query = run(ninja, {"-t", "query", relative}, QProcessEnvironment::systemEnvironment(), build);
        if (query.exitCode != 0 || query.output.find("\n  input: ") == std::string::npos) continue;
        const auto making = commands(relative);
        ASSERT_FALSE(making.empty()) << relative;
        EXPECT_TRUE(programCommands.contains(making.back())) << relative << " is made by another target: " << making.back();
    }
}

TEST_F(DesktopInstall, TheDesktopEntryAndMetainfoPassTheirValidators) {
    const fs::path entry = prefix() / ("share/applications/" + id + ".desktop");
    const fs::path metainfo = prefix() / ("share/metainfo/" + id + ".metainfo.xml");
    EXPECT_EQ(validationProblems(entry), std::vector<std::string>{});
    EXPECT_EQ(validationProblems(metainfo), std::vector<std::string>{});

    // What the desktop reads to start the program, show it and file it.
    const auto entryLines = lines(readText(entry));
    for (const auto& expected : std::vector<std::string>{"Exec=quorvane", "Icon=" + id, "Categories=AudioVideo;Audio;Recorder;", "StartupNotify=true",
          "X-GNOME-UsesNotifications=true"}) {
        EXPECT_NE(std::find(entryLines.begin(), entryLines.end(), expected), entryLines.end()) << expected;
    }
    const std::string text = readText(metainfo);
    for (const auto& expected : std::vector<std::string>{"<id>" + id + "</id>",
                                                         "<launchable type=\"desktop-id\">" + id + ".desktop</launchable>",
                                                         "<release version=\"" QUORVANE_VERSION "\"",
                                                         "<project_license>GPL-3.0-or-later</project_license>"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

// Every library the installed program links is named on the Acknowledgements
// page with the licence of Debian's build: a GPL build of FFmpeg or FFTW makes
// the whole program's licence the GPL's.
TEST_F(DesktopInstall, TheAcknowledgementsNameEveryLinkedLibraryWithDebiansLicence) {
    struct Library {
        const char* soname;   // prefix of the NEEDED entry
        const char* name;     // its bold name on the page
        const char* licence;  // on the same line, as Debian's copyright file gives it
    };
    const std::vector<Library> libraries = {
        {"libQt6", "Qt 6", "LGPL 3"},          {"libavformat", "FFmpeg", "GPL 2 or later"},
        {"libavcodec", "FFmpeg", "GPL 2 or later"}, {"libavutil", "FFmpeg", "GPL 2 or later"},
        {"libswresample", "FFmpeg", "GPL 2 or later"},  {"libfftw3", "FFTW", "GPL 2 or later"},
        {"libpulse", "PulseAudio client libraries", "LGPL 2.1"}, {"libsndfile", "libsndfile", "LGPL 2.1"},
        {"libsoxr", "libsoxr", "LGPL 2.1"},    {"libsystemd", "libsystemd", "LGPL 2.1"},
        {"libcrypto", "OpenSSL", "Apache"},    {"libssl", "OpenSSL", "Apache"},
        {"libopenblas", "OpenBLAS", "BSD 3"},  {"libprotobuf", "Protocol Buffers", "BSD 3"},
        {"libpocketsphinx", "PocketSphinx", "BSD 2"}, {"libsphinxbase", "SphinxBase", "BSD 2"},
        {"libicu", "ICU", "Unicode"},          {"libcurl", "libcurl", "curl"},
        {"libX11", "Xlib", "MIT"},             {"libpugixml", "pugixml", "MIT"},
        {"libsodium", "libsodium", "ISC"},     {"libz.", "zlib", "zlib"},
        {"libsqlite3", "SQLite", "public domain"},
    };
    const std::set<std::string> system = {"libc.so", "libm.so", "libstdc++.so", "libgcc_s.so", "ld-linux"};
    const Ran elf = run("readelf", {"-d", (prefix() / "bin/quorvane").string()});
    ASSERT_EQ(elf.exitCode, 0) << elf.output;
    const std::string page = readText(test_support::besideProgram(QUORVANE_ACKNOWLEDGEMENTS));
    ASSERT_FALSE(page.empty());
    const auto pageLine = [&](const std::string& name) {
        for (const auto& line : lines(page)) {
            if (line.find("**" + name + "**") != std::string::npos) return line;
        }
        return std::string();
    };
    int needed = 0;
    std::set<std::string> linked;
    for (const auto& line : lines(elf.output)) {
        const auto open = line.find("Shared library: [");
        if (open == std::string::npos) continue;
        ++needed;
        const std::string soname = line.substr(open + 17, line.find(']', open) - open - 17);
        if (std::any_of(system.begin(), system.end(), [&](const std::string& s) { return soname.starts_with(s); })) continue;
        const auto library = std::find_if(libraries.begin(), libraries.end(),
                                          [&](const Library& l) { return soname.starts_with(l.soname); });
        if (library == libraries.end()) {
            ADD_FAILURE() << soname << " is linked but has no row here or on the Acknowledgements page";
            continue;
        }
        linked.insert(library->name);
        const std::string text = pageLine(library->name);
        EXPECT_NE(text.find(library->licence), std::string::npos) << soname << ": " << (text.empty() ? "not on the page" : text);
    }
    EXPECT_GT(needed, 10) << elf.output;

    // And no other: a library the page names first on its line is linked, or compiled in
    // (its namespace among the program's symbols).
    const std::map<std::string, std::string> compiledIn = {{"JSON for Modern C++", "nlohmann::"}};
    const Ran symbols = run("nm", {"-C", (prefix() / "bin/quorvane").string()});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.output.substr(0, 200);
    for (const auto& line : lines(page)) {
        if (!line.starts_with("- **")) continue;
        const std::string name = line.substr(4, line.find("**", 4) - 4);
        if (linked.contains(name)) continue;
        const auto inside = compiledIn.find(name);
        EXPECT_TRUE(inside != compiledIn.end() && symbols.output.find(inside->second) != std::string::npos)
            << name << " is on the Acknowledgements page but neither linked nor compiled in";
    }
    EXPECT_NE(page.find("GNU General Public License, version 3 or later"), std::string::npos);
}

// The checks above would pass whatever the validators say unless their
// warnings, which desktop-file-validate reports with exit status 0, count.
TEST_F(DesktopInstall, AWarningOfEitherValidatorIsAProblem) {
    struct Case {
        const char* name;
        std::string file;
        std::string from;
        std::string to;
        const char* reported;
    };
    const Case cases[] = {
        {"a deprecated key", "share/applications/" + id + ".desktop", "Terminal=false",
         "Terminal=false\nEncoding=UTF-8", "deprecated"},
        {"an unknown category", "share/metainfo/" + id + ".metainfo.xml", "<content_rating",
         "<categories><category>Meetings</category></categories><content_rating", "category-invalid"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const fs::path original = prefix() / testCase.file;
        std::string text = readText(original);
        const auto at = text.find(testCase.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, testCase.from.size(), testCase.to);
        const fs::path broken = scratch->path() / original.filename();
        std::ofstream(broken, std::ios::binary) << text;

        const auto problems = validationProblems(broken);
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_NE(problems[0].find(testCase.reported), std::string::npos) << problems[0];
    }
}

// One package per test program, shared by its tests.
class DebianPackage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<platform::TemporaryFolder>("quorvane-deb-");
        const fs::path output = scratch->path() / "package";
        packed = run(QUORVANE_CPACK, {"-G", "DEB", "-B", output.string()}, QProcessEnvironment::systemEnvironment(),
                     buildFolder());
        for (const auto& item : fs::directory_iterator(output)) {
            if (item.path().extension() == ".deb") package = item.path();
        }
        if (!package.empty()) unpacked = run("dpkg", {"-x", package.string(), root().string()});
    }
    static void TearDownTestSuite() { scratch.reset(); }

    void SetUp() override {
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
        ASSERT_FALSE(package.empty()) << packed.output;
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    }

    static fs::path root() { return scratch->path() / "root"; }
    static std::string field(const std::string& name) {
        const Ran ran = run("dpkg-deb", {"--field", package.string(), name});
        return ran.output.substr(0, ran.output.find_last_not_of('\n') + 1);
    }

    static inline std::unique_ptr<platform::TemporaryFolder> scratch;
    static inline Ran packed;
    static inline Ran unpacked;
    static inline fs::path package;
};

TEST_F(DebianPackage, HoldsTheApplicationUnderUsrAndNothingElse) {
    EXPECT_EQ(field("Package"), "quorvane");
    EXPECT_EQ(field("Version"), QUORVANE_VERSION);
    expectApplicationFiles(root() / "usr");

    EXPECT_EQ(pathsBelow(root()), applicationPaths("usr"));
}

// What breaks the rules of Debian's machine-readable copyright format in `text`:
// a header naming the format and the program, then Files paragraphs with a
// Copyright and a License each, and every licence's terms given, in its Files
// paragraph or in a License paragraph of its own.
std::vector<std::string> copyrightProblems(const std::string& text) {
    using Paragraph = std::map<std::string, std::vector<std::string>>;  // field: first line, continuation lines
    std::vector<Paragraph> paragraphs(1);
    std::vector<std::string> problems;
    std::string field;
    for (const auto& line : lines(text)) {
        if (line.empty()) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else if (line[0] == ' ' || line[0] == '\t') {
            if (field.empty()) problems.push_back("a continuation line without a field: " + line);
            else paragraphs.back()[field].push_back(line);
        } else if (const auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
            field = line.substr(0, colon);
            const auto value = line.find_first_not_of(' ', colon + 1);
            paragraphs.back()[field] = {value == std::string::npos ? std::string() : line.substr(value)};
        } else {
            problems.push_back("not a field: " + line);
        }
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    if (paragraphs.empty()) return {"no paragraphs"};
    const auto first = [](const Paragraph& paragraph, const std::string& name) {
        const auto found = paragraph.find(name);
        return found == paragraph.end() ? std::string("<none>") : found->second.front();
    };
    if (first(paragraphs[0], "Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        problems.push_back("the header's Format is " + first(paragraphs[0], "Format"));
    if (first(paragraphs[0], "Upstream-Name") != "Quorvane")
        problems.push_back("the header's Upstream-Name is " + first(paragraphs[0], "Upstream-Name"));
    std::set<std::string> withTerms;
    std::set<std::string> named;
    bool anyFiles = false;
    for (std::size_t i = 1; i < paragraphs.size(); ++i) {
        const Paragraph& paragraph = paragraphs[i];
        const bool files = paragraph.contains("Files");
        anyFiles = anyFiles || files;
        if (files && (!paragraph.contains("Copyright") || first(paragraph, "Copyright").empty()))
            problems.push_back("the Files paragraph " + first(paragraph, "Files") + " has no Copyright");
        const auto licence = paragraph.find("License");
        if (licence == paragraph.end() || licence->second.front().empty()) {
            problems.push_back("paragraph " + std::to_string(i + 1) + " names no licence");
            continue;
        }
        if (licence->second.size() > 1) withTerms.insert(licence->second.front());
        if (files) {
            named.insert(licence->second.front());
        } else if (licence->second.size() == 1) {
            problems.push_back("the License paragraph " + licence->second.front() + " has no terms");
        }
    }
    if (!anyFiles) problems.push_back("no Files paragraph");
    for (const auto& licence : named) {
        if (!withTerms.contains(licence)) problems.push_back("the licence " + licence + " has no terms");
    }
    return problems;
}

TEST_F(DebianPackage, CarriesACopyrightFileInDebiansMachineReadableFormat) {
    const fs::path file = root() / "usr/share/doc/quorvane/copyright";
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
    const std::string text = readText(file);
    EXPECT_EQ(copyrightProblems(text), std::vector<std::string>{}) << text;
    // The program's own paragraph gives the licence that fits what it links, with its terms.
    EXPECT_NE(text.find("Files: *\n"), std::string::npos) << text;
    EXPECT_NE(text.find("License: GPL-3.0-or-later\n This program is free software"), std::string::npos) << text;
    EXPECT_NE(text.find("\n .\n On Debian systems, the complete text of the GNU General Public License version 3"), std::string::npos) << text;
}

// The check of the copyright file finds what breaks the format.
TEST(CopyrightFormat, AFileMissingWhatTheFormatAsksForHasAProblem) {
    const std::string valid =
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: Quorvane\n"
        "\n"
        "Files: *\n"
        "Copyright: 2026 Somebody\n"
        "License: Expat\n"
        "\n"
        "License: Expat\n"
        " The terms.\n";
    ASSERT_EQ(copyrightProblems(valid), std::vector<std::string>{});
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* reported;
    };
    const Case cases[] = {
        {"another format", "copyright-format/1.0/", "copyright-format/0.1/", "Format"},
        {"another program", "Upstream-Name: Quorvane", "Upstream-Name: Other", "Upstream-Name"},
        {"files without their copyright", "Copyright: 2026 Somebody\n", "", "has no Copyright"},
        {"files without their licence", "Copyright: 2026 Somebody\nLicense: Expat\n", "Copyright: 2026 Somebody\n",
         "names no licence"},
        {"a licence without its terms", "\n\nLicense: Expat\n The terms.\n", "\n", "the licence Expat has no terms"},
        {"a line that is no field", "Copyright: 2026 Somebody\n", "Copyright: 2026 Somebody\nno field here\n",
         "not a field"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::string broken = valid;
        const auto at = broken.find(testCase.from);
        ASSERT_NE(at, std::string::npos);
        broken.replace(at, testCase.from.size(), testCase.to);
        const auto problems = copyrightProblems(broken);
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_NE(problems[0].find(testCase.reported), std::string::npos) << problems[0];
    }
}

// The package names of Depends fields (one a line), one list per dependency
// (its alternatives), without versions or architectures.
std::vector<std::vector<std::string>> dependencies(const std::string& field) {
    std::vector<std::vector<std::string>> result(1);
    std::string name;
    bool inName = true;
    for (const char c : field + ",") {
        if (c == ',' || c == '|' || c == '\n') {
            if (!name.empty()) result.back().push_back(name);
            if (c != '|' && !result.back().empty()) result.emplace_back();
            name.clear();
            inName = true;
        } else if (c == ' ' || c == '(' || c == ':') {
            inName = inName && name.empty();
        } else if (inName) {
            name += c;
        }
    }
    result.pop_back();
    return result;
}

TEST_F(DebianPackage, DependsOnThePackageOfEveryLibraryTheProgramLoadsAndOnWhatItRuns) {
    std::set<std::string> depends;
    for (const auto& alternatives : dependencies(field("Depends"))) depends.insert(alternatives.begin(), alternatives.end());
    for (const char* program : {"pulseaudio-utils", "zip", "pocketsphinx-en-us", "xdg-utils"}) {
        EXPECT_TRUE(depends.contains(program)) << program;
    }
    // A library that several packages offer as alternatives (OpenBLAS's builds)
    // is depended on through the package that chooses among them.
    std::set<std::string> chosenAmong;
    std::vector<std::string> installed{"-W", "-f", "${Depends}\n"};
    installed.insert(installed.end(), depends.begin(), depends.end());
    for (const auto& alternatives : dependencies(run("dpkg-query", installed).output)) {
        if (alternatives.size() > 1) chosenAmong.insert(alternatives.begin(), alternatives.end());
    }

    const fs::path program = root() / "usr/bin/quorvane";
    const Ran linked = run("ldd", {program.string()});
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_EQ(linked.output.find("not found"), std::string::npos) << linked.output;
    const Ran dynamic = run("objdump", {"-p", program.string()});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output;

    // Where the loader finds each library: "\tlibname.so.1 => /usr/lib/.../libname.so.1 (0x...)",
    // or "\t/lib64/ld-linux-x86-64.so.2 (0x...)" for the loader itself.
    std::map<std::string, std::string> loaded;
    for (const auto& line : lines(linked.output)) {
        std::istringstream words(line);
        std::string first, second, third;
        words >> first >> second >> third;
        if (second == "=>") loaded[first] = third;
        if (first.starts_with("/")) loaded[fs::path(first).filename().string()] = first;
    }

    // Each library the program names, with the paths the package database may
    // know it by: as the loader found it, the file a link (an alternative) ends
    // at, each with and without /usr (the library folders are merged).
    std::vector<std::pair<std::string, std::vector<std::string>>> libraries;
    std::vector<std::string> query{"-S"};
    for (const auto& line : lines(dynamic.output)) {
        std::istringstream words(line);
        std::string tag, library;
        if (!(words >> tag >> library) || tag != "NEEDED") continue;
        ASSERT_TRUE(loaded.contains(library)) << library << "\n" << linked.output;
        const std::string path = loaded[library];
        std::vector<std::string> paths;
        for (const std::string& found : {path, fs::canonical(path).string()}) {
            paths.push_back(found);
            paths.push_back(found.starts_with("/usr/") ? found.substr(4) : "/usr" + found);
        }
        query.insert(query.end(), paths.begin(), paths.end());
        libraries.emplace_back(library, paths);
    }
    EXPECT_GT(libraries.size(), 10u);

    // One query for all: "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6" per path it knows.
    std::map<std::string, std::string> owners;
    for (const auto& line : lines(run("dpkg", query).output)) {
        const auto separator = line.find(": /");
        if (separator == std::string::npos || line.starts_with("dpkg")) continue;
        owners[line.substr(separator + 2)] = line.substr(0, line.find(':'));
    }
    for (const auto& [library, paths] : libraries) {
        const auto owner = std::find_if(paths.begin(), paths.end(), [&](const auto& path) { return owners.contains(path); });
        ASSERT_NE(owner, paths.end()) << library << " belongs to no package: " << joined(paths);
        const std::string& package = owners[*owner];
        EXPECT_TRUE(depends.contains(package) || chosenAmong.contains(package)) << library << " comes from " << package;
    }
}

TEST_F(DebianPackage, ItsProgramStartsMakesItsLoginItemStartItAndEndsCleanlyOnSigterm) {
    test_support::qt::ensureApplication();
    // Private folders, no display, no session bus and no sound server: the
    // program must start without any of them.
    const fs::path home = scratch->path() / "home";
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XCTestConfigurationFilePath"}) environment.remove(name);
    const auto set = [&](const char* name, const fs::path& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        environment.insert(name, QString::fromStdString(folder.string()));
    };
    set("HOME", home);
    set("XDG_DATA_HOME", home / "data");
    set("XDG_STATE_HOME", home / "state");
    set("XDG_CONFIG_HOME", home / "config");
    set("XDG_CACHE_HOME", home / "cache");
    set("XDG_RUNTIME_DIR", home / "runtime");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Ticked by a copy in a build folder: the installed program makes the entry start itself.
    const fs::path program = root() / "usr/bin/quorvane";
    const fs::path entry = home / "config/autostart" / (id + ".desktop");
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/src/build/app/ui/shell/quorvane "
                            "--login-item\nX-GNOME-Autostart-enabled=true\n";
    environment.insert("PULSE_SERVER", QString::fromStdString("unix:" + (home / "no-sound-server").string()));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (home / "no-bus").string()));

    QProcess running;
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(QString::fromStdString(program.string()), QStringList{});
    ASSERT_TRUE(running.waitForStarted()) << running.errorString().toStdString();
    const fs::path log = home / "state/Quorvane/logs/Quorvane.log";
    const bool launched = processEventsUntil(
        [&] {
            return readText(log).find("notice [app] launch") != std::string::npos ||
                   running.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(30));
    ASSERT_EQ(running.state(), QProcess::Running) << readText(log);
    ASSERT_TRUE(launched) << readText(log);

    const std::string exec = "\nExec=" + program.string() + " --login-item\n";
    EXPECT_NE(readText(entry).find(exec), std::string::npos) << readText(entry);

    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_NE(readText(log).find("notice [app] quit"), std::string::npos) << readText(log);
}

}  // namespace
