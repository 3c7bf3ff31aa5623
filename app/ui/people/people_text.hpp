#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/library/library_database.hpp"

namespace quorvane::ui {

// The texts of the People views, built from the database's values.

// "1 call", "12 calls", "0 calls".
QString callsText(long long calls);
// "87 % alike": the similarity as whole percent, halves away from zero.
QString likenessText(double similarity);
// "Work · Family".
QString tagsText(const std::vector<std::string>& tags);
// "In 1 call together", "In 3 calls together".
QString companionToolTip(long long calls);
// The mean share of a call that the person spoke: calls without a known
// positive length do not count, a share above 1 counts as 1; none when no
// call counts.
std::optional<double> averageShare(const std::vector<library::LibraryDatabase::Appearance>& appearances);
// "35%", or "—" when there is no share.
QString shareText(std::optional<double> share);

}  // namespace quorvane::ui
