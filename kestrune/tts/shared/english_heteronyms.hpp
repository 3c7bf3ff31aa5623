// English words said differently as verb and as noun or adjective (object, record, live, close,
// read, lead, does), read as the words beside them ask: a pronoun, "to" or a modal before a verb,
// a determiner or preposition before a noun, an imperative at the start of a clause before its
// object, "have" or "be" before a past participle. The lexicon holds each reading under
// "word|part" ("object|v", "live|j", "read|v_p"); a context that asks for nothing, or a reading
// the lexicon lacks, leaves the word's own reading.
// Pure; any thread.
//
//   EnglishHeteronyms::keysAt({"They", "object"}, 1);   // {"object|v"}
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

struct EnglishHeteronyms {
    using Words = std::set<std::string_view, std::less<>>;

    // The lexicon keys to try for the word at `index` of a phonemizer's tokens, best first: what
    // the words beside it ask for, else the word's likelier reading. A token that is no word
    // (punctuation) ends the clause on that side. `tokens` may be the pieces of a hyphenated word
    // (`inCompound`), whose likelier reading can differ.
    static std::vector<std::string> keysAt(const std::vector<std::string>& tokens, std::size_t index,
                                           bool inCompound = false) {
        const auto wordAt = [&](std::size_t k) -> std::string_view {
            if (k >= tokens.size() || !isWord(tokens[k])) return {};
            return tokens[k];
        };
        if (wordAt(index).empty()) return {};
        const std::string word = platform::unicode::lowercased(tokens[index]);
        if (isNationality(tokens[index], index > 0 ? wordAt(index - 1) : std::string_view())) return {word + "|j"};
        std::vector<std::string> rest;
        for (std::size_t k = index + 1, later = laterWordsFor(word); k <= index + later && !wordAt(k).empty(); ++k)
                rest.push_back(platform::unicode::lowercased(tokens[k]));
        std::string_view before = index > 0 ? wordAt(index - 1) : std::string_view();
        std::string_view twoBefore = index > 1 && !before.empty() ? wordAt(index - 2) : std::string_view();
        if (startsRunInLabel(tokens[index], before, wordAt(index + 1))) before = twoBefore = {};
        std::vector<std::string> earlier;
        if (word == "read") earlier = earlierWords(tokens, index);
        std::vector<std::string_view> chosen = parts(word, before, wordAt(index + 1), rest, twoBefore, earlier);
        if (chosen.empty())
            if (const auto likelier = inCompound ? defaultPartInCompound(word) : defaultPart(word)) chosen.push_back(*likelier);
        // Read has no noun of its own: a read, the read speed, no read access say the present.
        if (word == "read" && !chosen.empty()) {
            std::erase_if(chosen, [](std::string_view part) { return part == "n" || part == "j"; });
            if (chosen.empty()) chosen.push_back("v");
        }
        std::vector<std::string> keys;
        for (const std::string_view part : chosen) keys.push_back(word + "|" + std::string(part));
        return keys;
    }

    // Whether `lexicon` (keys to readings) holds a reading by part of speech for the word
    // ("object|v"): only then need the words beside it be read, which costs far more.
    template <class Lexicon>
    static bool hasReadingsByPart(const Lexicon& lexicon, std::string_view word) {
        std::string key = platform::unicode::lowercased(word);
        key += '|';
        const std::size_t bare = key.size();
        for (const std::string_view part : {"v", "n", "j", "v_p"}) {
            key.resize(bare);
            key += part;
            if (lexicon.contains(key)) return true;
        }
        return false;
    }

