/*
 * Translates relay frames and slot records to bytes and back, keeping no state beyond the
 * arguments and a local read cursor. A record payload is encoded on its own with EncodeRecord, and
 * the resulting bytes are then handed to EncodeSendFrame or EncodeDeliverFrame, which put a head,
 * an operation code and addressing in front. DecodeFrame reverses this in one pass: the head byte
 * selects the layout, and a record payload is unpacked through DecodeRecord. Both directions apply
 * the same limits on depth, string length, peer ids and frame size. The reader also refuses longer
 * spellings of a varint, slot gap, operation code or vector mask, so each of these has one
 * accepted form. Decoded payloads are views into the input, so the input buffer must outlive them.
 */
#include "backend/relay/RelayWire.h"

#include <bit>
#include <cstring>

namespace backend {

namespace {

// ---- writing ----

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }

// Seven bits per byte, lowest first, with the top bit set on every byte but the last. 300 (0x12C)
// becomes AC 02; zero still takes one byte.
void PutVarint(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Folds the sign into bit 0 so that small negative numbers stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The left shift is done unsigned because the top bit may be shifted out; the
// right shift spreads the sign over all 32 bits.
std::uint32_t ZigZag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

// Inverse of ZigZag: an odd value has all its halved bits flipped. 3 gives 1 ^ 0xFFFFFFFF, which
// is -2.
std::int32_t UnZigZag(std::uint32_t v) { return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u))); }

