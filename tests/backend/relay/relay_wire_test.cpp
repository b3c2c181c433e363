#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "backend/relay/RelayWire.h"

namespace backend {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const RelayRecord& record) {
    Bytes out;
    EXPECT_TRUE(EncodeRecord(record, out));
    return out;
}

RelayRecord Nest(int depth) {
    RelayRecord record;
    record.SetInt(1, depth);
    if (depth > 1) {
        record.SetRecord(2, Nest(depth - 1));
    }
    return record;
}

struct RoundTripCase {
    const char* Name;
    RelayRecord Record;
    std::size_t ExpectedSize;  // 0: not pinned
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"empty", RelayRecord(), 1});
    cases.push_back({"ints", RelayRecord()
                                 .SetInt(1, 0)
                                 .SetInt(2, -1)
                                 .SetInt(3, std::numeric_limits<std::int32_t>::max())
                                 .SetInt(4, std::numeric_limits<std::int32_t>::min()),
                     0});
    cases.push_back({"floats", RelayRecord()
                                   .SetFloat(1, -0.0f)
                                   .SetFloat(2, std::numeric_limits<float>::infinity())
                                   .SetFloat(3, 1e-40f)
                                   .SetFloat(4, 123.456f),
                     0});
    cases.push_back({"strings", RelayRecord().SetString(1, "").SetString(2, "Земля ✓ 🏝").SetString(3, "path/Unit"), 0});
    cases.push_back({"vector shapes", RelayRecord()
                                          .SetVector(1, RelayVector{1.0f, 2.0f, {}, {}})
                                          .SetVector(2, RelayVector{1.0f, 2.0f, 3.0f, {}})
                                          .SetVector(3, RelayVector{1.0f, 2.0f, 3.0f, 4.0f})
                                          .SetVector(4, RelayVector{5.0f, {}, {}, {}})
                                          .SetVector(5, RelayVector{{}, 6.0f, {}, 7.0f})
                                          .SetVector(6, RelayVector{}),
                     0});
    cases.push_back({"holes and far slots", RelayRecord().SetInt(0, 1).SetInt(31, 2).SetInt(63, 3).SetInt(127, 4), 0});
    cases.push_back({"gap of exactly 31 and 32", RelayRecord().SetInt(0, 1).SetInt(31, 2).SetInt(63, 3), 0});
    cases.push_back({"nested to the depth limit", Nest(static_cast<int>(MaxRecordDepth)), 0});
    cases.push_back({"death drop echo",
                     RelayRecord()
                         .SetRecord(1, RelayRecord().SetVector(1, RelayVector{1.0f, 2.0f, 3.0f, {}}).SetInt(2, -4242))
                         .SetInt(2, 2)
                         .SetInt(3, -1),
                     0});
    // The unit-position package: kind, position, heading. Must stay within its protobuf size.
    cases.push_back({"position package",
                     RelayRecord().SetInt(1, 3).SetVector(2, RelayVector{10.5f, 0.0f, -7.25f, {}}).SetFloat(3, 90.0f),
                     21});
    RelayRecord full;
    for (std::uint32_t i = 0; i < RelayRecord::SlotCount; ++i) {
        full.SetInt(i, static_cast<std::int32_t>(i * 1000));
    }
    cases.push_back({"all 128 slots", full, 0});
    return cases;
}

TEST(RelayWire, RecordsRoundTrip) {
    for (const auto& c : RoundTripCases()) {
        SCOPED_TRACE(c.Name);
        const Bytes bytes = Encode(c.Record);
        if (c.ExpectedSize != 0) {
            EXPECT_EQ(bytes.size(), c.ExpectedSize);
        }
        RelayRecord decoded;
        ASSERT_TRUE(DecodeRecord(bytes, decoded));
        EXPECT_EQ(decoded, c.Record);
        EXPECT_EQ(Encode(decoded), bytes);
    }
}

TEST(RelayWire, NanFloatsKeepTheirBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RelayRecord decoded;
    ASSERT_TRUE(DecodeRecord(Encode(RelayRecord().SetFloat(1, nan)), decoded));
    ASSERT_TRUE(decoded.GetFloat(1).has_value());
    EXPECT_TRUE(std::isnan(*decoded.GetFloat(1)));
}

