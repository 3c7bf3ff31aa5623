#include "app/ui/transcript/transcript_editor.hpp"

#include <QString>

#include <exception>
#include <set>

#include "app/library_model/library.hpp"
#include "platform/base/error_description.hpp"

namespace quorvane::ui {

namespace {

using storage::Transcript;

Transcript::Participant* participant(Transcript& transcript, std::int64_t number) {
    if (!transcript.participants) return nullptr;
    for (Transcript::Participant& p : *transcript.participants)
        if (p.number == number) return &p;
    return nullptr;
}

const Transcript::Participant* participant(const Transcript& transcript, std::int64_t number) {
    return participant(const_cast<Transcript&>(transcript), number);
}

// Letter case ignored the way people read names, beyond ASCII.
bool sameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TranscriptEditor::TranscriptEditor(library::Library& library, std::filesystem::path folder, Transcript transcript)
    : library_(library), folder_(std::move(folder)), transcript_(std::move(transcript)) {}

std::string TranscriptEditor::draftName(std::int64_t number) const {
    const Transcript::Participant* p = participant(transcript_, number);
    if (!p) return {};
    if (p->name) return *p->name;
    if (p->suggestion) return p->suggestion->name;
    return {};
}

void TranscriptEditor::saveName(std::int64_t number, std::string_view draft) {
    const QString name = QString::fromUtf8(draft.data(), static_cast<qsizetype>(draft.size())).trimmed();
    if (name.isEmpty())
        update(number, std::nullopt);
    else
        setName(number, name.toStdString());
}

void TranscriptEditor::setName(std::int64_t number, const std::string& name) {
    if (transcript_.participants)
        for (const Transcript::Participant& other : *transcript_.participants)
            if (other.number != number && other.name && sameName(*other.name, name)) {
                merge(number, other.number);
                return;
            }
    update(number, name);
}

void TranscriptEditor::update(std::int64_t number, const std::optional<std::string>& name) {
    correct(
        [&](Transcript& copy) {
            Transcript::Participant* p = participant(copy, number);
            if (!p) return false;
            p->name = name;
            p->suggestion.reset();
            return true;  // the same name again still counts: its voice is remembered anew
        },
        "The name is saved, but the voice couldn't be remembered: ",
        [&](const library::LibraryDatabase& database, const Transcript& written) {
            if (!name) {
                database.forgetVoice(written.id, number);
                return;
            }
            const Transcript::Participant* p = participant(written, number);
            if (p && p->embedding) database.rememberVoice(*name, *p->embedding, p->speechSec, written.id, number);
        });
}

void TranscriptEditor::merge(std::int64_t from, std::int64_t into) {
    correct([&](Transcript& copy) { return copy.mergeParticipant(from, into); },
            "The speakers are merged, but their voice couldn't be updated: ",
            [&](const library::LibraryDatabase& database, const Transcript& written) {
                database.forgetVoice(written.id, from);
                const Transcript::Participant* target = participant(written, into);
                if (target && target->hasName() && target->embedding)
                    database.rememberVoice(*target->name, *target->embedding, target->speechSec, written.id, into);
            });
}

void TranscriptEditor::accept(std::int64_t number) {
    const Transcript::Participant* p = participant(transcript_, number);
    if (p && p->suggestion) setName(number, std::string(p->suggestion->name));
}

void TranscriptEditor::reject(std::int64_t number) {
    correct(
        [&](Transcript& copy) {
            Transcript::Participant* p = participant(copy, number);
            if (!p) return false;
            p->suggestion.reset();
            return true;
        },
        {}, {});
}

void TranscriptEditor::moveToOthers(const Transcript::Segment& segment) {
    std::set<std::int64_t> before;
    if (transcript_.participants)
        for (const auto& p : *transcript_.participants) before.insert(p.number);
    correct([&](Transcript& copy) { return copy.moveToOthers(segment); },
            "The phrase is moved, but its voice couldn't be forgotten: ",
            [&](const library::LibraryDatabase& database, const Transcript& written) {
                std::set<std::int64_t> left = before;
                if (written.participants)
                    for (const auto& p : *written.participants) left.erase(p.number);
                // The first failure ends the step.
                for (std::int64_t number : left) database.forgetVoice(written.id, number);
            });
}

ParticipantTags TranscriptEditor::readTags() const {
    const auto& database = library_.database();
    if (!database) return {};
    try {
        return database->participantTags(transcript_);
    } catch (const std::exception&) {
        return {};
    }
}

void TranscriptEditor::correct(const std::function<bool(Transcript&)>& edit, std::string_view voiceMessage,
                               const VoiceStep& voices) {
    Transcript copy = transcript_;
    if (!edit(copy)) return;
    try {
        copy.write(folder_);
    } catch (...) {
        failed(platform::describe(std::current_exception()));
        return;
    }
    transcript_ = copy;
    if (onShow) onShow();
    if (voices && library_.database()) {
        try {
            voices(*library_.database(), transcript_);
        } catch (...) {
            failed(std::string(voiceMessage) + platform::describe(std::current_exception()));
        }
    }
    library_.transcriptEdited(transcript_);
}

void TranscriptEditor::failed(std::string message) {
    saveError_ = std::move(message);
    if (onError) onError();
}

}  // namespace quorvane::ui
