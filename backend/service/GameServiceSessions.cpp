// Sessions on a connection, registration and sign-in.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/service/GameServiceImpl.h"
#include "backend/service/Log.h"
#include "backend/service/Protocol.h"

namespace backend {
namespace {

namespace p = protocol;

// Connections are tied to signed-in accounts here, after registration or a password check.
// Register and Authenticate validate the request, then give WithPasswordWork two steps: `work`
// does the slow hashing and may run on another thread, so it touches only its own captures and a
// shared result, while `finish` uses Store and Connections and calls StartSession. A session is
// just the account id held by a connection. When an account's last session ends, its search stops
// and its running match is told.
constexpr std::size_t kMaxUserNameBytes = 128;
constexpr std::size_t kMaxPasswordBytes = 1024;

// The code points of `text` when it is valid UTF-8 without control characters.
std::optional<std::vector<std::uint32_t>> PrintableCodePoints(std::string_view text) {
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong =
            (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0x20 || code == 0x7F ||
            (code >= 0x80 && code < 0xA0)) {
            return std::nullopt;
        }
        i += length;
        codes.push_back(code);
    }
    return codes;
}

// Number of code points when `text` is valid UTF-8 without control characters.
std::optional<std::size_t> PrintableLength(std::string_view text) {
    auto codes = PrintableCodePoints(text);
    return codes ? std::optional<std::size_t>(codes->size()) : std::nullopt;
}

struct CodeRange {
    std::uint32_t First;
    std::uint32_t Last;
};

bool InRanges(std::uint32_t code, std::span<const CodeRange> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const CodeRange& range) { return code >= range.First && code <= range.Last; });
}

// Format characters (general category Cf): invisible, or turning the direction of what follows,
// so that a name could look empty or like another player's.
constexpr CodeRange kFormatCharacters[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// The combining marks any letter can carry (the blocks that stack marks on a name); a script's
// own vowel signs are not among them.
constexpr CodeRange kStackingMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

// Marks one character may carry; more make the name spill over the lines around it.
constexpr int kMaxMarksPerCharacter = 2;

bool ValidUserName(const std::string& name) {
    const auto length = PrintableLength(name);
    // The limit here is in bytes, unlike that of display names: 64 two-byte letters just fit.
    return length && *length > 0 && name.size() <= kMaxUserNameBytes;
}

// A hash of a password nobody knows, made once per cost on first use (from any thread).
const std::string& UnknownUserHash(PasswordHashCost cost) {
    static std::once_flag once[2];
    static std::string hashes[2];
    const int index = cost == PasswordHashCost::Interactive ? 0 : 1;
    // Threads that arrive during the first call wait for it to finish. After that the string does
    // not change, so it can be read without a lock.
    std::call_once(once[index], [&] { hashes[index] = HashPassword(RandomHex(16), cost).value_or(std::string()); });
    return hashes[index];
}

}  // namespace