// Shifts fix the byte order as little-endian whatever the host uses. The bit pattern is kept
// exactly, so NaN payloads and negative zero survive.
void PutF32(std::vector<std::uint8_t>& out, float f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Strict check used when writing and when reading strings, so a string this side encodes is not
// refused for its text by the decoder. An empty string is valid.
bool ValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // `extra` is the number of continuation bytes the lead byte announces, `cp` starts with
        // the lead's own bits, and `min` is the smallest code point that needs this length.
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The sequence takes extra + 1 bytes, so having only `extra` left is already too short.
        // This keeps the loop below from reading past the end.
        if (static_cast<std::size_t>(end - p) <= extra) {
            return false;
        }
        for (std::size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms (C0 80 yields 0, below 0x80), values beyond Unicode's last code
        // point, and the UTF-16 surrogate range.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

// Low three bits of a slot's head byte. The eight values use up those bits, so a further type
// would need a different head layout. Changing a number breaks compatibility with peers that use
// the old one.
enum SlotWireType : std::uint8_t {
    kInt = 0,
    kFloat = 1,
    kString = 2,
    kVectorXy = 3,
    kVectorXyz = 4,
    kVectorXyzw = 5,
    kVectorMasked = 6,
    kRecord = 7,
};

// Bit 0 is X, bit 1 Y, bit 2 Z and bit 3 W, set when the component is present. A vector with X and
// Z gives 0x5.
std::uint8_t VectorMask(const RelayVector& v) {
    return static_cast<std::uint8_t>((v.X ? 1 : 0) | (v.Y ? 2 : 0) | (v.Z ? 4 : 0) | (v.W ? 8 : 0));
}

// Appends one record, calling itself for nested ones; the top level has depth 1. Slots must come
// in rising index order, because each index is written as a distance from the previous one. On
// failure `out` keeps the partial bytes, which EncodeRecord cuts off.
bool EncodeRecordAt(const RelayRecord& record, std::vector<std::uint8_t>& out, std::size_t depth) {
    if (depth > MaxRecordDepth) {
        return false;
    }
    const auto& slots = record.Slots();
    // The top-level record needs no count because it runs to the end of its input. A nested one is
    // followed by its parent's further slots, so the reader has to know where it stops.
    if (depth > 1) {
        PutU8(out, static_cast<std::uint8_t>(slots.size()));
    }
    // Starting at -1 makes slot 0 a gap of zero, with no special case for the first slot.
    int previous = -1;
    for (const auto& slot : slots) {
        std::uint8_t type = 0;
        std::uint8_t mask = 0;
        // The case numbers follow the order of the alternatives in the slot's variant: integer,
        // float, string, vector, then nested record. Reordering that variant means changing this
        // switch too.
        switch (slot.Data.index()) {
            case 0: type = kInt; break;
            case 1: type = kFloat; break;
            case 2: type = kString; break;
            case 3:
                mask = VectorMask(std::get<RelayVector>(slot.Data));
                // The common shapes XY, XYZ and XYZW have their own types and save the mask byte.
                // Other combinations, including a vector with no components, are written as
                // masked.
                type = mask == 0x3 ? kVectorXy : mask == 0x7 ? kVectorXyz : mask == 0xF ? kVectorXyzw : kVectorMasked;
                break;
            default: type = kRecord; break;
        }
        // Number of slots skipped since the previous one. Slot 2 followed by slot 5 gives 5 - 2 -
        // 1 = 2, so an integer there has head 2 << 3 | 0 = 0x10.
        const int gapMinusOne = slot.Index - previous - 1;
        if (gapMinusOne < 31) {
            PutU8(out, static_cast<std::uint8_t>(gapMinusOne << 3 | type));
        } else {
            // The head has five bits for the gap, and 31 is reserved to say that the full slot
            // index follows in its own byte. Gaps of 0 to 30 therefore fit the head.
            PutU8(out, static_cast<std::uint8_t>(31 << 3 | type));
            PutU8(out, slot.Index);
        }
        previous = slot.Index;
        switch (type) {
            case kInt: PutVarint(out, ZigZag(std::get<std::int32_t>(slot.Data))); break;
            case kFloat: PutF32(out, std::get<float>(slot.Data)); break;
            case kString: {
                const auto& s = std::get<std::string>(slot.Data);
                if (s.size() > MaxStringBytes || !ValidUtf8(s)) {
                    return false;
                }
                PutVarint(out, static_cast<std::uint32_t>(s.size()));
                out.insert(out.end(), s.begin(), s.end());
                break;
            }
            case kRecord:
                if (!EncodeRecordAt(std::get<RelayRecord::Nested>(slot.Data).Get(), out, depth + 1)) {
                    return false;
                }
                break;
            // The four vector types share this branch. Present components are written in X, Y, Z,
            // W order, which the reader relies on when it walks the mask bits.
            default: {
                const auto& v = std::get<RelayVector>(slot.Data);
                if (type == kVectorMasked) {
                    PutU8(out, mask);
                }
                for (const auto& c : {v.X, v.Y, v.Z, v.W}) {
                    if (c) {
                        PutF32(out, *c);
                    }
                }
                break;
            }
        }
        // Tested after each slot so that an oversized record stops early. The size includes
        // whatever `out` held before this record.
        if (out.size() > MaxFrameBytes) {
            return false;
        }
    }
    return true;
}

// ---- reading ----

class Reader {
public:
    // Cursor over borrowed bytes. Each read checks what is left and returns false instead of
    // passing the end; a failed read may already have consumed bytes, so callers give up on the
    // whole input.
    explicit Reader(std::span<const std::uint8_t> in) : _p(in.data()), _end(in.data() + in.size()) {}

    bool AtEnd() const { return _p == _end; }
    std::size_t Remaining() const { return static_cast<std::size_t>(_end - _p); }
    const std::uint8_t* Position() const { return _p; }

    bool U8(std::uint8_t& v) {
        if (_p == _end) {
            return false;
        }
        v = *_p++;
        return true;
    }

    // Accepts at most five bytes and only the shortest form. AC 02 gives 0x2C | 2 << 7 = 300,
    // while 80 00 is refused as a long spelling of zero.
    bool Varint(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 5; ++i) {
            if (_p == _end) {
                return false;
            }
            const std::uint8_t b = *_p++;
            // Four bytes carry 28 bits, so the fifth may add only four more; its upper half,
            // continuation bit included, must be zero.
            if (i == 4 && (b & 0xF0) != 0) {
                return false;  // more than 32 bits, or a sixth byte
            }
            v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                return i == 0 || b != 0;  // a trailing zero byte is an overlong form
            }
        }
        return false;
    }

    bool ZInt(std::int32_t& v) {
        std::uint32_t raw = 0;
        if (!Varint(raw)) {
            return false;
        }
        v = UnZigZag(raw);
        return true;
    }

    bool F32(float& f) {
        if (Remaining() < 4) {
            return false;
        }
        const std::uint32_t bits = static_cast<std::uint32_t>(_p[0]) | static_cast<std::uint32_t>(_p[1]) << 8 |
                                   static_cast<std::uint32_t>(_p[2]) << 16 | static_cast<std::uint32_t>(_p[3]) << 24;
        _p += 4;
        f = std::bit_cast<float>(bits);
        return true;
    }

    // Hands out a view, not a copy. The length is compared with what remains before the pointer
    // moves, so a huge length cannot overflow it.
    bool Bytes(std::size_t n, std::span<const std::uint8_t>& out) {
        if (Remaining() < n) {
            return false;
        }
        out = std::span<const std::uint8_t>(_p, n);
        _p += n;
        return true;
    }

    // The range is checked while the value is still unsigned, so a large number cannot turn into a
    // negative id.
    bool PeerId(int& id) {
        std::uint32_t raw = 0;
        if (!Varint(raw) || raw > MaxPeerId) {
            return false;
        }
        id = static_cast<int>(raw);
        return true;
    }

private:
    const std::uint8_t* _p;
    const std::uint8_t* _end;
};

