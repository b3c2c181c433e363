#pragma once

#include <cstddef>

// The JSON messages between the client API and the service. In process they are handed over as
// JSON values; over loopback each is one reliable packet of UTF-8 JSON text.
//
// Requests:  {"type":"register","requestId":n,"displayName","userName","password"}
//            {"type":"authenticate","requestId":n,"userName","password"}
//            {"type":"matchmaking","requestId":n,"matchShortCode","skill","action"?}
//            {"type":"event","requestId":n,"eventKey","attributes":{...}}
// Answers:   {"type":"answer","requestId":n,"errors"?:{name:text},"scriptData":{...},
//             registration and authentication add "userId","displayName","newPlayer","sessionToken"}
// Pushed:    {"type":"sessionTerminated","reason"}
//            {"type":"scriptMessage","extCode","data","senderId","senderDisplayName"}
//            {"type":"matchFound","matchId","matchShortCode","host","port","accessToken",
//             "participants":[{"id","displayName","peerId"}]}
//            {"type":"matchUpdated","matchId","matchShortCode","participants":[...]}
//            {"type":"matchNotFound","matchShortCode"}
namespace backend::protocol {

inline constexpr char kRegister[] = "register";
inline constexpr char kAuthenticate[] = "authenticate";
inline constexpr char kMatchmaking[] = "matchmaking";
inline constexpr char kEvent[] = "event";

inline constexpr char kAnswer[] = "answer";
inline constexpr char kSessionTerminated[] = "sessionTerminated";
inline constexpr char kScriptMessage[] = "scriptMessage";
inline constexpr char kMatchFound[] = "matchFound";
inline constexpr char kMatchUpdated[] = "matchUpdated";
inline constexpr char kMatchNotFound[] = "matchNotFound";

inline constexpr char kType[] = "type";
inline constexpr char kRequestId[] = "requestId";
inline constexpr char kErrors[] = "errors";
inline constexpr char kScriptData[] = "scriptData";
inline constexpr char kUserId[] = "userId";
inline constexpr char kDisplayName[] = "displayName";
inline constexpr char kUserName[] = "userName";
inline constexpr char kPassword[] = "password";
inline constexpr char kNewPlayer[] = "newPlayer";
inline constexpr char kSessionToken[] = "sessionToken";
inline constexpr char kEventKey[] = "eventKey";
inline constexpr char kAttributes[] = "attributes";
inline constexpr char kMatchShortCode[] = "matchShortCode";
inline constexpr char kSkill[] = "skill";
inline constexpr char kAction[] = "action";
inline constexpr char kCancelAction[] = "cancel";
inline constexpr char kMatchId[] = "matchId";
inline constexpr char kHost[] = "host";
inline constexpr char kPort[] = "port";
inline constexpr char kAccessToken[] = "accessToken";
inline constexpr char kParticipants[] = "participants";
inline constexpr char kId[] = "id";
inline constexpr char kPeerId[] = "peerId";
inline constexpr char kExtCode[] = "extCode";
inline constexpr char kData[] = "data";
inline constexpr char kSenderId[] = "senderId";
inline constexpr char kSenderDisplayName[] = "senderDisplayName";
inline constexpr char kReason[] = "reason";

// Why the server ended a connection, in the data of its ENet disconnect.
inline constexpr unsigned kDisconnectServerFull = 1;
inline constexpr unsigned kDisconnectSignInTimeout = 2;
inline constexpr unsigned kDisconnectOutputBound = 3;

// Bound on one message either way; larger ones are refused unread.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;
// Deepest JSON nesting either side parses; deeper text is refused before parsing.
inline constexpr int kMaxJsonDepth = 32;

}  // namespace backend::protocol
