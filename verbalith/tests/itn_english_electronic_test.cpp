// English spoken-to-written e-mail and web addresses.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/electronic.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace verbalith::itn::en {
namespace {

using verbalith::tests::take;

TEST(ItnEnglishElectronic, WritesAddresses) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"first dot last at alpha dot beta", "first.last@alpha.beta"},
        {"t o p at q mail dot beta", "t0p@qmail.beta"},
        {"support underscore team at alpha dot co dot uk", "support_team@alpha.co.uk"},
        {"h t t p s colon slash slash alpha dot beta slash docs", "https://alpha.beta/docs"},
        {"http colon slash slash alpha dash beta dot net", "http://alpha-beta.net"},
        {"w w w dot alpha dot org", "www.alpha.org"},
        {"w w w. alpha dot beta", "www.alpha.beta"},
        // As the written-to-spoken side says it: "WWW" one word, also after a scheme.
        {"WWW dot alpha dot org", "www.alpha.org"},
        {"HTTPS colon slash slash WWW dot alpha dot org slash doc", "https://www.alpha.org/doc"},
        {"alpha dot beta", "alpha.beta"},
        {"alpha dot beta is great", "alpha.beta is great"},
        {"alpha dot x is great", "alpha.xisgreat"},
        {"x ray dot beta", "xray.beta"},
        {"x dot beta", "x.beta"},
        {"dot info at alpha dot beta", "dot info@alpha.beta"},
        {"Alpha dot BETA", "Alpha.BETA"},
        {"one two three at alpha dot beta", "123@alpha.beta"},
        {"meet me at noon", std::nullopt},
        {"info at alpha", std::nullopt},
        {"hello there", std::nullopt},
        // Lower-casing "\xC3\x89" changes nothing in length, but "\xE2\x84\xAA" (Kelvin sign) does.
        {"\xE2\x84\xAA dot beta", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(electronic::parse(spoken), written) << spoken;
    EXPECT_EQ(electronic::parse_domain_part_with_case("alpha dot beta 3x of"), "alpha.beta 3x of");
}

TEST(ItnEnglishElectronic, AWindowIsAnAddressOnlyWhenItHoldsNothingElse) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"john dot smith at gmail dot com", "john.smith@gmail.com"},
        {"t o p at q mail dot beta", "t0p@qmail.beta"},
        {"w w w dot alpha dot org", "www.alpha.org"},
        {"john one two at alpha dot beta", "john12@alpha.beta"},
        // Words of the sentence before or after the address would be glued into it.
        {"is john dot smith at gmail dot com", std::nullopt},
        {"visit w w w dot alpha dot org", std::nullopt},
        {"alpha dot beta tomorrow", std::nullopt},
        {"alpha dot beta is great", std::nullopt},
        {"me at j o h n at alpha dot beta", std::nullopt},
        // A bracket opens the address after the words before it.
        {"Haugh two (jfh at example dot com", std::nullopt},
        // A spoken symbol at either end belongs to the sentence.
        {"a dot", std::nullopt},
        {"dot com", std::nullopt},
        // The article before the word "dot", unless a domain's or a file's ending follows.
        {"a dot matrix", std::nullopt},
        {"A dot shows", std::nullopt},
        {"a dot here", std::nullopt},
        {"a dot txt", "a.txt"},
        {"a dot com", "a.com"},
        {"a dot html", "a.html"},
        {"a dot smith at mail dot com", "a.smith@mail.com"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(electronic::parse_whole_address(spoken), written) << spoken;
    const char* const prose[] = {"A dot matrix printer is loud.", "Print on a dot matrix printer.", "I put a dot here.",
                                 "Use a dot product here.", "Open a.txt now."};
    verbalith::tests::expectBothRoutesComeBack(prose, false);
}