// The top-level record's slots fill its input; a nested record counts them.
bool DecodeRecordAt(Reader& r, RelayRecord& out, std::size_t depth) {
    // Bounds the recursion, so nested input cannot exhaust the stack. The limit matches the one in
    // EncodeRecordAt.
    if (depth > MaxRecordDepth) {
        return false;
    }
    std::uint8_t count = 0;
    // The count is read only for nested records; at the top level the first test short-circuits
    // and no byte is consumed.
    if (depth > 1 && (!r.U8(count) || count > RelayRecord::SlotCount)) {
        return false;
    }
    int previous = -1;
    // A nested record stops after `count` slots, the top-level one at the end of input. The
    // top-level loop is also bounded, because indexes must rise and stay below SlotCount.
    for (std::uint8_t i = 0; depth > 1 ? i < count : !r.AtEnd(); ++i) {
        std::uint8_t head = 0;
        if (!r.U8(head)) {
            return false;
        }
        const std::uint8_t type = head & 0x7;
        const int gapMinusOne = head >> 3;
        int index = 0;
        if (gapMinusOne < 31) {
            index = previous + 1 + gapMinusOne;
        } else {
            std::uint8_t explicitIndex = 0;
            if (!r.U8(explicitIndex)) {
                return false;
            }
            index = explicitIndex;
            if (index - previous - 1 < 31) {
                return false;  // the gap fits the head: not the canonical form
            }
        }
        // Strictly rising indexes rule out duplicate slots, and the upper bound is enforced before
        // the index reaches a setter.
        if (index <= previous || index >= static_cast<int>(RelayRecord::SlotCount)) {
            return false;
        }
        previous = index;
        const auto slot = static_cast<std::uint32_t>(index);
        switch (type) {
            case kInt: {
                std::int32_t v = 0;
                if (!r.ZInt(v)) {
                    return false;
                }
                out.SetInt(slot, v);
                break;
            }
            case kFloat: {
                float v = 0;
                if (!r.F32(v)) {
                    return false;
                }
                out.SetFloat(slot, v);
                break;
            }
            case kString: {
                std::uint32_t length = 0;
                std::span<const std::uint8_t> bytes;
                // The length is limited before any bytes are taken or copied, so a false length
                // cannot cause a large allocation.
                if (!r.Varint(length) || length > MaxStringBytes || !r.Bytes(length, bytes)) {
                    return false;
                }
                std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                if (!ValidUtf8(s)) {
                    return false;
                }
                out.SetString(slot, std::move(s));
                break;
            }
            case kRecord: {
                RelayRecord nested;
                if (!DecodeRecordAt(r, nested, depth + 1)) {
                    return false;
                }
                out.SetRecord(slot, std::move(nested));
                break;
            }
            default: {
                // For the fixed shapes the mask follows from the type. A masked vector reads its
                // own, which may be zero but not 0x3, 0x7 or 0xF, since those shapes have
                // dedicated types; the upper four bits must be clear.
                std::uint8_t mask = type == kVectorXy ? 0x3 : type == kVectorXyz ? 0x7 : 0xF;
                if (type == kVectorMasked &&
                    (!r.U8(mask) || (mask & 0xF0) != 0 || mask == 0x3 || mask == 0x7 || mask == 0xF)) {
                    return false;
                }
                RelayVector v;
                std::optional<float>* components[4] = {&v.X, &v.Y, &v.Z, &v.W};
                for (int c = 0; c < 4; ++c) {
                    if (mask & (1 << c)) {
                        float f = 0;
                        if (!r.F32(f)) {
                            return false;
                        }
                        *components[c] = f;
                    }
                }
                out.SetVector(slot, v);
                break;
            }
        }
    }
    return true;
}

