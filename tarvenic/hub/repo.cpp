#include "tarvenic/hub/repo.hpp"

namespace tarvenic::hub {

std::string_view rawValue(RepoType type) {
    switch (type) {
        case RepoType::models: return "models";
        case RepoType::datasets: return "datasets";
        case RepoType::spaces: return "spaces";
    }
    return "models";
}

std::string description(const Repo& repo) {
    return "Repo(id: " + repo.id + ", type: " + std::string(rawValue(repo.type)) + ")";
}

std::optional<RepoType> repoType(std::string_view value) {
    if (value == "models") return RepoType::models;
    if (value == "datasets") return RepoType::datasets;
    if (value == "spaces") return RepoType::spaces;
    return std::nullopt;
}

void to_json(nlohmann::json& json, const Repo& repo) {
    json = nlohmann::json{{"id", repo.id}, {"type", std::string(rawValue(repo.type))}};
}

void from_json(const nlohmann::json& json, Repo& repo) {
    const auto type = repoType(json.at("type").get<std::string>());
    if (!type) throw nlohmann::json::other_error::create(501, "unknown repository type", &json);
    repo.id = json.at("id").get<std::string>();
    repo.type = *type;
}

}  // namespace tarvenic::hub
