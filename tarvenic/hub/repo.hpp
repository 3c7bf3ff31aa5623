// A repository on the model hub: "owner/name" and its kind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvenic::hub {

enum class RepoType { models, datasets, spaces };

std::string_view rawValue(RepoType type);
std::optional<RepoType> repoType(std::string_view rawValue);

struct Repo {
    std::string id;
    RepoType type = RepoType::models;

    bool operator==(const Repo&) const = default;
};

// "Repo(id: owner/name, type: models)", as log lines and messages show it.
std::string description(const Repo& repo);

// Encoded as {"id": ..., "type": "models"}; an unknown type fails to decode.
void to_json(nlohmann::json& json, const Repo& repo);
void from_json(const nlohmann::json& json, Repo& repo);

}  // namespace tarvenic::hub

template <>
struct std::hash<tarvenic::hub::Repo> {
    std::size_t operator()(const tarvenic::hub::Repo& repo) const noexcept {
        const std::size_t id = std::hash<std::string>{}(repo.id);
        const std::size_t type = std::hash<std::string_view>{}(tarvenic::hub::rawValue(repo.type));
        return id ^ (type + 0x9e3779b97f4a7c15ULL + (id << 6) + (id >> 2));
    }
};