// Appends the payload with no length field, as it runs to the end of the frame. Kind None demands
// an empty payload. Record bytes are copied as given, without being decoded, and their size is
// bounded by the frame check in the callers.
bool PutPayload(RelayPayloadKind kind, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out) {
    switch (kind) {
        case RelayPayloadKind::None: return payload.empty();
        case RelayPayloadKind::Record: break;
        case RelayPayloadKind::Bytes:
            if (payload.size() > MaxBytesPayload) {
                return false;
            }
            break;
        default: return false;
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

// The payload fills the rest of the frame.
bool ReadPayload(Reader& r, RelayFrame& out, RelayRecord& record) {
    switch (out.PayloadKind) {
        case RelayPayloadKind::None: return r.AtEnd();
        case RelayPayloadKind::Record: return r.Bytes(r.Remaining(), out.Payload) && DecodeRecord(out.Payload, record);
        case RelayPayloadKind::Bytes: return r.Remaining() <= MaxBytesPayload && r.Bytes(r.Remaining(), out.Payload);
    }
    return false;
}

// Head of a Send or Deliver frame: t d ii pp ll (bit 7 to bit 0). ii is the intent (3 marks a
// control frame), pp the payload kind, ll + 1 the bytes of the operation code; d is set on
// Deliver; t on a Send that lists its targets.
constexpr std::uint8_t kControlHead = 0x30;
constexpr std::uint8_t kDeliverBit = 0x40;
constexpr std::uint8_t kTargetsBit = 0x80;

// Deliver with intent value 1, payload kind value 2 and a two-byte operation code gives 0x40 |
// 0x10 | 0x08 | 0x01 = 0x59. The intent must be below 3, or the head would read as a control
// frame.
std::uint8_t DataHead(bool deliver, bool targets, DeliveryIntent intent, RelayPayloadKind kind, int opBytes) {
    return static_cast<std::uint8_t>((targets ? kTargetsBit : 0) | (deliver ? kDeliverBit : 0) |
                                     static_cast<std::uint8_t>(intent) << 4 | static_cast<std::uint8_t>(kind) << 2 |
                                     (opBytes - 1));
}

// Takes the zigzagged code, so codes -128 to 127 fit in one byte. Code 200 becomes 400 and needs
// two.
int OpBytes(std::uint32_t zigzagged) {
    return zigzagged < (1u << 8) ? 1 : zigzagged < (1u << 16) ? 2 : zigzagged < (1u << 24) ? 3 : 4;
}

// Low byte first, without continuation bits, because the length is already in the head: 400
// (0x190) is written as 90 01.
void PutOp(std::vector<std::uint8_t>& out, std::uint32_t zigzagged) {
    for (int i = 0, n = OpBytes(zigzagged); i < n; ++i) {
        out.push_back(static_cast<std::uint8_t>(zigzagged >> (8 * i)));
    }
}

// Little-endian in `bytes` bytes, the shortest that hold it.
bool ReadOp(Reader& r, int bytes, std::int32_t& op) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        std::uint8_t b = 0;
        if (!r.U8(b)) {
            return false;
        }
        v |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    // Refuses padded codes: 05 00 announced as two bytes holds a value that fits in one.
    if (OpBytes(v) != bytes) {
        return false;
    }
    op = UnZigZag(v);
    return true;
}

bool InPeerRange(int peerId) { return peerId >= 0 && static_cast<std::uint32_t>(peerId) <= MaxPeerId; }

}  // namespace

// Appends to `out` and leaves earlier contents in place; on failure the vector is cut back to its
// former length. An empty record succeeds and adds nothing.
bool EncodeRecord(const RelayRecord& record, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    if (!EncodeRecordAt(record, out, 1)) {
        out.resize(start);
        return false;
    }
    return true;
}

// Replaces the contents of `out`. On failure it is left empty, so slots read before the error are
// not visible to the caller.
bool DecodeRecord(std::span<const std::uint8_t> in, RelayRecord& out) {
    out.Clear();
    Reader r(in);
    if (!DecodeRecordAt(r, out, 1) || !r.AtEnd()) {
        out.Clear();
        return false;
    }
    return true;
}

