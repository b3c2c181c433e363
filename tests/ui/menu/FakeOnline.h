#pragma once
// A stand-in for the online services the menus reach through their seams: an account cache
// whose records a test sets, and recorders of the skin requests and match searches.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/hooks/OnlineHooks.h"

class FakeAccount : public OnlineHooksData::IAccountData {
public:
    OnlineHooksData::AccountSnapshot record;
    int forcedUpdates = 0;

    OnlineHooksData::AccountSnapshot Snapshot() const override { return record; }
    engine::Event<>& OnDataUpdated() override { return _updated; }
    void SetCurrentSkinIndex(int skinIndex) override { record.CurrentSkinIndex = skinIndex; }
    void ForceUpdate() override {
        ++forcedUpdates;
        _updated.Invoke();
    }

private:
    engine::Event<> _updated;
};

// Serves the seams for one test and clears them afterwards.
class FakeOnline {
public:
    struct SkinRequest {
        int skinId;
        OnlineHooksData::SkinAnswer answer;
    };
    struct Search {
        std::string code;
        bool cancel;
    };

    FakeOnline() {
        OnlineHooks& hooks = OnlineHooks::Current();
        hooks.Account = [this] { return static_cast<OnlineHooksData::IAccountData*>(&account); };
        hooks.SkinSetRequest = [this](int skinId, OnlineHooksData::SkinAnswer answer) {
            skinRequests.push_back({skinId, std::move(answer)});
        };
        hooks.FindMatch = [this](const std::string& code, bool cancel) { searches.push_back({code, cancel}); };
    }
    ~FakeOnline() {
        OnlineHooks& hooks = OnlineHooks::Current();
        hooks.Account = nullptr;
        hooks.SkinSetRequest = nullptr;
        hooks.FindMatch = nullptr;
    }
    FakeOnline(const FakeOnline&) = delete;
    FakeOnline& operator=(const FakeOnline&) = delete;

    FakeAccount account;
    std::vector<SkinRequest> skinRequests;
    std::vector<Search> searches;
};