TEST(RelayWire, ByteLayoutIsFixed) {
    // [1] int 3, [2] int 7, [3] float 2.5: count, then head (gap-1 << 3 | type) and value.
    const Bytes expected = {0x03, 0x08, 0x06, 0x00, 0x0E, 0x01, 0x00, 0x00, 0x20, 0x40};
    EXPECT_EQ(Encode(RelayRecord().SetInt(1, 3).SetInt(2, 7).SetFloat(3, 2.5f)), expected);
    // A gap of 32 or more escapes to an explicit index.
    EXPECT_EQ(Encode(RelayRecord().SetInt(100, -1)), (Bytes{0x01, 0xF8, 100, 0x01}));
}

TEST(RelayWire, EncodingRefusesWhatItCannotCarry) {
    struct Case {
        const char* Name;
        RelayRecord Record;
    };
    const std::vector<Case> cases = {
        {"too deep", RelayRecord().SetRecord(1, Nest(static_cast<int>(MaxRecordDepth)))},
        {"not UTF-8", RelayRecord().SetString(1, std::string("\xC3\x28", 2))},
        {"string too long", RelayRecord().SetString(1, std::string(MaxStringBytes + 1, 'a'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes out = {0xAA};
        EXPECT_FALSE(EncodeRecord(c.Record, out));
        EXPECT_EQ(out, Bytes{0xAA});
    }
}

TEST(RelayWire, MalformedRecordsAreRefused) {
    Bytes tooDeep;
    for (std::size_t i = 0; i < MaxRecordDepth; ++i) {
        tooDeep.insert(tooDeep.end(), {0x01, 0x07});  // one slot holding a record
    }
    tooDeep.push_back(0x00);
    Bytes longString = {0x01, 0x02, 0x80, 0x80, 0x04};  // length 65536
    struct Case {
        const char* Name;
        Bytes Input;
    };
    const std::vector<Case> cases = {
        {"empty input", {}},
        {"count past 128", {0x81}},
        {"missing slot", {0x02, 0x00, 0x02}},
        {"truncated varint", {0x01, 0x00, 0x80}},
        {"varint of six bytes", {0x01, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"varint over 32 bits", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"same index twice", {0x02, 0x00, 0x01, 0xF8, 0x00, 0x01}},
        {"index 128", {0x01, 0xF8, 128, 0x01}},
        {"index past 127 by gaps", {0x02, 0xF8, 120, 0x01, 0x38, 0x01}},
        {"truncated float", {0x01, 0x01, 0x00, 0x00, 0x20}},
        {"string longer than input", {0x01, 0x02, 0x05, 'a', 'b'}},
        {"string length past limit", longString},
        {"overlong UTF-8", {0x01, 0x02, 0x02, 0xC0, 0x80}},
        {"UTF-16 surrogate", {0x01, 0x02, 0x03, 0xED, 0xA0, 0x80}},
        {"overlong varint", {0x01, 0x00, 0x86, 0x00}},
        {"escaped index with a small gap", {0x01, 0xF8, 5, 0x01}},
        {"masked vector of the x, y, z shape", {0x01, 0x06, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"vector mask high bits", {0x01, 0x06, 0x10}},
        {"vector missing component", {0x01, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nested too deep", tooDeep},
        {"nested truncated", {0x01, 0x07, 0x01}},
        {"trailing byte", {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RelayRecord out;
        out.SetInt(1, 99);
        EXPECT_FALSE(DecodeRecord(c.Input, out));
        EXPECT_TRUE(out.Empty());
    }
}

struct FrameCase {
    const char* Name;
    Bytes Frame;
};

std::vector<FrameCase> ValidFrames() {
    Bytes record = Encode(RelayRecord().SetInt(1, 3).SetVector(2, RelayVector{1.0f, 2.0f, 3.0f, {}}).SetString(3, "ok"));
    Bytes send;
    EXPECT_TRUE(EncodeSendFrame(1234567, DeliveryIntent::Reliable, std::vector<int>{0, 2, 3}, RelayPayloadKind::Record,
                                record, send));
    Bytes sendBytes;
    const Bytes raw = {'{', '}', 0x00, 0xFF};
    EXPECT_TRUE(EncodeSendFrame(802, DeliveryIntent::Unreliable, {}, RelayPayloadKind::Bytes, raw, sendBytes));
    Bytes sendNone;
    EXPECT_TRUE(EncodeSendFrame(-5, DeliveryIntent::UnreliableSequenced, {}, RelayPayloadKind::None, {}, sendNone));
    Bytes deliver;
    EXPECT_TRUE(EncodeDeliverFrame(153, 0, DeliveryIntent::Reliable, RelayPayloadKind::Record, record, deliver));
    return {
        {"hello", EncodeHelloFrame("0123456789abcdef")},
        {"welcome", EncodeWelcomeFrame(3)},
        {"refused", EncodeRefusedFrame(RelayRefusal::TokenUsed)},
        {"peer joined", EncodePeerFrame(RelayFrameKind::PeerJoined, 2)},
        {"peer left", EncodePeerFrame(RelayFrameKind::PeerLeft, 65535)},
        {"send record", send},
        {"send bytes", sendBytes},
        {"send nothing", sendNone},
        {"deliver record", deliver},
    };
}

TEST(RelayWire, FramesRoundTrip) {
    RelayRecord record;
    RelayFrame frame;

    ASSERT_TRUE(DecodeFrame(EncodeHelloFrame("tok-123"), frame, record));
    EXPECT_EQ(frame.Kind, RelayFrameKind::Hello);
    EXPECT_EQ(frame.Version, WireVersion);
    EXPECT_EQ(frame.AccessToken, "tok-123");

    ASSERT_TRUE(DecodeFrame(EncodeRefusedFrame(RelayRefusal::UnknownToken), frame, record));
    EXPECT_EQ(frame.Refusal, RelayRefusal::UnknownToken);

    const RelayRecord sent = RelayRecord().SetInt(1, 3).SetFloat(2, 2.5f);
    const Bytes payload = Encode(sent);
    Bytes bytes;
    ASSERT_TRUE(EncodeSendFrame(-77, DeliveryIntent::UnreliableSequenced, std::vector<int>{0, 4}, RelayPayloadKind::Record,
                                payload, bytes));
    ASSERT_TRUE(DecodeFrame(bytes, frame, record));
    EXPECT_EQ(frame.Kind, RelayFrameKind::Send);
    EXPECT_EQ(frame.OpCode, -77);
    EXPECT_EQ(frame.Intent, DeliveryIntent::UnreliableSequenced);
    EXPECT_EQ(frame.Targets, (std::vector<int>{0, 4}));
    EXPECT_EQ(frame.PayloadKind, RelayPayloadKind::Record);
    EXPECT_EQ(record, sent);
    EXPECT_EQ(Bytes(frame.Payload.begin(), frame.Payload.end()), payload);

    const Bytes raw = {1, 2, 3};
    ASSERT_TRUE(EncodeDeliverFrame(802, 12, DeliveryIntent::Reliable, RelayPayloadKind::Bytes, raw, bytes));
    ASSERT_TRUE(DecodeFrame(bytes, frame, record));
    EXPECT_EQ(frame.Kind, RelayFrameKind::Deliver);
    EXPECT_EQ(frame.PeerId, 12);
    EXPECT_EQ(frame.PayloadKind, RelayPayloadKind::Bytes);
    EXPECT_EQ(Bytes(frame.Payload.begin(), frame.Payload.end()), raw);
    EXPECT_TRUE(record.Empty());
}

TEST(RelayWire, FrameEncodingRefusesLimitsItCannotCarry) {
    Bytes out;
    EXPECT_FALSE(EncodeSendFrame(1, DeliveryIntent::Reliable, std::vector<int>(MaxTargets + 1, 2), RelayPayloadKind::None,
                                 {}, out));
    EXPECT_FALSE(EncodeSendFrame(1, DeliveryIntent::Reliable, std::vector<int>{-1}, RelayPayloadKind::None, {}, out));
    EXPECT_FALSE(EncodeSendFrame(1, DeliveryIntent::Reliable, {}, RelayPayloadKind::Bytes, Bytes(MaxBytesPayload + 1),
                                 out));
    EXPECT_FALSE(EncodeDeliverFrame(1, static_cast<int>(MaxPeerId) + 1, DeliveryIntent::Reliable,
                                    RelayPayloadKind::None, {}, out));
}

TEST(RelayWire, MalformedFramesAreRefused) {
    const std::vector<FrameCase> cases = {
        {"empty", {}},
        {"unknown kind 0", {0x00}},
        {"unknown kind 8", {0x08, 0x01}},
        {"hello without token", {0x01, WireVersion, 0x00}},
        {"hello token past limit", [] {
             Bytes b = {0x01, WireVersion, 0x81, 0x02};  // length 257
             b.resize(b.size() + 257, 'a');
             return b;
         }()},
        {"refused reason 0", {0x03, 0x00}},
        {"welcome peer past limit", {0x02, 0x80, 0x80, 0x04}},
        {"send intent 3", {0x06, 0x02, 0x03, 0x00, 0x00}},
        {"send 129 targets", {0x06, 0x02, 0x00, 0x81, 0x01}},
        {"send payload kind 3", {0x06, 0x02, 0x00, 0x00, 0x03}},
        {"send bytes longer than frame", {0x06, 0x02, 0x00, 0x00, 0x02, 0x09, 0x01}},
        {"send bytes then trailing", {0x06, 0x02, 0x00, 0x00, 0x02, 0x01, 0x01, 0x01}},
        {"send nothing then trailing", {0x06, 0x02, 0x00, 0x00, 0x00, 0x00}},
        {"send broken record", {0x06, 0x02, 0x00, 0x00, 0x01, 0x02, 0x00, 0x02}},
        {"deliver without payload kind", {0x07, 0x02, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RelayFrame frame;
        RelayRecord record;
        EXPECT_FALSE(DecodeFrame(c.Frame, frame, record));
        EXPECT_TRUE(record.Empty());
    }
}

TEST(RelayWire, EveryTruncationOfAValidFrameIsRefused) {
    for (const auto& c : ValidFrames()) {
        SCOPED_TRACE(c.Name);
        RelayFrame frame;
        RelayRecord record;
        ASSERT_TRUE(DecodeFrame(c.Frame, frame, record));
        for (std::size_t length = 0; length < c.Frame.size(); ++length) {
            const Bytes prefix(c.Frame.begin(), c.Frame.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(DecodeFrame(prefix, frame, record)) << "prefix of " << length << " bytes";
        }
    }
}

// Random and mutated input: the decoder must neither crash nor accept something that does not
// survive its own round trip.
TEST(RelayWire, GarbageAndMutatedFramesNeverBreakTheDecoder) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto frames = ValidFrames();
    int accepted = 0;
    for (int i = 0; i < 30000; ++i) {
        Bytes input;
        if (i % 2 == 0) {
            input.resize(static_cast<std::size_t>(random() % 48));
            for (auto& b : input) {
                b = static_cast<std::uint8_t>(byte(random));
            }
        } else {
            input = frames[static_cast<std::size_t>(random() % frames.size())].Frame;
            const int flips = 1 + static_cast<int>(random() % 3);
            for (int f = 0; f < flips && !input.empty(); ++f) {
                input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
        }
        RelayFrame frame;
        RelayRecord record;
        if (!DecodeFrame(input, frame, record)) {
            EXPECT_TRUE(record.Empty());
            continue;
        }
        ++accepted;
        if (frame.PayloadKind == RelayPayloadKind::Record) {
            // Compared as bytes: flipped float bits may make NaNs, which never compare equal.
            const Bytes encoded = Encode(record);
            RelayRecord again;
            ASSERT_TRUE(DecodeRecord(encoded, again));
            EXPECT_EQ(Encode(again), encoded);
            EXPECT_EQ(Bytes(frame.Payload.begin(), frame.Payload.end()), encoded) << "one encoding per record";
        }
    }
    // Mutations of single bits in ints and floats stay valid, so some input must get through.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace backend