// Layout: head, version, token length as a varint, token bytes. The token must have 1 to
// MaxTokenBytes bytes to be accepted by DecodeFrame; EncodeFrame checks this before calling.
std::vector<std::uint8_t> EncodeHelloFrame(std::string_view accessToken) {
    std::vector<std::uint8_t> out;
    PutU8(out, kControlHead | static_cast<std::uint8_t>(RelayFrameKind::Hello));
    PutU8(out, WireVersion);
    PutVarint(out, static_cast<std::uint32_t>(accessToken.size()));
    out.insert(out.end(), accessToken.begin(), accessToken.end());
    return out;
}

std::vector<std::uint8_t> EncodeWelcomeFrame(int peerId) { return EncodePeerFrame(RelayFrameKind::Welcome, peerId); }

std::vector<std::uint8_t> EncodeRefusedFrame(RelayRefusal reason) {
    return {static_cast<std::uint8_t>(kControlHead | static_cast<std::uint8_t>(RelayFrameKind::Refused)),
            static_cast<std::uint8_t>(reason)};
}

// Welcome, PeerJoined and PeerLeft share this layout and differ only in the low four bits of the
// head. The id must lie within 0 to MaxPeerId, as a negative one would become a large varint that
// the reader refuses.
std::vector<std::uint8_t> EncodePeerFrame(RelayFrameKind kind, int peerId) {
    std::vector<std::uint8_t> out;
    PutU8(out, kControlHead | static_cast<std::uint8_t>(kind));
    PutVarint(out, static_cast<std::uint32_t>(peerId));
    return out;
}

// Replaces `out`, unlike EncodeRecord, which appends. `payload` and `targets` must not point into
// `out`, which is cleared before they are read. After a false return its contents must not be
// sent, as they may be half a frame. Code 5 to target 3, with intent and payload kind values 0,
// starts 80 0A 01 03.
bool EncodeSendFrame(std::int32_t opCode, DeliveryIntent intent, std::span<const int> targets,
                     RelayPayloadKind payloadKind, std::span<const std::uint8_t> payload,
                     std::vector<std::uint8_t>& out) {
    if (targets.size() > MaxTargets) {
        return false;
    }
    out.clear();
    const std::uint32_t op = ZigZag(opCode);
    PutU8(out, DataHead(false, !targets.empty(), intent, payloadKind, OpBytes(op)));
    PutOp(out, op);
    // With no targets both the head bit and the count are left out; the reader refuses a count of
    // zero.
    if (!targets.empty()) {
        PutVarint(out, static_cast<std::uint32_t>(targets.size()));
    }
    for (int target : targets) {
        if (!InPeerRange(target)) {
            return false;
        }
        PutVarint(out, static_cast<std::uint32_t>(target));
    }
    return PutPayload(payloadKind, payload, out) && out.size() <= MaxFrameBytes;
}

// Carries the sender where a Send may carry its target list. As there, `out` is replaced, may be
// partly written on failure, and must not overlap `payload`.
bool EncodeDeliverFrame(std::int32_t opCode, int sender, DeliveryIntent intent, RelayPayloadKind payloadKind,
                        std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out) {
    if (!InPeerRange(sender)) {
        return false;
    }
    out.clear();
    const std::uint32_t op = ZigZag(opCode);
    PutU8(out, DataHead(true, false, intent, payloadKind, OpBytes(op)));
    PutOp(out, op);
    PutVarint(out, static_cast<std::uint32_t>(sender));
    return PutPayload(payloadKind, payload, out) && out.size() <= MaxFrameBytes;
}