    // The parts of speech that the words before and after a lower-case heteronym ask for, best
    // first ("n", "v", "j", "v_p"); none when they tell nothing. A lower-case "i" is no pronoun.
    // `rest` holds the lower-case words after it in the clause (as many as `laterWordsFor` asks),
    // where a word of past time (yesterday, ago) tells the tense of "read". `twoBeforeWord` is the
    // word before `beforeWord` in the same clause, if any.
    static std::vector<std::string_view> parts(std::string_view word, std::string_view beforeWord, std::string_view afterWord,
                                               const std::vector<std::string>& rest = {},
                                               std::string_view twoBeforeWord = {},
                                               const std::vector<std::string>& earlier = {}) {
        static const Words perfect = {"have", "has", "had", "having", "'ve", "i've", "you've", "we've", "they've"};
        static const Words be = {"am", "is", "are", "was", "were", "be", "been", "being", "isn't", "wasn't", "aren't", "weren't"};
        static const Words third = {"he", "she", "it", "who"};
        static const Words verbCues = {
            "to", "will", "would", "can", "could", "shall", "should", "may", "might", "must", "do", "does", "did",
            "don't", "doesn't", "didn't", "won't", "wouldn't", "can't", "cannot", "couldn't", "shouldn't", "mustn't",
            "let's", "please", "not", "never", "always", "often", "also", "just", "usually", "sometimes", "i", "you",
            "we", "they", "i'll", "you'll", "we'll", "they'll", "he'll", "she'll", "i'd", "you'd", "we'd", "they'd"};
        static const Words nounCues = {"the", "a", "an", "this", "these", "those", "my", "your", "his", "her", "its",
                                       "our", "their", "no", "each", "every", "some", "any", "another", "such", "of", "in",
                                       "on", "for", "with", "from", "by", "about", "at", "into", "whose", "one"};
        // What follows an imperative at the start of a clause: its object.
        static const Words objectCues = {"the", "a", "an", "this", "that", "these", "those", "my", "your", "his",
                                         "her", "our", "their", "its", "it", "them", "me", "him", "us", "all",
                                         "everything", "something", "up", "down", "out", "off", "some", "every", "each",
                                         "several", "multiple", "both"};
        const std::string before = beforeWord == "i" ? std::string("lower-case i") : platform::unicode::lowercased(beforeWord);
        const std::string after = platform::unicode::lowercased(afterWord);
        const std::string twoBefore = platform::unicode::lowercased(twoBeforeWord);
        const auto isPlural = [](std::string_view w) {
            return w.size() > 3 && w.back() == 's' && !w.ends_with("ss") && !w.ends_with("us") && !w.ends_with("is") &&
                   !w.ends_with("'s");
        };
        if (word == "polish") return {"v"};  // the nationality only by its capital (isNationality)
        if (word == "does") {  // the plural of doe only where a noun must stand
            static const Words herd = {"the", "two", "three", "four", "five", "many", "several", "some", "those", "these",
                                       "its", "their", "our", "keep", "keeps", "kept", "raise", "raises", "raised",
                                       "breed", "breeds", "bred", "feed", "feeds", "fed", "hunt", "hunts", "hunted"};
            // Beside the males of the herd (bucks and does, does and bucks).
            static const Words males = {"bucks", "stags", "rams", "billies", "fawns"};
            const bool besideMales = ((before == "and" || before == "or") && males.contains(twoBefore)) ||
                                     ((after == "and" || after == "or") && rest.size() > 1 && males.contains(rest[1]));
            return {herd.contains(before) || besideMales ? "n" : "v"};
        }
        if (word == "lead") {  // the metal after "of" or "with" and before what is made of it; else to guide
            static const Words metal = {"pipe", "pipes", "poisoning", "paint", "pencil", "pencils", "weight",
                                        "weights", "shot", "acid", "oxide", "crystal", "balloon", "free", "based",
                                        "mine", "mines", "miner", "miners", "mining", "ore", "ores", "smelter",
                                        "smelters", "smelting", "works", "seam", "seams", "vein", "veins"};
            if (perfect.contains(before)) return {"v_p"};
            if (before == "of" || before == "with" || metal.contains(after) || (before.empty() && be.contains(after)))
                return {"n"};
            if (nounCues.contains(before) || verbCues.contains(before) || third.contains(before)) return {"v"};
            // To guide before its particle, and the one in front (lead-in, lead time, lead singer).
            static const Words guiding = {"in", "out", "off", "up", "time", "times", "singer", "singers"};
            if (guiding.contains(after)) return {"v"};
            return {};
        }
        if (word == "bass") {  // the fish by the words of fishing beside it; else the voice and the instrument ("j")
            static const Words playing = {"play", "plays", "played", "playing", "sing", "sings", "sang", "singing",
                                          "double", "electric", "acoustic", "slap"};
            static const Words music = {"guitar", "guitars", "player", "players", "line", "lines", "clef", "voice",
                                        "voices", "singer", "singers", "drum", "drums", "solo", "note", "notes",
                                        "boost", "amp", "amplifier", "speaker", "speakers", "and", "up", "down",
                                        "baritone", "register", "frequencies", "part", "parts"};
            if (playing.contains(before) || music.contains(after)) return {"j"};
            static const Words fishing = {"sea", "striped", "largemouth", "smallmouth", "rock", "caught", "catch",
                                          "fishing", "fish", "fillet", "fillets", "boat", "boats", "lake", "pond",
                                          "grilled", "baked", "fried"};
            // The catch of an angler a determiner away (caught a bass, landed the biggest bass).
            static const Words angling = {"caught", "catch", "catches", "catching", "hooked", "hook", "landed",
                                          "reeled", "fished", "netted"};
            static const Words determiners = {"a", "an", "the", "one", "another", "that", "this", "his", "her", "my"};
            const bool angled = angling.contains(twoBefore) && (determiners.contains(before) || before.ends_with("est"));
            return {fishing.contains(before) || fishing.contains(after) || angled ? "n" : "j"};
        }
        // Invalid is the adjective unless a determiner has it end its phrase (an invalid).
        if (word == "invalid") return {nounCues.contains(before) && after.empty() ? "n" : "j"};
        if (perfect.contains(before)) return {"v_p", "v"};
        // An -s form before "are" or "were" is a plural subject, never the verb (the factory
        // rejects were sold).
        static const Words pluralBe = {"are", "were", "aren't", "weren't"};
        if (isPlural(word) && pluralBe.contains(after)) return {"n", "j"};
        // Perfect is the adjective but where a verb must stand (not perfect, never perfect; to
        // perfect it, we perfect it).
        if (word == "perfect") {
            static const Words perfecting = {"to", "will", "would", "can", "could", "shall", "should", "may",
                                             "might", "must", "i", "you", "we", "they", "let's", "please"};
            return {perfecting.contains(before) ? "v" : "j"};
        }
        // A heteronym after a word of manner is a verb (automatically update, can automatically
        // convert, the script quietly records), but not after an adjective or noun in -ly (a
        // weekly update, the family record, an early draft). The adjectives keep their own rules.
        static const Words updating = {"update", "updates", "upgrade", "upgrades"};
        static const Words notManner = {"early", "family", "daily", "weekly", "monthly", "yearly", "hourly",
                                        "nightly", "quarterly", "friendly", "likely", "unlikely", "lovely",
                                        "lonely", "elderly", "assembly", "supply", "reply", "apply", "italy",
                                        "july", "holy", "ugly", "costly", "orderly", "deadly", "lively",
                                        "timely", "silly", "bully", "rally", "ally", "belly", "jelly"};
        static const Words adjectives = {"content", "live", "close", "invalid", "minute", "present", "separate"};
        // Read after "be" and a word of degree or time is the participle (the files are only
        // read, is never read).
        static const Words between = {"only", "also", "just", "never", "not", "always", "often", "already",
                                      "still", "rarely", "seldom", "first", "then"};
        if (word == "read" && be.contains(twoBefore) && (between.contains(before) || before.ends_with("ly")))
            return {"v_p"};
        if (before.size() > 4 && before.ends_with("ly") && !notManner.contains(before) && !adjectives.contains(word))
            return {"v"};
        // Content after "be", a verb like "seem" or a word of degree is the adjective, said as the
        // verb is (she was content with it, seemed quite content).
        static const Words linking = {"seem", "seems", "seemed", "feel", "feels", "felt", "look", "looks", "looked",
                                      "remain", "remains", "remained", "stay", "stays", "stayed", "appear", "appears",
                                      "appeared", "quite", "very", "perfectly", "more", "less", "not", "so"};
        if (word == "content" && (be.contains(before) || linking.contains(before))) return {"j", "v"};
        if (be.contains(before)) return {"j", "v_p"};
        // Present after "not" is the adjective of "is not present" unless an object follows the
        // verb (does not present a problem).
        if (word == "present" && before == "not" && !objectCues.contains(after)) return {"j"};
        if (third.contains(before)) return {word == "read" ? "v_p" : "v"};
        // What a pronoun read that nothing follows is mostly told of (the book I read).
        static const Words persons = {"i", "you", "we", "they"};
        if (word == "read" && after.empty() && persons.contains(before)) return {"v_p"};
        // "Have you read" asks the question of the perfect.
        if (word == "read" && perfect.contains(twoBefore) && (persons.contains(before) || third.contains(before)))
            return {"v_p"};
        // A subject before read and a time gone by beside it (we read it yesterday, the children
        // read it last week, yesterday we read it) or a verb in the past after it in the clause
        // (I read it and replied, before I understood) give the past, but after an auxiliary
        // (did you read it yesterday asks in the present).
        if (word == "read" && !(verbCues.contains(twoBefore) && !persons.contains(twoBefore)) &&
            (persons.contains(before) || (!before.empty() && !verbCues.contains(before) &&
                                          !nounCues.contains(before) && !objectCues.contains(before))) &&
            (tellsPastTime(rest) || tellsPastTime(earlier) || goesOnInThePast(rest)))
            return {"v_p"};
        // No verb follows "to" or a word of quantity in its -s form: there it is the plural noun
        // (zoom to objects, links to records, shared between multiple projects to save time),
        // unless its object follows, where labels run together (Is proportional to Combines the).
        static const Words quantity = {"all", "many", "several", "both", "few", "more", "most", "other",
                                       "multiple", "various", "new"};
        if ((before == "to" || quantity.contains(before)) && isPlural(word) && !objectCues.contains(after))
            return {"n", "j"};
        // After "which" or "what" that asks for a choice, the -s form is the plural noun that "to"
        // or a verb follows (choose which records to keep, which updates were installed); after
        // "which" that opens a clause of its own, the verb before its object or preposition (an
        // event which conflicts with another).
        if ((before == "which" || before == "what") && isPlural(word)) {
            static const Words finite = {"can", "will", "may", "must", "should", "could", "would", "has", "have",
                                         "had", "do", "did"};
            if (after == "to" || be.contains(after) || finite.contains(after)) return {"n", "j"};
            static const Words relating = {"with", "against", "between", "among", "on", "in", "into", "for", "from", "at"};
            if (before == "which" && (objectCues.contains(after) || relating.contains(after))) return {"v"};
        }
        if (verbCues.contains(before)) return {"v"};
        // The contents of something, whatever stands beside it (the cell contents to the bottom).
        if (word == "contents") return {"n"};
        // After a determiner and a word that asks for no verb, the bare form ends the noun phrase
        // (the chart object to, the next record in): a singular subject there would take the -s
        // form, but a past may stand there before its object (the nurse wound the bandage). After
        // a preposition and such a word, the -s form ends it too (the number of vertical segments
        // to draw).
        static const Words prepositions = {"of", "in", "on", "for", "with", "from", "by", "about", "at", "into"};
        static const Words irregularPlurals = {"people", "children", "men", "women", "police", "staff"};
        static const Words counts = {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
        const bool phraseSoFar = (nounCues.contains(twoBefore) || counts.contains(twoBefore)) && !before.empty() && !nounCues.contains(before) &&
                                 !before.ends_with("ly") && !adjectives.contains(word);
        if (phraseSoFar && word.back() != 's' && !isPlural(before) && !irregularPlurals.contains(before) &&
            !objectCues.contains(after))
            return {"n", "j"};
        if (phraseSoFar && word.back() == 's' && prepositions.contains(twoBefore)) return {"n", "j"};
        // A verb's -s form between a determiner's singular noun and a plural object (the wizard
        // converts documents).
        if (phraseSoFar && word.size() > 3 && word.back() == 's' && !isPlural(before) && isPlural(after))
            return {"v"};
        // Minute before what is measured by it is the adjective (a minute amount); else time.
        static const Words measured = {"amount", "amounts", "quantity", "quantities", "trace", "traces", "detail",
                                       "details", "particle", "particles", "fraction", "difference", "differences",
                                       "change", "changes", "portion", "crack", "cracks", "hole", "holes", "dose",
                                       "doses", "organism", "organisms", "droplet", "droplets", "grain", "grains"};
        if (word == "minute" && measured.contains(after)) return {"j"};
        if (nounCues.contains(before)) return {"n", "j"};
        // After a verb of handling data, its object (add objects to the bucket, the script
        // removes objects, the job exports records to a file).
        static const Words handling = {
            "add", "adds", "added", "copy", "copies", "copied", "delete", "deletes", "deleted", "remove",
            "removes", "removed", "create", "creates", "created", "store", "stores", "stored", "upload",
            "uploads", "uploaded", "download", "downloads", "downloaded", "fetch", "fetches", "fetched",
            "return", "returns", "returned", "contain", "contains", "contained", "holds", "keeps", "finds",
            "accepts", "select", "selects", "selected", "exports", "exported", "imports", "imported", "list",
            "lists", "listed", "move", "moves", "moved", "send", "sends", "print", "prints", "printed",
            "merge", "merges", "merged", "modify", "modifies", "modified", "push", "snap", "fit", "align",
            "bring", "lock", "attach", "pin", "bind", "scale", "resize", "rotate", "flip", "raise", "lower"};
        if (handling.contains(before)) return {"n", "j"};
        // A clause that starts with it and goes on with a verb has it as its subject (Refuse is
        // collected); one that goes on with "to" has it as its verb (workers object to it, but
        // close to the station, more appropriate to wait).
        static const Words degree = {"more", "most", "less", "least", "very", "so", "too", "quite", "as", "how"};
        if (before.empty() && be.contains(after)) return {"n"};
        // A command heading a clause is its verb whatever its object (Import one or more
        // packages, Convert selected books, Imports Lotus files) or alone as a menu item
        // (Export...), but the noun of a subject that a verb follows (Import jobs can be used),
        // and compact the adjective before what it describes (Compact disc, Compact view).
        if (headsAsCommand(word) && before.empty()) {
            static const Words finite = {"can", "will", "may", "must", "should", "could", "would", "is", "are",
                                         "was", "were", "has", "have", "do", "does"};
            static const Words described = {"disc", "discs", "disk", "disks", "view", "mode", "layout", "camera",
                                            "cameras", "car", "cars", "size", "form", "list", "fluorescent"};
            if (word == "compact" && described.contains(after)) return {"j", "n"};
            return {rest.size() > 1 && finite.contains(rest[1]) ? "n" : "v"};
        }
        // Use heading a clause is the command before what it uses (Use lead-free solder, Use
        // caution), but the noun of a heading before "of" or "case" (Use of force, Use cases) or
        // a title's capitalised word, and of a use-after-free.
        if (word == "use" && before.empty() && !afterWord.empty() && !(afterWord.front() >= 'A' && afterWord.front() <= 'Z')) {
            static const Words heading = {"of", "case", "cases", "and", "or", "after"};
            if (!heading.contains(after)) return {"v"};
        }
        // So are the verbs that head labels more often than the nouns do (object, project and
        // the like head the names of things: Object types) before a plural, counted or recorded
        // object (Transfer funds, Record audio, Separate pages into), but not the noun of a
        // subject that a verb follows (Record labels are, Transfer fees cannot be) or of a title
        // whose words are capitalised (Transfer Rate).
        if (before.empty() && headsAsItsObject(word) && !afterWord.empty() &&
            !(afterWord.front() >= 'A' && afterWord.front() <= 'Z')) {
            static const Words finite = {"can", "will", "may", "must", "should", "could", "would", "is", "are",
                                         "was", "were", "has", "have", "had", "do", "does", "did", "cannot",
                                         "can't", "won't", "don't", "doesn't", "didn't", "might", "shall"};
            static const Words media = {"audio", "video", "sound", "music", "speech", "data"};
            if ((isPlural(after) || counts.contains(after) || media.contains(after)) &&
                !(rest.size() > 1 && finite.contains(rest[1])))
                return {"v"};
        }
        // Subject to is the adjective (subject to the setting), left to a verb only by the words
        // before it (to subject them to).
        if (word == "subject" && after == "to") return {"j", "n"};
        // A verb that takes an object before "to" and its next verb has that object here (Enables
        // objects to be addressed, allows records to grow).
        static constexpr std::string_view objectThenTo[] = {
            "allow", "allows", "allowed", "enable", "enables", "enabled", "cause", "causes", "caused",
            "force", "forces", "forced", "require", "requires", "required", "permit", "permits", "permitted",
            "expect", "expects", "expected", "ask", "asks", "asked", "tell", "tells", "told"};
        if (after == "to" && std::find(std::begin(objectThenTo), std::end(objectThenTo), before) != std::end(objectThenTo))
            return {"n", "j"};
        if (after == "to" && word != "close" && !degree.contains(before)) return {"v"};
        // An imperative, or a verb joined to another by "and", "or" or "then" (live here and close
        // the shop), before its object.
        static const Words joiners = {"and", "or", "then"};
        // But a plural joined to another plural before "that" is a noun (colors and objects that).
        if (joiners.contains(before) && after == "that" && isPlural(word) && isPlural(twoBefore)) return {"n", "j"};
        if ((before.empty() || joiners.contains(before)) && objectCues.contains(after)) return {"v"};
        // A verb's -s form between its subject and its object (the rule rejects the packet, the
        // script updates it); a noun phrase goes on to no object. A word of quantity before it
        // asks for the plural noun (apply all updates the same day), and so do "that" after it
        // (the projects that failed) and a capital after it, which starts a new sentence when a
        // heading runs into it (Security updates The examples).
        if (word.size() > 3 && word.back() == 's' && !before.empty() && !quantity.contains(before) &&
            objectCues.contains(after) && after != "that" && after != "up" && after != "down" && after != "out" &&
            after != "off" && !(afterWord.front() >= 'A' && afterWord.front() <= 'Z'))
            return {"v"};
        // A plural subject before it and its object after (the students record every lecture).
        const bool plural = before.size() > 3 && before.back() == 's' && !before.ends_with("ss") &&
                            !before.ends_with("us") && !before.ends_with("is") && !before.ends_with("'s");
        if (plural && objectCues.contains(after) && after != "up" && after != "down" && after != "out" && after != "off")
            return {"v"};
        // And a plural subject before it and a preposition that follows a verb (the colors
        // alternate between rows, workers rebel against it).
        static const Words following = {"against", "between", "among", "across", "through", "around", "with"};
        if (plural && following.contains(after)) return {"v"};
        // Wound before an object is the past of wind (the nurse wound the bandage).
        if (word == "wound" && !before.empty() && objectCues.contains(after)) return {"v_p", "v"};
        // Construct after a word that asks for no verb is the noun it heads the phrase of (a
        // language construct, the shell construct): a singular noun or adjective before the bare
        // verb would leave it without a subject.
        if (word == "construct" && !before.empty()) {
            static const Words subjects = {"and", "or", "then", "which", "that", "us", "them", "me", "him",
                                           "help", "helps", "let", "lets"};
            return {subjects.contains(before) || plural ? "v" : "n"};
        }
        if (word == "live") {
            static const Words events = {"music", "show", "shows", "concert", "concerts", "performance", "broadcast",
                                         "recording", "album", "audience", "coverage", "feed", "stream", "event",
                                         "bait", "wire", "ammunition", "television", "tv", "preview", "previews",
                                         "view", "search", "captions", "caption", "mode", "editing", "reload",
                                         "update", "updates", "data", "chat", "demo", "session", "sessions",
                                         "transcription", "translation", "wallpaper", "video", "radio", "audio",
                                         "streaming", "streams", "feeds", "scores", "results", "traffic", "action"};
            // And before capitals it describes (Live CSS, Live TV, a Live USB).
            const bool capitals = afterWord.size() > 1 && std::all_of(afterWord.begin(), afterWord.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            });
            if (events.contains(after) || capitals) return {"j"};
        }
        // Update and upgrade after a word that asks for no verb are nouns (a security update,
        // documentation updates); their derivations keep the verb's stress (updatable).
        if (updating.contains(word) && !before.empty()) return {"n"};
        // Produce told by nothing else is the verb (coke produce hallucinations, Produce a list),
        // but the noun at the clause's end, after a word of quantity or beside a word of the
        // market (fresh produce, more produce, the produce aisle).
        if (word == "produce") {
            static const Words grown = {"fresh", "local", "organic", "seasonal", "farm", "wholesale",
                                        "more", "less", "much", "enough"};
            static const Words market = {"aisle", "section", "stand", "stands", "stall", "stalls", "market", "markets",
                                         "department", "prices", "and"};
            return {after.empty() || grown.contains(before) || market.contains(after) ? "n" : "v"};
        }
        return {};
    }