// The capitals the written-to-spoken side says (an ending, a scheme, an extension) are no
// capitals of the address; a path keeps its own and writes its underscores.
TEST(ItnEnglishElectronic, WritesTheCapitalsOfTheSpokenFormInLowerCase) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"me at example dot XYZ", "me@example.xyz"},
        {"leitner at inf dot fu dash berlin dot DE", "leitner@inf.fu-berlin.de"},
        {"WWW dot example dot FR slash accueil", "www.example.fr/accueil"},
        {"example dot UK", "example.uk"},
        {"FTP colon slash slash FTP dot gnu dot org slash gnu", "ftp://ftp.gnu.org/gnu"},
        {"HTTPS colon slash slash a dot b slash docs slash index dot HTML", "https://a.b/docs/index.html"},
        {"HTTPS colon slash slash a dot b slash Main underscore Page", "https://a.b/Main_Page"},
        {"HTTP colon slash slash a dot b slash a underscore b tilde c", "http://a.b/a_b~c"},
        {"HTTP colon slash slash samba dot org slash FTP slash tridge", "http://samba.org/ftp/tridge"},
        // A letter before a digit's word is no word of its own ("v six" is v6).
        {"HTTPS colon slash slash a dot b slash v six dot x", "https://a.b/v6.x"},
        // Between marks, or after one in a web address, a stop word is a label.
        {"HTTP colon slash slash plee dash the dash bear dot net", "http://plee-the-bear.net"},
        {"HTTP colon slash slash cr dot yp dot to", "http://cr.yp.to"},
        {"HTTP colon slash slash a dot b slash c for it", "http://a.b/c for it"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(electronic::parse(spoken), written) << spoken;
    // A word before "at" and a web address is no e-mail address.
    EXPECT_EQ(electronic::parse_whole_address("lives at HTTPS colon slash slash a dot b"), std::nullopt);
    EXPECT_EQ(electronic::parse_whole_address("HTTP colon slash slash a dot org slash"), "http://a.org/");
    EXPECT_EQ(electronic::parse_whole_address("a dot org slash"), std::nullopt);
}

// A file name with underscores said like a domain ("pam underscore unix dot so") writes
// its underscores: they were glued in as words ("pamunderscoreunix.so").
TEST(ItnEnglishElectronic, AFileNameSaidLikeADomainWritesItsUnderscores) {
    const std::pair<const char*, const char*> cases[] = {
        {"load pam underscore limits dot so at login", "load pam_limits.so at login"},
        {"run update underscore grub dot sh after the change", "run update_grub.sh after the change"},
        {"the script build underscore all underscore targets dot py takes a while",
         "the script build_all_targets.py takes a while"},
        {"open config underscore local dot ini in the editor", "open config_local.ini in the editor"},
        {"the log goes to error underscore log dot txt each night", "the log goes to error_log.txt each night"},
        // Outside a name the word stays a word.
        {"press the underscore key twice", "press the underscore key twice"},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// E-mail and web addresses of real text, read aloud on both written-to-spoken routes and
// written back: each comes back as it was, a long one past the longest window too.
TEST(ItnEnglishElectronic, AddressesOfASentenceComeBackFromBothReadings) {
    const char* const cases[] = {
        "Write to leitner@inf.fu-berlin.de for a copy.",
        "Ask info@example.xyz about it.",
        "Contact root@localhost.localdomain today.",
        "See https://example.org/docs/index.html for more.",
        "Try www.example.fr/accueil for French.",
        "Read https://wiki.example.com/Main_Page today.",
        "The page https://example.com/user_guide/setup.html explains it.",
        "See http://example.com/a_b_c for it.",
        "It lives at https://github.com/torvalds/linux now.",
        "Homepage: https://www.gnu.org/software/make/",
        "Homepage: http://www.openssl.org/",
        "Get ftp://ftp.gnu.org/gnu/emacs/",
        "Docs at https://docs.python.org/3/library/os.html now.",
        "See https://github.com/taku910/mecab/pull/24 for it.",
        "See https://www.kernel.org/pub/linux/kernel/v6.x/ChangeLog-6.1.164",
        "Homepage: http://plee-the-bear.sourceforge.net/",
        "Homepage: https://github.com/e2guardian/e2guardian",
        "-- John Smith 3 (js@example.com), on mail",
        "Mail room 12 (room@example.org) today.",
        // A closing slash, then prose: the stop word after it is no folder.
        "See http://example.org/docs/ for more.",
        "Open http://localhost:8080/ to see it.",
        "Get it from https://ftp.debian.org/debian/ and install it.",
        "Visit https://example.org/blog/ on Monday.",
        "Read https://www.kernel.org/doc/ or the man pages.",
        "Read Alice's https://example.org/guide/ and https://example.net by Bob.",
    };
    for (const char* written : cases) {
        for (const std::string& spoken : {take(roro_tn_normalize_sentence_lang(written, "en")), take(roro_tn_fst(written, "en"))}) {
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), written) << spoken;
        }
    }
}