namespace detail {

// "#" joins name and tag when players look each other up, so a name cannot hold one.
bool ValidDisplayName(const std::string& name) {
    const auto codes = PrintableCodePoints(name);
    if (!codes || codes->empty() || codes->size() > kMaxDisplayNameChars || name.find('#') != std::string::npos ||
        name.find_first_not_of(' ') == std::string::npos) {
        return false;
    }
    int marks = kMaxMarksPerCharacter;  // a name cannot start with a mark
    for (auto code : *codes) {
        if (InRanges(code, kFormatCharacters)) {
            return false;
        }
        if (!InRanges(code, kStackingMarks)) {
            marks = 0;
        } else if (++marks > kMaxMarksPerCharacter) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

using detail::ValidDisplayName;

std::string GameService::Impl::StartSession(ConnectionId id, const AccountRecord& account) {
    EndSession(id);
    // The client's proof of sign-in; the connection itself carries the session here, so the
    // service keeps no copy.
    auto token = RandomHex(32);
    auto& connection = Connections.at(id);
    connection.AccountId = account.Id;
    connection.Unique = false;
    connection.SessionStarted = NextSession++;
    // A session that asked to be the only one ends when the account signs in elsewhere.
    for (auto& [otherId, other] : Connections) {
        if (otherId != id && other.AccountId == account.Id && other.Unique) {
            Terminate(otherId, "signed in elsewhere");
        }
    }
    // One account must not take every connection the server has: past the bound, the session
    // that started first goes.
    for (;;) {
        auto sessions = ConnectionsOf(account.Id);
        if (static_cast<int>(sessions.size()) <= std::max(1, Settings.MaxSessionsPerAccount)) {
            break;
        }
        auto oldest = *std::min_element(sessions.begin(), sessions.end(), [&](ConnectionId a, ConnectionId b) {
            return Connections.at(a).SessionStarted < Connections.at(b).SessionStarted;
        });
        Terminate(oldest, "signed in elsewhere");
    }
    return token;
}

void GameService::Impl::Terminate(ConnectionId id, const std::string& reason) {
    // Sent before the session is cleared. The connection is signed out, not removed, and can sign
    // in again.
    Push(id, {{p::kType, p::kSessionTerminated}, {p::kReason, reason}});
    EndSession(id);
}

void GameService::Impl::EndSession(ConnectionId id) {
    auto it = Connections.find(id);
    if (it == Connections.end() || it->second.AccountId.empty()) {
        return;
    }
    const auto accountId = std::exchange(it->second.AccountId, {});
    it->second.Unique = false;
    if (IsOnline(accountId)) {
        return;  // still signed in elsewhere
    }
    PlayerDataAllowance.erase(accountId);
    Matches.Leave(accountId);
    LeaveMatch(accountId);
    if (auto online = OnlineMatchOf.find(accountId); online != OnlineMatchOf.end()) {
        CloseIfDeserted(online->second);
    }
}

std::optional<AccountRecord> GameService::Impl::SessionAccount(ConnectionId id) {
    auto it = Connections.find(id);
    if (it == Connections.end() || it->second.AccountId.empty()) {
        return std::nullopt;
    }
    // The record is looked up on each call, so handlers see the account as it is in Store now
    // rather than at sign-in.
    return Store.FindById(it->second.AccountId);
}

std::optional<nlohmann::json> GameService::Impl::WithPasswordWork(ConnectionId id, const nlohmann::json& request,
                                                                  bool mayDefer, std::function<void()> work,
                                                                  std::function<nlohmann::json()> finish) {
    if (!mayDefer || !Workers) {
        work();
        return finish();
    }
    auto& connection = Connections.at(id);
    if (connection.PasswordJobs >= Settings.PasswordJobsPerConnection || QueuedPasswordJobs >= kMaxQueuedPasswordJobs) {
        return ErrorAnswer(request, "service", "busy");
    }
    ++connection.PasswordJobs;
    ++QueuedPasswordJobs;
    Workers->Submit(id, std::move(work), [this, id, request, finish = std::move(finish)] {
        --QueuedPasswordJobs;
        auto it = Connections.find(id);
        if (it == Connections.end()) {
            return;  // closed while its password was checked
        }
        --it->second.PasswordJobs;
        nlohmann::json answer;
        try {
            answer = finish();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, std::string("request failed: ") + error.what());
            answer = ErrorAnswer(request, "service", "internal error");
        }
        Push(id, answer);
    });
    return std::nullopt;
}

std::optional<nlohmann::json> GameService::Impl::Register(ConnectionId id, const nlohmann::json& request,
                                                          bool mayDefer) {
    auto answer = AnswerFor(request);
    // A refused registration is still a new player's: the client must not go on to sign in to
    // an account that was never made. Only a taken name says otherwise.
    answer[p::kNewPlayer] = true;
    const DataObject fields(request);
    auto displayName = fields.GetString(p::kDisplayName);
    auto userName = fields.GetString(p::kUserName);
    auto password = fields.GetString(p::kPassword);
    if (!displayName || !userName || !password) {
        answer[p::kErrors] = {{"request", "registration needs displayName, userName and password as text"}};
        return answer;
    }
    if (!ValidUserName(*userName)) {
        answer[p::kErrors] = {{p::kUserName, "invalid"}};
        return answer;
    }
    if (password->empty() || password->size() > kMaxPasswordBytes) {
        answer[p::kErrors] = {{p::kPassword, "invalid"}};
        return answer;
    }
    if (!ValidDisplayName(*displayName)) {
        answer[p::kErrors] = {{p::kDisplayName, "invalid"}};
        return answer;
    }
    if (Store.FindByUserName(*userName)) {
        answer[p::kErrors] = {{p::kUserName, "taken"}};
        answer[p::kNewPlayer] = false;
        return answer;
    }
    auto hash = std::make_shared<std::optional<std::string>>();
    auto work = [hash, password = *password, cost = Settings.HashCost] { *hash = HashPassword(password, cost); };
    auto finish = [this, id, answer, hash, userName = *userName, displayName = *displayName]() mutable {
        if (!*hash) {
            answer[p::kErrors] = {{"service", "busy"}};
            return answer;
        }
        AccountRecord account;
        switch (Store.CreateAccount(userName, displayName, **hash, account)) {
            case AccountStore::CreateOutcome::UserNameTaken:
                answer[p::kErrors] = {{p::kUserName, "taken"}};
                answer[p::kNewPlayer] = false;
                return answer;
            case AccountStore::CreateOutcome::NoFreeTag:
                answer[p::kErrors] = {{p::kDisplayName, "no free tag for this name"}};
                return answer;
            case AccountStore::CreateOutcome::Created: break;
        }
        answer[p::kUserId] = account.Id;
        answer[p::kDisplayName] = account.DisplayName;
        answer[p::kNewPlayer] = true;
        answer[p::kSessionToken] = StartSession(id, account);
        Log(LogLevel::Info, "registered player " + account.Id);
        return answer;
    };
    return WithPasswordWork(id, request, mayDefer, std::move(work), std::move(finish));
}

std::optional<nlohmann::json> GameService::Impl::Authenticate(ConnectionId id, const nlohmann::json& request,
                                                              bool mayDefer) {
    auto answer = AnswerFor(request);
    const DataObject fields(request);
    auto userName = fields.GetString(p::kUserName);
    auto password = fields.GetString(p::kPassword);
    if (!userName || !password) {
        answer[p::kErrors] = {{"request", "authentication needs userName and password as text"}};
        return answer;
    }
    std::optional<AccountRecord> account;
    // Oversized input skips the lookup but not the check below, so it ends in the same answer as
    // an unknown name.
    if (userName->size() <= kMaxUserNameBytes && password->size() <= kMaxPasswordBytes) {
        account = Store.FindByUserName(*userName);
    }
    auto stored = account ? Store.PasswordHash(account->Id) : std::nullopt;
    const bool known = account && stored;
    // An unknown name is checked against a hash of the same cost, so the answer's delay does
    // not tell which names exist.
    auto verified = std::make_shared<bool>(false);
    // The password is cut to 1024 bytes to bound the work. A cut one cannot sign anyone in, since
    // the lookup was skipped and `known` is false.
    auto work = [verified, known, stored = known ? *stored : std::string(), cost = Settings.HashCost,
                 password = password->substr(0, kMaxPasswordBytes)] {
        const bool match = VerifyPassword(known ? stored : UnknownUserHash(cost), password);
        *verified = known && match;
    };
    auto finish = [this, id, answer, verified, accountId = known ? account->Id : std::string()]() mutable {
        // Read again by id, as the record may have changed while the password was checked. A wrong
        // name, a wrong password and an account that is gone all get the same error.
        auto account = *verified ? Store.FindById(accountId) : std::nullopt;
        if (!account) {
            answer[p::kErrors] = {{"credentials", "wrong user name or password"}};
            return answer;
        }
        answer[p::kUserId] = account->Id;
        answer[p::kDisplayName] = account->DisplayName;
        answer[p::kNewPlayer] = false;
        answer[p::kSessionToken] = StartSession(id, *account);
        return answer;
    };
    return WithPasswordWork(id, request, mayDefer, std::move(work), std::move(finish));
}

}  // namespace backend
