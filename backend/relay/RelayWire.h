#pragma once

// Wire format of the relay (records and frames). Fixed byte order: little-endian.
//
// Primitives
//   u8        one byte
//   varint    unsigned LEB128, at most 5 bytes, value below 2^32
//   zint      a 32-bit signed int as a zigzag varint ((v << 1) ^ (v >> 31))
//   f32       IEEE 754 single, 4 bytes little-endian
//
// Record
//   record := slot*  (at top level the slots fill the input; nested: count:u8 (0..128) slot{count})
//   slot   := head:u8 [index:u8] value
//   head   := (gap - 1) << 3 | type, where gap = index - previous index (the previous index of the
//             first slot is -1). Slots come in strictly increasing index order, 0..127. When
//             gap - 1 is 31 or more the head's upper bits are 31 and the absolute index follows.
//   type 0  int32          zint
//   type 1  float          f32
//   type 2  string         length:varint (<= MaxStringBytes) then that many bytes of UTF-8
//   type 3  vector x, y    f32 f32
//   type 4  vector x, y, z f32 f32 f32
//   type 5  vector x..w    f32 f32 f32 f32
//   type 6  other vector   mask:u8 (bit 0 x, 1 y, 2 z, 3 w; upper bits zero), then one f32 per set bit
//   type 7  nested record  count:u8 slot{count}; the top-level record is depth 1, nesting stops
//           at MaxDepth
//
// Frame (one transport message); the body must fill the frame exactly
//   Control frames: head:u8 = 0x30 | kind, then
//   1 Hello      client -> server   version:u8 (= WireVersion), token length:varint (1..MaxTokenBytes), token bytes
//   2 Welcome    server -> client   peer id:varint
//   3 Refused    server -> client   reason:u8 (RelayRefusal)
//   4 PeerJoined server -> client   peer id:varint
//   5 PeerLeft   server -> client   peer id:varint
//   Data frames: head:u8 = t << 7 | d << 6 | intent << 4 | payload kind << 2 | (op bytes - 1), where
//   intent is 0..2 (3 marks a control frame), payload kind 0 none, 1 record, 2 bytes; then
//   op:      the zigzag of the operation code, little-endian in 1..4 bytes, the fewest that hold it
//   6 Send    (d = 0) client -> server   [target count:varint (1..MaxTargets) target:varint{count}] payload
//             t = 1 when targets are listed; none listed: every other peer
//   7 Deliver (d = 1, t = 0) server -> client   sender:varint payload
//   payload: none: nothing; record: a top-level record; bytes: the bytes (<= MaxBytesPayload);
//   either way it fills the rest of the frame.
//   Peer ids are at most MaxPeerId. A Send frame has no sender: the server stamps it.
//
// Each record and frame has exactly one encoding. Decoding never reads past its input,
// allocates at most in proportion to it, and refuses any deviation from the above (unknown
// kinds, indexes out of order or past 127, overlong varints, an escaped index whose gap fits
// the head, a masked vector of a shape that has its own type, bad UTF-8, depth, sizes,
// trailing bytes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "backend/relay/RelayRecord.h"

namespace backend {

inline constexpr std::uint8_t WireVersion = 2;
inline constexpr std::size_t MaxRecordDepth = 8;
inline constexpr std::size_t MaxStringBytes = 65535;
inline constexpr std::size_t MaxBytesPayload = 256 * 1024;
inline constexpr std::size_t MaxFrameBytes = 512 * 1024;
inline constexpr std::size_t MaxTokenBytes = 256;
inline constexpr std::size_t MaxTargets = 128;
inline constexpr std::uint32_t MaxPeerId = 65535;

// Appends the encoding of `record`. False (and `out` as before) when a string is not UTF-8 or
// too long, the nesting is deeper than MaxRecordDepth or the result would exceed MaxFrameBytes.
bool EncodeRecord(const RelayRecord& record, std::vector<std::uint8_t>& out);

// Decodes exactly the whole input into `out`. False on malformed input; `out` is then empty.
bool DecodeRecord(std::span<const std::uint8_t> in, RelayRecord& out);

enum class RelayFrameKind : std::uint8_t {
    Hello = 1,
    Welcome = 2,
    Refused = 3,
    PeerJoined = 4,
    PeerLeft = 5,
    Send = 6,
    Deliver = 7,
};

enum class RelayRefusal : std::uint8_t {
    UnknownToken = 1,  // no match has this access token
    TokenUsed = 2,     // the token has connected once already
    BadHello = 3,      // first frame was not a valid hello
    Full = 4,          // the relay serves as many connections as it can
};

enum class RelayPayloadKind : std::uint8_t { None = 0, Record = 1, Bytes = 2 };

struct RelayFrame {
    RelayFrameKind Kind = RelayFrameKind::Hello;
    std::uint8_t Version = 0;                       // Hello
    std::string AccessToken;                        // Hello
    int PeerId = 0;                                 // Welcome, PeerJoined, PeerLeft; the sender of Deliver
    RelayRefusal Refusal = RelayRefusal::BadHello;  // Refused
    std::int32_t OpCode = 0;                        // Send, Deliver
    DeliveryIntent Intent = DeliveryIntent::Reliable;
    std::vector<int> Targets;  // Send
    RelayPayloadKind PayloadKind = RelayPayloadKind::None;
    // Send and Deliver: the record encoding or the raw bytes, a view into the decoded input.
    std::span<const std::uint8_t> Payload;
};

std::vector<std::uint8_t> EncodeHelloFrame(std::string_view accessToken);
std::vector<std::uint8_t> EncodeWelcomeFrame(int peerId);
std::vector<std::uint8_t> EncodeRefusedFrame(RelayRefusal reason);
// `kind` is PeerJoined or PeerLeft.
std::vector<std::uint8_t> EncodePeerFrame(RelayFrameKind kind, int peerId);
// Replace `out` with the frame. `payload` is an EncodeRecord output for Record, the raw bytes
// for Bytes, empty for None. False when a limit is exceeded.
bool EncodeSendFrame(std::int32_t opCode, DeliveryIntent intent, std::span<const int> targets,
                     RelayPayloadKind payloadKind, std::span<const std::uint8_t> payload,
                     std::vector<std::uint8_t>& out);
bool EncodeDeliverFrame(std::int32_t opCode, int sender, DeliveryIntent intent, RelayPayloadKind payloadKind,
                        std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

// Encodes a decoded frame again (its payload as it was carried). False when a limit is exceeded.
bool EncodeFrame(const RelayFrame& frame, std::vector<std::uint8_t>& out);

// Decodes a whole frame. A record payload is decoded into `record` as part of the check (and left
// empty otherwise). False on malformed input.
bool DecodeFrame(std::span<const std::uint8_t> in, RelayFrame& out, RelayRecord& record);

}  // namespace backend