// Builds a frame from its struct form, adding the range checks that the Hello and peer helpers
// leave to their callers. A record payload is taken from frame.Payload, already encoded.
bool EncodeFrame(const RelayFrame& frame, std::vector<std::uint8_t>& out) {
    switch (frame.Kind) {
        case RelayFrameKind::Hello: {
            if (frame.AccessToken.empty() || frame.AccessToken.size() > MaxTokenBytes) {
                return false;
            }
            out = EncodeHelloFrame(frame.AccessToken);
            // Byte 1 holds the version. EncodeHelloFrame wrote WireVersion there, and this puts
            // the frame's own value in its place.
            out[1] = frame.Version;
            return true;
        }
        case RelayFrameKind::Welcome:
        case RelayFrameKind::PeerJoined:
        case RelayFrameKind::PeerLeft:
            if (!InPeerRange(frame.PeerId)) {
                return false;
            }
            out = EncodePeerFrame(frame.Kind, frame.PeerId);
            return true;
        case RelayFrameKind::Refused: out = EncodeRefusedFrame(frame.Refusal); return true;
        case RelayFrameKind::Send:
            return EncodeSendFrame(frame.OpCode, frame.Intent, frame.Targets, frame.PayloadKind, frame.Payload, out);
        case RelayFrameKind::Deliver:
            return EncodeDeliverFrame(frame.OpCode, frame.PeerId, frame.Intent, frame.PayloadKind, frame.Payload, out);
    }
    return false;
}

bool DecodeFrame(std::span<const std::uint8_t> in, RelayFrame& out, RelayRecord& record) {
    record.Clear();
    out = RelayFrame{};
    if (in.size() > MaxFrameBytes) {
        return false;
    }
    Reader r(in);
    std::uint8_t head = 0;
    if (!r.U8(head)) {
        return false;
    }
    bool ok = false;
    const std::uint8_t intent = (head >> 4) & 0x3;
    // Intent 3 is no delivery intent and marks control frames, so this one test separates the two
    // head layouts.
    if (intent != 3) {
        const bool deliver = (head & kDeliverBit) != 0;
        const bool targets = (head & kTargetsBit) != 0;
        const std::uint8_t payloadKind = (head >> 2) & 0x3;
        out.Kind = deliver ? RelayFrameKind::Deliver : RelayFrameKind::Send;
        out.Intent = static_cast<DeliveryIntent>(intent);
        out.PayloadKind = static_cast<RelayPayloadKind>(payloadKind);
        // Payload kind 3 is unassigned, and a target list is allowed only on Send, so a head with
        // both top bits set is refused.
        ok = payloadKind != 3 && !(deliver && targets) && ReadOp(r, (head & 0x3) + 1, out.OpCode);
        if (ok && deliver) {
            ok = r.PeerId(out.PeerId);
        } else if (ok && targets) {
            std::uint32_t count = 0;
            ok = r.Varint(count) && count >= 1 && count <= MaxTargets;
            // Stops at the first bad id. Repeated targets are accepted and kept in order.
            for (std::uint32_t i = 0; ok && i < count; ++i) {
                int target = 0;
                ok = r.PeerId(target);
                out.Targets.push_back(target);
            }
        }
        ok = ok && ReadPayload(r, out, record);
    } else if ((head & ~0x0F) == kControlHead) {
        switch (head & 0x0F) {
            case static_cast<std::uint8_t>(RelayFrameKind::Hello): {
                out.Kind = RelayFrameKind::Hello;
                std::uint32_t length = 0;
                std::span<const std::uint8_t> token;
                // The version is passed on without being compared to WireVersion, leaving that
                // decision to the caller. AtEnd refuses bytes after the token.
                ok = r.U8(out.Version) && r.Varint(length) && length >= 1 && length <= MaxTokenBytes &&
                     r.Bytes(length, token) && r.AtEnd();
                if (ok) {
                    out.AccessToken.assign(reinterpret_cast<const char*>(token.data()), token.size());
                }
                break;
            }
            case static_cast<std::uint8_t>(RelayFrameKind::Welcome):
            case static_cast<std::uint8_t>(RelayFrameKind::PeerJoined):
            case static_cast<std::uint8_t>(RelayFrameKind::PeerLeft):
                out.Kind = static_cast<RelayFrameKind>(head & 0x0F);
                ok = r.PeerId(out.PeerId) && r.AtEnd();
                break;
            case static_cast<std::uint8_t>(RelayFrameKind::Refused): {
                out.Kind = RelayFrameKind::Refused;
                std::uint8_t reason = 0;
                ok =
                    r.U8(reason) && reason >= 1 && reason <= static_cast<std::uint8_t>(RelayRefusal::Full) && r.AtEnd();
                out.Refusal = static_cast<RelayRefusal>(reason);
                break;
            }
            default: ok = false; break;
        }
    }
    // Drops the view and any decoded slots, so a caller that ignores the result finds no payload
    // from a refused frame.
    if (!ok) {
        record.Clear();
        out.Payload = {};
    }
    return ok;
}

}  // namespace backend
