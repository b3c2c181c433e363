#pragma once
// A player's public account, friend table and totals as the backend's answers carry them.
// Plain records, here so that the menus and the event hub read them; the online services map
// them to and from JSON.
#include <string>
#include <vector>

// One player's public account.
struct AccountInfo {
    std::string GameSparksId;
    std::string GoogleId;
    std::string GoogleAvatarUrl;
    std::string DisplayName;
    int Tag = 0;
    bool IsOnline = false;
    int Currency1 = 0;
    int Currency2 = 0;
    int CurrentSkinIndex = 0;

    bool operator==(const AccountInfo&) const = default;
};

// The player's friend table.
struct FriendsInfo {
    static constexpr const char* ExtCode = "FriendTableUpdate";

    std::vector<std::string> Friends;
    std::vector<std::string> OutRequest;
    std::vector<std::string> InRequest;
    std::vector<std::string> BlackList;

    bool operator==(const FriendsInfo&) const = default;
};

// The player's totals.
struct StatisticsInfo {
    int Experience = 0;
    int Kills = 0;
    int DoubleKills = 0;
    int TrippleKills = 0;
    int Wins = 0;
    int Battles = 0;
    int LootPickUps = 0;
    int GunsPickUps = 0;
    int VehiclePickUps = 0;

    bool operator==(const StatisticsInfo&) const = default;
};
