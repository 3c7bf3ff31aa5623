#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "verbalith/core/format_field.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::format_field_end;
using verbalith::read_around_format_fields;

struct FieldCase {
    const char* text;
    std::size_t open;
    std::size_t end;  // 0: no field opens there
};

TEST(FormatField, FindsWhereAFieldEnds) {
    const FieldCase cases[] = {
        {"%d", 0, 2},          {"%-8s", 0, 4},        {"%1$s", 0, 4},        {"%2$*1$d,", 0, 7},         {"%ld items", 0, 3},
        {"%5.1f%%", 0, 5},     {"%5.1f%%", 5, 7},     {"%(n1)6d", 0, 7},      {"%(year)04d/", 0, 10},
        {"%1 of %2", 0, 2},    {"%5.1", 0, 2},    {"%L12 files", 0, 4},  {"%Y-%m", 0, 2},        {"0x%08X!", 0, 6},
        {"{0}", 0, 3},         {"{}", 0, 2},          {"{:09b}", 0, 6},       {"{short_month}", 0, 13},
        {"{0:.1%}", 0, 7},     {"{a.b[1]!r}", 0, 10}, {"a{0}", 1, 4},
        // A percent sign, not a field.
        {"50%d", 2, 0},        {"% of", 0, 0},        {"%", 0, 0},            {"%(a b)s", 0, 0},
        {"%(n)q", 0, 0},       {"(%i1)", 1, 0},       {"%e_0", 0, 0},         {"%d_x", 0, 0},         {"n*%pi", 2, 0},       {"%5<PRIi64>s", 0, 10},
        {"%'d", 0, 3},         {"%'.2f,", 0, 5},
        // Braces that hold prose, code or a nested field.
        {"{a b}", 0, 0},       {"{1,2}", 0, 0},       {"{x!q}", 0, 0},        {"{{0}", 0, 0},
        {"{-x}", 0, 0},        {"{\xC3\xA9}", 0, 0},  {"0x12", 0, 0},
        // A report template's placeholder between hashes; a hash of a number, a key or a
        // word glued before it opens none.
        {"#V1S#'", 0, 5},      {"(#ATT2#,", 1, 7},    {"#OP##V1#", 4, 8},     {"#Et#OH", 0, 4},
        {"#1234", 0, 0},       {"#hash#", 0, 0},      {"C#D#", 1, 0},         {"#V1 S#", 0, 0},       {"#AB", 0, 0},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(format_field_end(c.text, c.open), c.end) << c.text << " at " << c.open;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "<" + out + ">";
}

TEST(FormatField, ReadsTheTextAroundItsFields) {
    const std::pair<const char*, const char*> cases[] = {
        {"open %s now", "<OPEN> %s <NOW>"},
        {"%d/%d done", "%d/%d <DONE>"},
        // What is glued to a field is the template's own.
        {"Index[%02x]", "Index[%02x]"},
        {"saved {0}.", "<SAVED> {0}."},
        {"set ptr=%s, then %d.00 pt", "<SET> ptr=%s, <THEN> %d.00 <PT>"},
        {"open /dev/fd/%d now", "<OPEN> /dev/fd/%d <NOW>"},
        {"no field here", "<NO FIELD HERE>"},
        {"50% off", "<50% OFF>"},
        // A web address keeps its escapes.
        {"see https://a.org/x%20y now", "<SEE HTTPS://A.ORG/X%20Y NOW>"},
    };
    for (const auto& [text, read] : cases) EXPECT_EQ(read_around_format_fields(text, &upper), read) << text;
}

// A message's fields are filled in by the program: said as written on both routes, and
// written back as they were; the words and numbers around them are read.
TEST(FormatField, StaysAsWrittenOnEveryRoute) {
    const std::pair<const char*, const char*> cases[] = {
        {"Copied %(count)d of %(total)d tracks to %(dest)s", "Copied %(count)d of %(total)d tracks to %(dest)s"},
        {"Row %(row)03d has %(cols)2d columns", "Row %(row)03d has %(cols)2d columns"},
        {"Progress: %5.1f%% done", "Progress: %5.1f%% done"},
        {"Could not open {0} because {1}", "Could not open {0} because {1}"},
        {"Rate {rate:.2f} per {unit}", "Rate {rate:.2f} per {unit}"},
        {"Item {0:>8} costs {1:06.2f}", "Item {0:>8} costs {1:06.2f}"},
        {"Error %1 in line %2 of 3 files", "Error %1 in line %2 of three files"},
        {"Downloaded %L1 of %L2 files", "Downloaded %L1 of %L2 files"},
        {"Mask 0x%08X applied to %-10s", "Mask 0x%08X applied to %-10s"},
        {"Renaming %(first)s to %(second)s failed", "Renaming %(first)s to %(second)s failed"},
        {"Saved {short_month} in {folder_name}", "Saved {short_month} in {folder_name}"},
        {"Set '#V1S#' as the value of #ATT2# in 3 rules", "Set '#V1S#' as the value of #ATT2# in three rules"},
        {"=total(#ATT#)#OP##V1# for #DF#", "=total(#ATT#)#OP##V1# for #DF#"},
        // The thousands' flag.
        {"Remove the %'d selected rows?", "Remove the %'d selected rows?"},
        {"Freed %'.1f of %'d MB", "Freed %'.1f of %'d MB"},
    };
    verbalith::tests::expectSaidOnBothRoutesAndBack(cases);
}

// Every language keeps the fields its catalogues fill in, of each kind, on both routes and
// on the way back: a named conversion keeps its letter by its bracket, a field its digits
// and width, a field glued to a word stays glued; the numbers around them are still read.
TEST(FormatField, StaysAsWrittenInEveryLanguage) {
    struct Row {
        const char* lang;
        const char* written;
        const char* spoken;
    };
    const Row rows[] = {
        {"de", "%5d Dateien übrig von 12", "%5d Dateien übrig von zwoelf"},
        {"de", "%(parent-name)s, Beziehung: %(rel-type)s", "%(parent-name)s, Beziehung: %(rel-type)s"},
        {"de", "{action} des Schlagworts, falls es {match_type} : {query}", "{action} des Schlagworts, falls es {match_type} : {query}"},
        {"fr", "%(rel-type)s de %(parent-name)s", "%(rel-type)s de %(parent-name)s"},
        {"fr", "Il n'existe aucune fonction nommée {!r}", "Il n'existe aucune fonction nommée {!r}"},
        {"fr", "{date}entre {start} et {stop}", "{date}entre {start} et {stop}"},
        {"es", "%(name)s tiene %(count)d mensajes", "%(name)s tiene %(count)d mensajes"},
        {"es", "{0!r} no es válido", "{0!r} no es válido"},
        {"es", "Línea %(line)5d: %(prob)s", "Línea %(line)5d: %(prob)s"},
        {"es", "%3d de 20 archivos leídos", "%3d de veinte archivos leídos"},
        {"es", "{date_quality}entre {date_start} y {date_stop}", "{date_quality}entre {date_start} y {date_stop}"},
        {"hi", "%(count)d गाने जोड़े गए", "%(count)d गाने जोड़े गए"},
        {"hi", "{:>8} बाइट पढ़े गए", "{:>8} बाइट पढ़े गए"},
        {"hi", "{title} , {authors} कृत", "{title} , {authors} कृत"},
        {"hi", "{ NUMBER($size, maximumFractionDigits: 2) } एमबी", "{ NUMBER($size, maximumFractionDigits: 2) } एमबी"},
        {"ja", "%(male_name)s は %(age)s 歳で死去しました。", "%(male_name)s は %(age)s 歳で死去しました。"},
        {"ja", "{0} のうち {1}", "{0} のうち {1}"},
        {"ja", "%1は存在しません。", "%1は存在しません。"},
        {"ja", "表紙のサイズは{old}から{new}へ{percent:.1%}圧縮", "表紙のサイズは{old}から{new}へ{percent:.1%}圧縮"},
        {"zh", "她于 %(birth_date)s 在 %(birth_place)s 出生。", "她于 %(birth_date)s 在 %(birth_place)s 出生。"},
        {"zh", "{0}: 长度 ({1}) 超出限制 ({2})", "{0}: 长度 ({1}) 超出限制 ({2})"},
        // Glued to a field, the Latin part of a word is the template's; the rest is read.
        {"zh", "%d.00 磅", "%d.00 磅"},
        {"zh", "{0}的下载已完成", "{0}的下载已完成"},
        // The no-break space a catalogue puts between a field and its unit stays.
        {"ja", "%.1f\u00a0MB", "%.1f\u00a0MB"},
        {"ja", "%s\u202fkB", "%s\u202fkB"},
        {"zh", "%.1f\u00a0GiB", "%.1f\u00a0GiB"},
        {"zh", "剩余 %d\u00a0MB", "剩余 %d\u00a0MB"},
    };
    using verbalith::tests::take;
    for (const Row& r : rows) {
        EXPECT_EQ(take(roro_tn_normalize_sentence_lang(r.written, r.lang)), r.spoken) << r.lang << " " << r.written;
        EXPECT_EQ(take(roro_tn_fst(r.written, r.lang)), r.spoken) << r.lang << " " << r.written;
        EXPECT_EQ(take(roro_normalize_sentence_lang(r.spoken, r.lang)), r.written) << r.lang << " " << r.spoken;
    }
}

}  // namespace
