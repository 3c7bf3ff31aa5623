// Command lines inside English text: options, paths and settings are left as written on
// the sentence route, so they come back; an equation beside them is still read.
#include <gtest/gtest.h>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(TnEnglishCommandLines, KeepsOptionsAndPathsAsWrittenSoTheyComeBack) {
    const char* const cases[] = {
        "Build it with --prefix=/opt/tools and run make.",
        "Configure with --enable-shared=no --with-zlib=/usr/local now.",
        "Pass -Wformat=2 -Werror=format-security to gcc.",
        "Run it as ExecStart=-/usr/sbin/tool -d here.",
        "The ports are --from=8000 --to=9000 by default.",
        "Pack it with --exclude=build/* and --owner=root.",
        "Start it with --jobs=4 --with-tls=gnu2 once.",
    };
    verbalith::tests::expectKeptByRouteAndBack(roro_tn_normalize_sentence_lang, cases);
}

// An option's digits are part of its name on both routes ("--ipv6-only" is no "ipv six").
TEST(TnEnglishCommandLines, KeepsOptionsWithDigitsWholeOnBothRoutes) {
    const char* const cases[] = {
        "Pass --ipv6-only to bind.",
        "It needs --utf8-names, see above.",
        "(see --x11-forwarding)",
        "Set -fstack-protector-strong -D_FORTIFY_SOURCE=2 too.",
        "Compile with -O3 for speed.",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("The -5 option", "en")), "The minus five option");
}

// A package's name with its version glued to it and a part after a hyphen is one name
// on both routes; a version glued to a name alone is still read.
TEST(TnEnglishCommandLines, KeepsAPackagesNameWithItsVersionWholeOnBothRoutes) {
    const char* const cases[] = {
        "Install liblua5.2-dev today.",
        "The libgtk2.0-bin package is small.",
        "gstreamer1.0-plugins-good is installed.",
        "Install guile2.2-libs and guile3.0-dev.",
        "Pin llvm14.0-tools to testing.",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    EXPECT_EQ(take(roro_tn_fst("The python3.11 release.", "en")), "The python three point one one release.");
}

// A name set to a value is a command line's or a file's text on both routes.
TEST(TnEnglishCommandLines, KeepsSettingsAsWrittenOnBothRoutes) {
    const char* const cases[] = {
        "The entry says unstable; urgency=medium",
        "Use CFLAGS=-O3 to build.",
        "Run it with LANG=C in the shell.",
        "Set _TIME_BITS=64.",
        "Add GRUB_TIMEOUT=5 to the file.",
        "Write bs=1M count=10 to copy.",
        "Pass spectre_v2=ibrs on boot.",
        "Keep UplinkInterface=enp1s0 there.",
        "The file has MONITOR_EXIT_STATUS=0 now.",
        "Try of=/dev/sdb1 next.",
    };
    verbalith::tests::expectKeptOnEveryRoute(cases);
    // A setting without its value, and a one-letter name's equation, are still said.
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("Leave KeepAlive= empty.", "en")), "Leave KeepAlive equals empty.");
    EXPECT_EQ(take(roro_tn_normalize_sentence_lang("so x=5 here", "en")), "so x equals five here");
}

TEST(TnEnglishCommandLines, StillReadsAnEquationInASentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"We know that 2+3=5 here.", "We know that two plus three equals five here."},
        {"so x=-4 and y = 2", "so x equals minus four and y equals two"},
        {"then a*b=c holds", "then a times b equals c holds"},
    };
    verbalith::tests::expectEachGives(roro_tn_normalize_sentence_lang, cases, "en");
}

// A "$" that opens a line before a command is the shell's prompt: both routes keep it,
// and the line comes back; before an amount it is still the currency.
TEST(TnEnglishCommandLines, KeepsAShellsPromptOnBothRoutes) {
    const char* const trips[] = {
        "$ sudo apt update",
        "$ cd /usr/lib/libreoffice/program",
        "$ ls -l",
        "$ git status",
        "$ echo hello",
        "$ export PATH",
        "$ man bash",
        "$ tar xf archive.tar",
        "$ sudo service lightdm start",
    };
    verbalith::tests::expectBothRoutesComeBack(trips, false);
    const std::pair<const char*, const char*> amounts[] = {
        {"$ 5 is the price", "five dollars is the price"},
        {"$ .5 is the price", "fifty cents is the price"},
        {"+ Add a field", "+ Add a field"},
    };
    verbalith::tests::expectEachGives(roro_tn_normalize_sentence_lang, amounts, "en");
}

}  // namespace