// A numeric address is said digit by digit with "dot" between its groups on both routes
// (the grammar route read it as a telephone number), and comes back apart from the words
// around it, "at" before it a word.
TEST(ItnEnglishElectronic, NumericAddressesComeBackApartFromTheirWords) {
    const char* const cases[] = {
        "Point the client at 172.16.4.20 instead.",
        "Traffic from 203.0.113.7 was dropped.",
        "The host 198.51.100.23 answers pings.",
        "A router at 192.168.10.1 hands out leases.",
        "Bind the daemon to 127.0.0.1 only.",
        "Set the mask 255.255.252.0 on both ends.",
        "The record says A 192.0.2.44 today.",
        "Our printer 10.1.2.3 stopped.",
        "Allow 0.0.0.0 port 80 through.",
    };
    for (const char* written : cases) {
        const std::string spoken = take(roro_tn_normalize_sentence_lang(written, "en"));
        EXPECT_EQ(take(roro_tn_fst(written, "en")), spoken) << written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), written) << spoken;
    }
    // A label glued to its digits, and an e-mail address, stay as they were.
    const std::pair<const char*, const char*> read[] = {
        {"mail two go dot com", "mail2go.com"},
        {"the server one dot example dot com here", "the server1.example.com here"},
        {"write to bob at example dot com", "write to bob@example.com"},
        {"the version one dot two dot three here", "the version 1.2.3 here"},
        // A block's prefix length is said as a number.
        {"one nine two dot one six eight dot zero dot zero slash sixteen", "192.168.0.0/16"},
        {"the block one zero dot zero dot zero dot zero slash twenty four is ours", "the block 10.0.0.0/24 is ours"},
        {"route one seven two dot one six dot zero dot zero slash twelve via it", "route 172.16.0.0/12 via it"},
        {"one zero dot zero dot zero dot one slash eight", "10.0.0.1/8"},
        {"one nine two dot one six eight dot zero dot one slash thirty two and more", "192.168.0.1/32 and more"},
        {"two zero three dot zero dot one one three dot zero slash twenty five", "203.0.113.0/25"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// A block of addresses stays as written on both routes (the grammar route said its
// groups as numbers and its prefix as a fraction's denominator).
TEST(ItnEnglishElectronic, AddressBlocksStayAsWritten) {
    const char* const cases[] = {
        "Use 192.168.0.0/16 here.",          "The net 192.168.1.0/24 is local.",  "Add 172.16.0.0/12 and 10.0.0.0/8.",
        "Block 203.0.113.0/24 at the edge.", "Allow 198.51.100.0/25 only.",       "The host 10.1.2.3/32 is pinned.",
        "Route 100.64.0.0/10 via the carrier.", "Deny 0.0.0.0/0 by default.",     "Split 10.20.30.0/23 in halves.",
        "Mask 192.0.2.128/26 for the lab.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true);
}

// An address with its "@" spelled "AT" on purpose in prose comes back so; "at" said in
// lower case, or in a line all in capitals, still joins the address.
TEST(ItnEnglishElectronic, AnAtSpelledInCapitalsStaysAWord) {
    const char* const cases[] = {
        "Maintained by Jane Roe (jroe AT example.org)",
        "Send patches to bugs AT freedesktop.org please.",
        "Contact: webmaster AT gnome.org",
        "Report problems to help AT lists.example.com.",
        "Copyright 2011 Bob Jones (bjones AT mail.kde.org)",
        "Mail me at tom AT site.net if it breaks.",
        "Thanks to anna.k AT posteo.de for the translation",
        "Ported by Lee Wong (lwong AT gmx.net), thanks!",
        "Email: j.doe AT uni-bonn.de",
        // Austria's ending in capitals is no "@".
        "See http://www.gibraltar.at/ (a firewall on a live CD).",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> read[] = {
        {"write to bob at example dot com", "write to bob@example.com"},
        {"write to BOB AT EXAMPLE DOT COM", "write to BOB@example.com"},
        {"ask sam at lists dot example dot org", "ask sam@lists.example.org"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// An article and a word after "at" are prose's: no host is said so, and the file's
// name after them is read alone. Spelled letters after "at" still make an address.
TEST(ItnEnglishElectronic, AnArticleAfterAtJoinsNoAddress) {
    const char* const cases[] = {
        "The file is kept at a shared-folder.txt path.",
        "Point the browser at an index-page.html file.",
        "Look at a backup-list.txt file now.",
        "It stops at a short-name.conf entry.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> read[] = {
        {"write to jane at example dot org", "write to jane@example.org"},
        {"write to a at example dot com", "write to a@example.com"},
        {"mail abc at a b c dot com", "mail abc@abc.com"},
        {"using the package at packages dot example dot org address", "using the package@packages.example.org address"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// A noun a determiner opens before "at" and a host is prose's ("the guide at
// docs.example.org"); a user part comes alone, or names the address after the host.
TEST(ItnEnglishElectronic, ANounOpenedByADeterminerIsNoUserPart) {
    const char* const cases[] = {
        "Read the guide at docs.example.org for details.",
        "Use the search feature at maps.example.net to find a street.",
        "Browse the mailing list archive at lists.example.com.",
        "You can report problems with the tracker at bugs.kde.org.",
        "The project's home page at www.example.org has screenshots.",
        "The forum at discourse.gnome.org answers questions.",
        "Use the \u201cQuote Lookup\u201d service at quotes.example.com.",
        "Use the \"Quote Lookup\" service at quotes.example.com.",
        "You can do so by using the package@packages.qa.debian.org email address.",
        "Send mail to help@example.org for an account.",
        "Reports go to submit@bugs.debian.org as mail.",
        "Note that root@example.org reads it.",
        "Services can use the modprobe@module.service to load modules.",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
}

// A participle or an adjective of place before "at" and a host says where a thing is
// kept, and a web site (its host opens with "www." or goes on into a path) is no
// mailbox; a name, even one ending in "ed", is still a user part.
TEST(ItnEnglishElectronic, AThingKeptAtAHostIsNoUserPart) {
    const char* const cases[] = {
        "The manual is kept at help.gnome.org",
        "Our sources are hosted at gitlab.gnome.org now.",
        "Bugs are tracked at bugs.kde.org",
        "The project is maintained at github.com/kde/kstars for now.",
        "More information is available at www.kstars.org",
        "Old releases were found at ftp.debian.org",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, false);
    const std::pair<const char*, const char*> read[] = {
        {"my address is fred at example dot com", "my address is fred@example.com"},
        {"write to ahmed at example dot org", "write to ahmed@example.org"},
        {"mail alfred at example dot com today", "mail alfred@example.com today"},
        {"the sender is kept at example dot com", "the sender is kept at example.com"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// A number said with its scale word before an address is the sentence's year or count,
// never the address's first labels ("2thousand7Torsten.Rahn").
TEST(ItnEnglishElectronic, AScaledNumberBeforeAnAddressIsNoLabel) {
    const std::pair<const char*, const char*> read[] = {
        {"Copyright, two thousand five to two thousand seven Torsten dot Rahn", "Copyright, 2005 to 2007 Torsten.Rahn"},
        {"in two thousand three kde dot org moved", "in 2003 kde.org moved"},
        {"copyright two thousand one to two thousand four Jane dot Doe at example dot com",
         "copyright 2001 to 2004 Jane.Doe@example.com"},
        {"about five hundred users dot example dot com", "about 500 users.example.com"},
        {"mail two go dot com", "mail2go.com"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

// The host of one label the other side says in capitals ("nobody at NOWHERE") is the
// address again; a short word in capitals after "at", or one among others in
// capitals, is prose's.
TEST(ItnEnglishElectronic, AOneLabelHostInCapitalsIsAnAddress) {
    const std::pair<const char*, const char*> read[] = {
        {"an address of \u201cnobody at NOWHERE\u201d.", "an address of \u201cnobody@nowhere\u201d."},
        {"The default sender is root at LOCALHOST on most systems.", "The default sender is root@localhost on most systems."},
        {"The sample account is test at EXAMPLE, without a domain.", "The sample account is test@example, without a domain."},
        {"a talk at FISL", "a talk at FISL"},
        {"work at BURGER KING", "work at BURGER KING"},
        {"in line at FIORUCCI'S", "in line at FIORUCCI'S"},
        {"IT ENDS at MIDNIGHT", "IT ENDS at MIDNIGHT"},
        {"info at alpha", "info at alpha"},
        {"prefer free inodes at ENOSPC over chunks", "prefer free inodes at ENOSPC over chunks"},
        {"mail sent to user at MACHINE stays local", "mail sent to user@machine stays local"},
        {"The talk at FOSDEM was good.", "The talk at FOSDEM was good."},
        {"we met the team at GOOGLE", "we met the team at GOOGLE"},
        {"this party at NETFLIX", "this party at NETFLIX"},
    };
    for (const auto& [spoken, written] : read) EXPECT_EQ(take(roro_normalize_sentence_lang(spoken, "en")), written) << spoken;
}

TEST(ItnEnglishElectronic, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence("alpha dot beta is great")), "alpha.beta is great");
    EXPECT_EQ(take(roro_normalize("w w w dot alpha dot org")), "www.alpha.org");
    EXPECT_EQ(take(roro_normalize("meet me at noon")), "meet me at noon");
}

}  // namespace
}  // namespace verbalith::itn::en
