#include "app/ui/recordings/recordings_list_model.hpp"

#include <QPointer>

#include <algorithm>
#include <map>

#include "platform/base/text_compare.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"

namespace quorvane::ui {

namespace {

using app::MainSection;
using storage::RecordingMeta;

std::vector<platform::Uuid> idsOf(const std::vector<library::Library::Entry>& entries) {
    std::vector<platform::Uuid> ids;
    ids.reserve(entries.size());
    for (const auto& entry : entries) ids.push_back(entry.meta.id);
    return ids;
}

std::string folded(std::string_view text) {
    return platform::foldCase(platform::unicode::foldDiacritics(text));
}

}  // namespace

RecordingsListModel::RecordingsListModel(library::Library& library, app::RecordingsBrowser& browser,
                                         app::MainSection section, std::shared_ptr<diagnostics::Clock> clock,
                                         QObject* parent)
    : QAbstractListModel(parent),
      library_(library),
      browser_(browser),
      section_(std::move(section)),
      clock_(std::move(clock)),
      libraryIDs_(idsOf(library.entries())) {
    rows_ = sectionEntries();
    connect(&library_, &library::Library::entriesChanged, this, [this] { entriesChanged(); });
    connect(&library_, &library::Library::processingChanged, this, [this] { rebuild(); });
    connect(&library_, &library::Library::indexVersionChanged, this, [this] { restartSearchIfKeyChanged(); });
    connect(&browser_, &app::RecordingsBrowser::queryChanged, this, [this] {
        rebuild();
        restartSearchIfKeyChanged();
    });
    connect(&browser_, &app::RecordingsBrowser::matchesChanged, this, [this] { rebuild(); });
    // A focus lives only while its recording is selected alone; this runs
    // after the change, so an open that selects and then focuses keeps it.
    connect(
        &browser_, &app::RecordingsBrowser::selectionChanged, this,
        [this] {
            const auto& selection = browser_.selection();
            const auto sole = selection.size() == 1 ? std::optional(*selection.begin()) : std::nullopt;
            const auto& focus = browser_.focus();
            if ((focus ? std::optional(focus->recordingID) : std::nullopt) != sole) browser_.setFocus(std::nullopt);
        },
        Qt::QueuedConnection);
}

RecordingsListModel::~RecordingsListModel() = default;

int RecordingsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RecordingsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& meta = entry(index.row()).meta;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(meta.title);
        case Qt::UserRole:
            return QString::fromStdString(meta.id.toString());
        default:
            return {};
    }
}

Qt::ItemFlags RecordingsListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList RecordingsListModel::mimeTypes() const { return {QString::fromLatin1(dragType)}; }

QMimeData* RecordingsListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const auto& index : indexes) {
        if (index.isValid() && index.row() < rowCount()) rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<platform::Uuid> ids;
    for (const int each : rows) ids.push_back(entry(each).meta.id);
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(dragPayload(ids)));
    return data;
}

int RecordingsListModel::row(const platform::Uuid& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].meta.id == id) return static_cast<int>(i);
    }
    return -1;
}

bool RecordingsListModel::isProcessing(int row) const { return library_.processing().contains(entry(row).meta.id); }

std::optional<RecordingsListModel::Match> RecordingsListModel::match(int row) const {
    const auto& matches = browser_.matches();
    if (!browser_.isSearching() || !matches || matches->empty()) return std::nullopt;
    const auto found = matches->find(entry(row).meta.id);
    if (found == matches->end()) return std::nullopt;
    return found->second;
}

std::vector<RecordingsListModel::Entry> RecordingsListModel::sectionEntries(const std::vector<Entry>& entries,
                                                                            const app::MainSection& section) {
    std::vector<Entry> result;
    for (const auto& entry : entries) {
        const auto& group = entry.meta.group;
        switch (section.kind()) {
            case MainSection::Kind::ungrouped:
                if (group) continue;
                break;
            case MainSection::Kind::group:
                if (!group || !platform::caseInsensitiveEquals(*group, section.groupName())) continue;
                break;
            default:
                break;
        }
        result.push_back(entry);
    }
    return result;
}

bool RecordingsListModel::titleContains(std::string_view title, std::string_view query) {
    const auto text = folded(title);
    const auto pattern = folded(query);
    return platform::unicode::findCanonical(text, pattern, 0, text.size()).has_value();
}

std::string RecordingsListModel::dragPayload(const std::vector<platform::Uuid>& ids) {
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty()) text += '\n';
        text += id.toString();
    }
    return text;
}

std::optional<RecordingsListModel::Placeholder> RecordingsListModel::placeholder() const {
    if (library_.entries().empty()) {
        return Placeholder{"waveform", "No Recordings", "Press the hotkey during a call to record it."};
    }
    if (section_.kind() == MainSection::Kind::group && sectionEntries().empty()) {
        return Placeholder{"folder", "No Calls in This Group",
                           "Drag a recording here, or right-click it and choose Move to Group."};
    }
    if (browser_.isSearching() && browser_.matches() && rows_.empty()) {
        return Placeholder{"magnifyingglass", "No Results for \u201C" + browser_.trimmedQuery() + "\u201D",
                           library_.searchOffReason().value_or("Check the spelling or try a new search.")};
    }
    return std::nullopt;
}

