// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectExchange.h"

namespace murvo::project {

std::optional<std::string_view> PairedTables::TranslationOf(int row) const {
    const int paired = row >= 0 && static_cast<std::size_t>(row) < translationRowOf.size() ? translationRowOf[row] : -1;
    if (paired < 0) return std::nullopt;
    return translation.PeekItemText(paired, StringTable::kValueColumn);
}

void AnnotateCatalog(const Project& project, const PairedTables& tables, exchange::Catalog& catalog) {
    const std::size_t count = std::min(catalog.units.size(), project.EntryCount());
    for (std::size_t row = 0; row < count; ++row) {
        exchange::ExchangeUnit& unit = catalog.units[row];
        const auto at = static_cast<int>(row);
        const ReviewState state = project.State(at);
        unit.review = state;
        unit.note = project.Note(at);
        // What the project holds untranslated is written so, whatever text the table holds.
        if (state == ReviewState::kUntranslated) unit.target.clear();
        // A translation the same as its source counts once its entry has a state beyond untranslated
        // (a name that stays, approved, or marked for review), so that it goes out as one.
        if (state != ReviewState::kUntranslated && unit.target.empty()) {
            const std::optional<std::string_view> translation = tables.TranslationOf(at);
            if (translation && *translation == tables.source.PeekItemText(at, StringTable::kValueColumn))
                unit.target = unit.source;
        }
        unit.fuzzy = !unit.target.empty() && (state == ReviewState::kDraft || state == ReviewState::kNeedsReview);
    }
}

namespace {

ReviewState StateOfUnit(const exchange::ExchangeUnit& unit, ReviewState held) {
    if (unit.review) return *unit.review;
    if (!unit.fuzzy) return ReviewState::kApproved;
    return held == ReviewState::kNeedsReview ? held : ReviewState::kDraft;
}

}  // namespace

Status ImportReview(Project& project, const PairedTables& tables, const exchange::Catalog& catalog,
                    const exchange::CodePage& codePage, std::size_t& changed) {
    std::vector<Project::Change> changes;
    for (const exchange::ExchangeUnit& unit : catalog.units) {
        // The unit's occurrence marker tells which entry of a repeated ID it is.
        const std::size_t occurrence = unit.occurrence;
        // An ID the code page cannot hold, or that the source lacks, is the import's to report.
        std::string id;
        std::string problem;
        if (!codePage.FromUtf8(unit.id, id, problem)) continue;
        const int row = tables.sourceRows.Find(id, occurrence);
        if (row < 0) continue;
        Project::Change change;
        change.row = row;
        change.state = project.State(row);
        if (!unit.target.empty()) change.state = StateOfUnit(unit, change.state);
        if (change.state == ReviewState::kApproved) change.approvedTranslation = tables.TranslationOf(row);
        if (unit.note != project.Note(row)) change.note = unit.note;
        const bool approvedAgain = change.state == ReviewState::kApproved;
        if (change.state == project.State(row) && !change.note && !approvedAgain) continue;
        changes.push_back(change);
    }
    changed = changes.size();
    return project.Apply(changes);
}

std::vector<LimitProblem> CheckLimits(const ProjectSettings& settings, const PairedTables& tables,
                                      const TextWidth* width) {
    std::vector<LimitProblem> problems;
    if (settings.limits.empty()) return problems;
    for (int row = 0; row < tables.source.GetItemCount(); ++row) {
        const std::optional<std::string_view> translation = tables.TranslationOf(row);
        if (!translation) continue;
        for (LimitFigure& figure :
             MeasureLimits(settings, tables.source.PeekItemText(row, StringTable::kIdColumn),
                           tables.source.PeekItemText(row, StringTable::kValueColumn), *translation, width))
            if (figure.kind != LimitKind::kGrowth && figure.Exceeded()) problems.push_back({row, std::move(figure)});
    }
    return problems;
}

}  // namespace murvo::project
