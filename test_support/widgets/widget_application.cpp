#include "test_support/widgets/widget_application.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>

namespace test_support::widgets {
namespace {

std::filesystem::path& folder() {
    static std::filesystem::path value;
    return value;
}

void makePrivateFolders() {
    char pattern[] = "/tmp/quorvane-widget-tests-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder() = pattern;
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const auto path = folder() / name;
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(name, path.c_str(), 1);
    }
}

}  // namespace

const std::filesystem::path& privateFolder() { return folder(); }

int runWidgetTests(int argc, char** argv, const char* platform, const char* scaleFactor) {
    makePrivateFolders();
    setenv("QT_QPA_PLATFORM", platform, 1);
    setenv("QT_SCALE_FACTOR", scaleFactor, 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_FONT_DPI");
    // Qt and ICU both read the locale from here; the machine need not have it generated.
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    tzset();

    int result = 0;
    {
        QApplication application(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
    return result;
}

}  // namespace test_support::widgets