std::optional<RecordingsListModel::ContextMenu> RecordingsListModel::contextMenu(
    const std::set<platform::Uuid>& ids) const {
    if (ids.empty()) return std::nullopt;
    ContextMenu menu;
    std::set<std::optional<std::string>> current;
    bool allRecording = true;
    bool any = false;
    for (const auto& entry : library_.entries()) {
        if (!ids.contains(entry.meta.id)) continue;
        any = true;
        const bool recording = entry.meta.status == RecordingMeta::Status::recording;
        allRecording = allRecording && recording;
        if (!recording && !library_.processing().contains(entry.meta.id)) menu.trashEnabled = true;
        current.insert(entry.meta.group ? library_.existingGroup(*entry.meta.group) : std::nullopt);
    }
    menu.groupMenuEnabled = any && !allRecording;
    for (const auto& name : library_.groups()) {
        menu.groups.push_back({name, current == std::set<std::optional<std::string>>{name}});
    }
    menu.offersRemove = std::any_of(current.begin(), current.end(), [](const auto& name) { return name.has_value(); });
    return menu;
}

std::set<platform::Uuid> RecordingsListModel::menuTargets(const platform::Uuid& clicked) const {
    if (browser_.selection().contains(clicked)) return browser_.selection();
    return {clicked};
}

void RecordingsListModel::setSection(app::MainSection section) {
    if (section == section_) return;
    section_ = std::move(section);
    rebuild();
    std::set<platform::Uuid> inSection;
    const auto entries = sectionEntries();
    for (const auto& entry : entries) inSection.insert(entry.meta.id);
    browser_.updateSelection([&](std::set<platform::Uuid>& selection) {
        std::erase_if(selection, [&](const auto& id) { return !inSection.contains(id); });
    });
    if (browser_.selection().empty() && !entries.empty()) browser_.setSelection({entries.front().meta.id});
}

void RecordingsListModel::appear() {
    onScreen_ = true;
    library_.reload();
    if (browser_.selection().empty() && !library_.entries().empty()) {
        browser_.setSelection({library_.entries().front().meta.id});
    }
    startSearch();
}

void RecordingsListModel::disappear() {
    onScreen_ = false;
    ++searchGeneration_;
    searchDelay_.reset();
    searchKey_.reset();
}

void RecordingsListModel::openHit(const Hit& hit) {
    browser_.setSelection({hit.recordingID});
    browser_.setFocus(app::TranscriptFocus::make(hit.recordingID, hit.transcriptID, hit.startSec));
}

void RecordingsListModel::trashSelection() { browser_.setTrashing(browser_.selection()); }

void RecordingsListModel::rebuild() {
    std::vector<Entry> shown;
    const auto& matches = browser_.matches();
    const bool searching = browser_.isSearching();
    const auto query = browser_.trimmedQuery();
    for (auto& entry : sectionEntries()) {
        if (searching) {
            const bool matched = matches && !matches->empty() && matches->contains(entry.meta.id);
            if (!matched && !titleContains(entry.meta.title, query)) continue;
        }
        shown.push_back(std::move(entry));
    }
    beginResetModel();
    rows_ = std::move(shown);
    endResetModel();
    emit rowsRebuilt();
    emit placeholderChanged();
}

void RecordingsListModel::entriesChanged() {
    rebuild();
    auto ids = idsOf(library_.entries());
    if (ids == libraryIDs_) return;
    libraryIDs_ = std::move(ids);
    // Recordings that left the library leave the selection; nothing replaces them.
    const std::set<platform::Uuid> present(libraryIDs_.begin(), libraryIDs_.end());
    browser_.updateSelection([&](std::set<platform::Uuid>& selection) {
        std::erase_if(selection, [&](const auto& id) { return !present.contains(id); });
    });
}

void RecordingsListModel::restartSearchIfKeyChanged() {
    if (!onScreen_) return;
    if (searchKey_ == SearchRequest{browser_.trimmedQuery(), library_.indexVersion()}) return;
    startSearch();
}

void RecordingsListModel::startSearch() {
    const SearchRequest key{browser_.trimmedQuery(), library_.indexVersion()};
    searchKey_ = key;
    const auto generation = ++searchGeneration_;
    searchDelay_.reset();
    if (key.query.empty()) {
        browser_.setMatches(std::nullopt);
        return;
    }
    // Typing faster than the delay cancels each run before it searches.
    searchDelay_ = clock_->after(searchDelay, searchDelayTolerance, [this, generation, query = key.query] {
        if (generation != searchGeneration_) return;
        // The section's recordings in list order: a search that every phrase
        // matches shows its first screen before the whole result.
        std::vector<platform::Uuid> listed;
        for (const auto& entry : sectionEntries()) listed.push_back(entry.meta.id);
        library_.search(
            query,
            [self = QPointer(this), generation](library::Library::SearchResult found) {
                if (!self || generation != self->searchGeneration_) return;
                self->browser_.setMatches(std::move(found));
            },
            std::move(listed));
    });
}

}  // namespace quorvane::ui