    // The lower-case words of the clause before `index`, over commas (Yesterday, we read it), in
    // their order: where a time that tells read's tense may stand before its subject.
    static std::vector<std::string> earlierWords(const std::vector<std::string>& tokens, std::size_t index) {
        std::vector<std::string> words;
        for (std::size_t k = index; k > 0 && words.size() < laterWords;) {
            const std::string& token = tokens[--k];
            if (token == ",") continue;
            if (!isWord(token)) break;
            words.push_back(platform::unicode::lowercased(token));
        }
        std::reverse(words.begin(), words.end());
        return words;
    }

    // Whether lower-case words tell a time gone by: yesterday, ago, earlier, or last before a
    // time (last week, last night; not the last page).
    static bool tellsPastTime(const std::vector<std::string>& words) {
        static const Words past = {"yesterday", "ago", "earlier"};
        static const Words times = {"night", "week", "month", "year", "time", "summer", "winter", "spring",
                                    "autumn", "fall", "monday", "tuesday", "wednesday", "thursday", "friday",
                                    "saturday", "sunday", "weekend", "evening", "morning"};
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (past.contains(words[k])) return true;
            if (words[k] == "last" && k + 1 < words.size() && times.contains(words[k + 1])) return true;
        }
        return false;
    }

    // Whether the clause after a verb goes on with another verb in the past, joined to it by a
    // conjunction and perhaps its own subject (and replied, before I understood, then they left).
    static bool goesOnInThePast(const std::vector<std::string>& rest) {
        static const Words joining = {"and", "then", "but", "before", "after", "when", "until", "so"};
        static const Words subjects = {"i", "you", "we", "they", "he", "she", "it", "then"};
        static const Words irregular = {"was", "were", "had", "did", "went", "came", "saw", "got", "found",
                                        "knew", "understood", "thought", "felt", "took", "made", "said",
                                        "told", "gave", "wrote", "began", "left"};
        // A word in -ed straight after "and" may describe what follows (long and detailed
        // reports): a verb there goes on to its object or ends the clause.
        static const Words objects = {"the", "a", "an", "it", "them", "him", "her", "me", "us", "that", "this",
                                      "my", "your", "his", "our", "their", "to", "back", "up", "out"};
        for (std::size_t k = 0; k + 1 < rest.size(); ++k) {
            if (!joining.contains(rest[k])) continue;
            std::size_t at = k + 1;
            while (at + 1 < rest.size() && subjects.contains(rest[at]) && at < k + 3) ++at;
            const std::string& verb = rest[at];
            if (irregular.contains(verb)) return true;
            if (verb.size() > 4 && verb.ends_with("ed") &&
                (at > k + 1 || at + 1 == rest.size() || objects.contains(rest[at + 1])))
                return true;
        }
        return false;
    }

    // The reading of a word whose verb (lead, live, read, reject) or noun (a minute, a wound, in
    // use, the offset) is likelier than the dictionary's first reading when the words beside it tell nothing
    // (the dictionary's use is unstressed; "reject invalid input" heads a change note).
    static std::optional<std::string_view> defaultPart(std::string_view word) {
        static const Words verbs = {"lead", "live", "read", "reject"},
                           nouns = {"minute", "wound", "use", "offset", "preset"};
        // Rejects as a noun (the rejects) has its determiner; told by nothing, it is the verb
        // (a filter which rejects spam).
        if (word == "rejects") return "v";
        if (word == "invalid") return "j";
        if (verbs.contains(word)) return "v";
        if (nouns.contains(word)) return "n";
        return std::nullopt;
    }

    // The lexicon key of the noun in a word made of re- (again) and a word read either way, where a
    // determiner before it asks for a noun (our reestimate, a rerecord); elsewhere what re- makes
    // is the verb (rewind, rerecord the intro). Only a lower-case word the lexicon lacks whole.
    static std::optional<std::string> againPrefixedNounKeyAt(const std::vector<std::string>& tokens, std::size_t index) {
        const std::string& word = tokens[index];
        if (index == 0 || word.size() < 6 || !word.starts_with("re") ||
            !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return std::nullopt;
        static const Words determiners = {"the", "a", "an", "this", "that", "these", "those", "my", "your", "his", "her",
                                          "its", "our", "their", "no", "each", "every", "another", "any", "some"};
        if (!determiners.contains(platform::unicode::lowercased(tokens[index - 1]))) return std::nullopt;
        // Whose noun is another word, not the verb's own (the rewind is no wind that blows).
        static const Words otherWord = {"wind", "lead", "live", "tear", "bow", "row", "close", "wound"};
        if (otherWord.contains(std::string_view(word).substr(2))) return std::nullopt;
        return word.substr(2) + "|n";
    }

    // The same inside a hyphenated word, where lead told by nothing is the metal (lead-lined,
    // lead-glass); the verb has its particle beside it there.
    static std::optional<std::string_view> defaultPartInCompound(std::string_view word) {
        if (word == "lead") return "n";
        return defaultPart(word);
    }

    // Whether a capitalised word in mid-clause before a lower-case article begins a label of its
    // own that runs on from a heading or another label (Hong Kong Dollar Construct the sides,
    // your distribution Construct an ellipse): read as a clause's first word, an imperative. A
    // capital after a determiner or preposition is a name's word (the Record the band made).
    static bool startsRunInLabel(std::string_view token, std::string_view beforeWord, std::string_view afterWord) {
        static const Words articles = {"the", "a", "an"};
        static const Words naming = {"the", "a", "an", "this", "that", "these", "those", "my", "your", "his", "her",
                                     "its", "our", "their", "of", "in", "on", "for", "with", "from", "by", "at",
                                     "to", "into", "and", "or", "no", "each", "every", "any", "some"};
        if (beforeWord.empty() || token.size() < 2 || !(token[0] >= 'A' && token[0] <= 'Z') ||
            !std::all_of(token.begin() + 1, token.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return false;
        return articles.contains(afterWord) && !naming.contains(platform::unicode::lowercased(beforeWord));
    }

    // Whether a capitalised word after another word is the nationality the lower-case word is
    // not: "his name is Polish" (a clause's first word may be the verb: Polish the silver).
    static bool isNationality(std::string_view token, std::string_view beforeWord) {
        return token == "Polish" && !beforeWord.empty();
    }

    // How many words after it `parts` looks at for this word, none for most (read's tense to the
    // clause's end, and whether a command heads a clause as its verb or its subject by the word
    // after the next; does before "and bucks"): callers gather them for it alone, so a long clause
    // costs nothing for the others.
    static std::size_t laterWordsFor(std::string_view word) {
        if (word == "read") return laterWords;
        return headsAsCommand(word) || headsAsItsObject(word) || word == "does" ? 2 : 0;
    }

    // The verbs said as verbs at a label's start before a plural, counted or recorded object.
    static bool headsAsItsObject(std::string_view word) {
        static const Words commands = {"record", "transfer", "separate", "present"};
        return commands.contains(word);
    }

    // The verbs of menu commands and of what a plug-in does, said as verbs at a label's start.
    static bool headsAsCommand(std::string_view word) {
        static const Words commands = {"import", "imports", "export", "exports", "convert", "converts",
                                       "compress", "compresses", "compact", "compacts", "extract", "extracts",
                                       "combine", "combines"};
        return commands.contains(word);
    }

    static constexpr std::size_t laterWords = 12;  // how many for read

    static bool isWord(std::string_view token) {
        std::size_t at = 0;
        char32_t first = platform::unicode::decodeNext(token, at);
        if (first == U'\'' && at < token.size()) first = platform::unicode::decodeNext(token, at);
        return platform::unicode::isAlphabetic(first);
    }
};

}  // namespace kestrune::tts
