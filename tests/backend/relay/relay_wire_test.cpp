/*
 * Pins down the relay's binary format from both directions. Sample records and frames are encoded,
 * decoded and encoded again, a few are compared with hand-written bytes, and malformed or
 * limit-breaking input must be refused. One rule runs through the tests: a value has a single
 * valid encoding, so whatever the decoder accepts must encode back to the same bytes.
 * RoundTripCases feeds the record test, while ValidFrames supplies both the truncation test and
 * the mutated half of the random test.
 */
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

// The check is an EXPECT because gtest's ASSERT macros return without a value and so don't compile
// in a function that returns one. After a failure the test goes on with whatever is in out.
Bytes Encode(const RelayRecord& record) {
    Bytes out;
    EXPECT_TRUE(EncodeRecord(record, out));
    return out;
}

// Builds a chain of records by recursion, with the remaining depth in slot 1 and the next record
// in slot 2. Nest(3) gives three records holding 3, 2 and 1, and the innermost has no slot 2.
// Nest(MaxRecordDepth) must still encode; wrapping it in one more record must not.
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
    cases.push_back({"empty", RelayRecord(), 0});
    cases.push_back({"ints",
                     RelayRecord()
                         .SetInt(1, 0)
                         .SetInt(2, -1)
                         .SetInt(3, std::numeric_limits<std::int32_t>::max())
                         .SetInt(4, std::numeric_limits<std::int32_t>::min()),
                     0});
    // Values that a careless conversion would lose: the sign of zero, an infinity, and 1e-40,
    // which lies below the smallest normal float (about 1.18e-38) and is therefore stored as a
    // subnormal.
    cases.push_back({"floats",
                     RelayRecord()
                         .SetFloat(1, -0.0f)
                         .SetFloat(2, std::numeric_limits<float>::infinity())
                         .SetFloat(3, 1e-40f)
                         .SetFloat(4, 123.456f),
                     0});
    cases.push_back(
        {"strings", RelayRecord().SetString(1, "").SetString(2, "Земля ✓ 🏝").SetString(3, "path/Unit"), 0});
    // The first three vectors fill two, three and four components from the front. The others leave
    // out components in irregular places, down to a vector with none, and an absent component must
    // not come back as 0.
    cases.push_back({"vector shapes",
                     RelayRecord()
                         .SetVector(1, RelayVector{1.0f, 2.0f, {}, {}})
                         .SetVector(2, RelayVector{1.0f, 2.0f, 3.0f, {}})
                         .SetVector(3, RelayVector{1.0f, 2.0f, 3.0f, 4.0f})
                         .SetVector(4, RelayVector{5.0f, {}, {}, {}})
                         .SetVector(5, RelayVector{{}, 6.0f, {}, 7.0f})
                         .SetVector(6, RelayVector{}),
                     0});
    cases.push_back({"holes and far slots", RelayRecord().SetInt(0, 1).SetInt(31, 2).SetInt(63, 3).SetInt(127, 4), 0});
    // A head has five bits for the gap minus one, and the value 31 there is the escape. From 0 to
    // 31 the gap is 31, stored as 30; from 31 to 63 it is 32, which would be stored as 31 and so
    // needs the explicit index. The two steps sit on either side of that switch.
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
                     20});
    // Consecutive indexes keep the gap at 1 throughout, while the values run from 0 to 127000, so
    // their varints grow from one byte to three (127000 is 254000 in zigzag).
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
        // Zero usually means the size is not checked, but an empty record really must encode to
        // zero bytes. The 20 bytes of the position package are 2 for the int, 13 for the
        // three-float vector and 5 for the float, a one-byte head included in each.
        if (c.ExpectedSize != 0 || c.Record.Empty()) {
            EXPECT_EQ(bytes.size(), c.ExpectedSize);
        }
        RelayRecord decoded;
        ASSERT_TRUE(DecodeRecord(bytes, decoded));
        EXPECT_EQ(decoded, c.Record);
        // Comparing bytes as well catches what comparing floats cannot: 0.0f equals -0.0f,
        // although their sign bits differ.
        EXPECT_EQ(Encode(decoded), bytes);
    }
}

TEST(RelayWire, NanFloatsKeepTheirBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RelayRecord decoded;
    ASSERT_TRUE(DecodeRecord(Encode(RelayRecord().SetFloat(1, nan)), decoded));
    ASSERT_TRUE(decoded.GetFloat(1).has_value());
    // A NaN never equals itself, so the decoded value is tested with isnan instead of being
    // compared with the original.
    EXPECT_TRUE(std::isnan(*decoded.GetFloat(1)));
}

TEST(RelayWire, ByteLayoutIsFixed) {
    // [1] int 3, [2] int 7, [3] float 2.5: head (gap-1 << 3 | type) and value; the top-level
    // record's slots fill their input.
    const Bytes record = {0x08, 0x06, 0x00, 0x0E, 0x01, 0x00, 0x00, 0x20, 0x40};
    // Gaps count from -1, so index 1 as the first slot has a gap of 2 and the head (2 - 1) << 3 |
    // 0 = 0x08. Ints are zigzag varints, 3 giving 6 and 7 giving 14, and 2.5f is 0x40200000 with
    // the low byte first.
    EXPECT_EQ(Encode(RelayRecord().SetInt(1, 3).SetInt(2, 7).SetFloat(3, 2.5f)), record);
    // A gap of 32 or more escapes to an explicit index.
    EXPECT_EQ(Encode(RelayRecord().SetInt(100, -1)), (Bytes{0xF8, 100, 0x01}));
    // A nested record counts its slots.
    EXPECT_EQ(Encode(RelayRecord().SetRecord(0, RelayRecord().SetInt(0, 1))), (Bytes{0x07, 0x01, 0x00, 0x02}));

    // Data frames: one head byte (targets listed, deliver, intent, payload kind, op bytes - 1),
    // the operation code's zigzag in as few bytes as hold it, then the sender or the targets.
    Bytes frame;
    // The head 0x46 is 0100 0110 in bits: no target list, deliver, intent 0, payload kind 1, and 2
    // in the low bits for three operation bytes. The 0x02 after the operation code is the sender.
    ASSERT_TRUE(EncodeDeliverFrame(1234567, 2, DeliveryIntent::Reliable, RelayPayloadKind::Record, record, frame));
    Bytes expected = {0x46, 0x0E, 0xAD, 0x25, 0x02};  // zigzag 2469134 = 0x25AD0E
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(frame, expected);
    // Intent 2 alone makes the head 0x20, since payload kind 0 and a single operation byte add no
    // bits. The code -3 becomes 5 in zigzag.
    ASSERT_TRUE(EncodeSendFrame(-3, DeliveryIntent::UnreliableSequenced, {}, RelayPayloadKind::None, {}, frame));
    EXPECT_EQ(frame, (Bytes{0x20, 0x05}));
    // The zigzag of 999999999 is 1999999998, or 0x773593FE, which needs four bytes, so the low
    // bits of the head are 3. Then come the target count 2, the targets 0 and 2, and the payload
    // byte.
    ASSERT_TRUE(EncodeSendFrame(999'999'999, DeliveryIntent::Unreliable, std::vector<int>{0, 2},
                                RelayPayloadKind::Bytes, Bytes{7}, frame));
    EXPECT_EQ(frame, (Bytes{0x9B, 0xFE, 0x93, 0x35, 0x77, 0x02, 0x00, 0x02, 0x07}));
    // Control frames: 0x30 | kind.
    EXPECT_EQ(EncodeWelcomeFrame(300), (Bytes{0x32, 0xAC, 0x02}));
    // Control heads set both intent bits, a combination that the three intents used above (0, 1
    // and 2) leave free, so the first byte tells control frames from data frames. In the welcome
    // frame, 0xAC 0x02 is 44 + (2 << 7) = 300.
    EXPECT_EQ(EncodeRefusedFrame(RelayRefusal::Full), (Bytes{0x33, 0x04}));
}

TEST(RelayWire, EncodingRefusesWhatItCannotCarry) {
    struct Case {
        const char* Name;
        RelayRecord Record;
    };
    // The nested case holds MaxRecordDepth + 1 records. In the UTF-8 case 0xC3 opens a two-byte
    // sequence, but 0x28 is not a continuation byte.
    const std::vector<Case> cases = {
        {"too deep", RelayRecord().SetRecord(1, Nest(static_cast<int>(MaxRecordDepth)))},
        {"not UTF-8", RelayRecord().SetString(1, std::string("\xC3\x28", 2))},
        {"string too long", RelayRecord().SetString(1, std::string(MaxStringBytes + 1, 'a'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The marker byte shows that a refused encode leaves the output as it was, with no
        // half-written record in it.
        Bytes out = {0xAA};
        EXPECT_FALSE(EncodeRecord(c.Record, out));
        EXPECT_EQ(out, Bytes{0xAA});
    }
}

TEST(RelayWire, MalformedRecordsAreRefused) {
    Bytes tooDeep = {0x07};  // one slot holding a record, nested past the limit
    // Brings the number of 0x07 heads to MaxRecordDepth, with a slot count of 1 before each added
    // one. Together with the top-level record that makes MaxRecordDepth + 1 levels, one too many.
    // The closing 0x00 is the slot count of the innermost record, so the input is not cut short.
    for (std::size_t i = 2; i <= MaxRecordDepth; ++i) {
        tooDeep.insert(tooDeep.end(), {0x01, 0x07});
    }
    tooDeep.push_back(0x00);
    struct Case {
        const char* Name;
        Bytes Input;
    };
    // Some inputs have a clear meaning but are not its one accepted form: 0x86 0x00 spreads 6 over
    // two bytes, index 5 as the first slot has a gap of 6 that fits the head, and mask 0x07
    // describes a vector that has its own type. In the gap case 0x38 means a gap of 8, which leads
    // from 120 to 128. The fifth varint byte 0x1F brings the value to 28 + 5 = 33 bits.
    const std::vector<Case> cases = {
        {"truncated varint", {0x00, 0x80}},
        {"varint of six bytes", {0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
        {"varint over 32 bits", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
        {"same index twice", {0x00, 0x01, 0xF8, 0x00, 0x01}},
        {"index 128", {0xF8, 128, 0x01}},
        {"index past 127 by gaps", {0xF8, 120, 0x01, 0x38, 0x01}},
        {"truncated float", {0x01, 0x00, 0x00, 0x20}},
        {"string longer than input", {0x02, 0x05, 'a', 'b'}},
        {"string length past limit", {0x02, 0x80, 0x80, 0x04}},  // 65536
        {"overlong UTF-8", {0x02, 0x02, 0xC0, 0x80}},
        {"UTF-16 surrogate", {0x02, 0x03, 0xED, 0xA0, 0x80}},
        {"overlong varint", {0x00, 0x86, 0x00}},
        {"escaped index with a small gap", {0xF8, 5, 0x01}},
        {"masked vector of the x, y, z shape", {0x06, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"vector mask high bits", {0x06, 0x10}},
        {"vector missing component", {0x04, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nested too deep", tooDeep},
        {"nested without count", {0x07}},
        {"nested count past 128", {0x07, 0x81}},
        {"nested missing slot", {0x07, 0x02, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RelayRecord out;
        // The slot set here proves that a failed decode empties the record, whereas a failed
        // encode leaves its output alone.
        out.SetInt(1, 99);
        EXPECT_FALSE(DecodeRecord(c.Input, out));
        EXPECT_TRUE(out.Empty());
    }
}

struct FrameCase {
    const char* Name;
    Bytes Frame;
};

// Frames added here must decode and encode back unchanged, since the truncation test asserts that
// before it cuts them. The raw payload includes 0x00 and 0xFF to show that bytes are not handled
// as text, and peer 65535 sits just below the refused 65536.
std::vector<FrameCase> ValidFrames() {
    Bytes record =
        Encode(RelayRecord().SetInt(1, 3).SetVector(2, RelayVector{1.0f, 2.0f, 3.0f, {}}).SetString(3, "ok"));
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
    // Both objects are reused for the decodes below, so a value left over from an earlier frame
    // would show up in a later check.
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
    ASSERT_TRUE(EncodeSendFrame(-77, DeliveryIntent::UnreliableSequenced, std::vector<int>{0, 4},
                                RelayPayloadKind::Record, payload, bytes));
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
    // The Send frame decoded above filled this record. A payload of plain bytes must leave it
    // empty, not holding the earlier slots.
    EXPECT_TRUE(record.Empty());
}

TEST(RelayWire, FrameEncodingRefusesLimitsItCannotCarry) {
    Bytes out;
    // The calls in this test break one limit each by the smallest step: one target too many, a
    // target of -1, one payload byte too many, and a peer one above MaxPeerId.
    EXPECT_FALSE(EncodeSendFrame(1, DeliveryIntent::Reliable, std::vector<int>(MaxTargets + 1, 2),
                                 RelayPayloadKind::None, {}, out));
    EXPECT_FALSE(EncodeSendFrame(1, DeliveryIntent::Reliable, std::vector<int>{-1}, RelayPayloadKind::None, {}, out));
    EXPECT_FALSE(
        EncodeSendFrame(1, DeliveryIntent::Reliable, {}, RelayPayloadKind::Bytes, Bytes(MaxBytesPayload + 1), out));
    EXPECT_FALSE(EncodeDeliverFrame(1, static_cast<int>(MaxPeerId) + 1, DeliveryIntent::Reliable,
                                    RelayPayloadKind::None, {}, out));
}

TEST(RelayWire, MalformedFramesAreRefused) {
    // The low two bits of a data head promise the operation bytes, so 0x01 announces two and 0x03
    // four. The bytes 0x02 0x00 after 0x01 are refused because that code fits in one. 0x0C carries
    // payload kind 3, 0xC0 combines deliver with a target list, and the peer 0x80 0x80 0x04 is 4
    // << 14 = 65536.
    const std::vector<FrameCase> cases = {
        {"empty", {}},
        {"control kind 0", {0x30}},
        {"control kind 6", {0x36, 0x01}},
        {"control head with upper bits", {0xB2, 0x01}},
        {"hello without token", {0x31, WireVersion, 0x00}},
        {"hello token past limit",
         [] {
             // The length is the varint 1 + (2 << 7) = 257, and resize adds exactly that many
             // characters, so the frame is complete and only its token is too long.
             Bytes b = {0x31, WireVersion, 0x81, 0x02};  // length 257
             b.resize(b.size() + 257, 'a');
             return b;
         }()},
        {"refused reason 0", {0x33, 0x00}},
        {"refused reason 5", {0x33, 0x05}},
        {"welcome peer past limit", {0x32, 0x80, 0x80, 0x04}},
        {"welcome then trailing", {0x32, 0x01, 0x00}},
        {"payload kind 3", {0x0C, 0x02}},
        {"op in more bytes than it needs", {0x01, 0x02, 0x00}},
        {"op truncated", {0x03, 0x02, 0x00}},
        {"deliver listing targets", {0xC0, 0x02, 0x01, 0x01}},
        {"deliver without sender", {0x40, 0x02}},
        {"deliver sender past limit", {0x40, 0x02, 0x80, 0x80, 0x04}},
        {"targets listed but none", {0x80, 0x02, 0x00}},
        {"129 targets", {0x80, 0x02, 0x81, 0x01}},
        {"target missing", {0x80, 0x02, 0x02, 0x01}},
        {"nothing then trailing", {0x00, 0x02, 0x00}},
        {"broken record", {0x04, 0x02, 0x01, 0x00}},
        {"bytes past limit",
         [] {
             // Head 0x08 means payload kind 2 and one operation byte. This payload has no length
             // field, so its size is simply what remains of the frame, here one byte over the
             // limit.
             Bytes b = {0x08, 0x02};
             b.resize(b.size() + MaxBytesPayload + 1, 0x55);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RelayFrame frame;
        RelayRecord record;
        EXPECT_FALSE(DecodeFrame(c.Frame, frame, record));
        EXPECT_TRUE(record.Empty());
    }
}

// A payload fills the rest of its frame, so a cut at a slot boundary is itself a valid frame;
// whatever a cut decodes to must be exactly what it encodes to, never a read past its end.
TEST(RelayWire, TruncatedFramesAreRefusedOrReencodeExactly) {
    for (const auto& c : ValidFrames()) {
        SCOPED_TRACE(c.Name);
        RelayFrame frame;
        RelayRecord record;
        ASSERT_TRUE(DecodeFrame(c.Frame, frame, record));
        Bytes again;
        ASSERT_TRUE(EncodeFrame(frame, again));
        EXPECT_EQ(again, c.Frame);
        // Tries each length from 0 to one byte short of the whole. The raw payload cut from four
        // bytes to three, for example, is still a valid frame and must encode back to the shorter
        // bytes.
        for (std::size_t length = 0; length < c.Frame.size(); ++length) {
            // The prefix gets a vector of its own. As a view into the full frame, a read past the
            // cut would land on real bytes and go unnoticed.
            const Bytes prefix(c.Frame.begin(), c.Frame.begin() + static_cast<std::ptrdiff_t>(length));
            if (DecodeFrame(prefix, frame, record)) {
                ASSERT_TRUE(EncodeFrame(frame, again));
                EXPECT_EQ(again, prefix) << "prefix of " << length << " bytes";
            }
        }
    }
}

// Random and mutated input: the decoder must neither crash nor accept something that does not
// survive its own round trip.
TEST(RelayWire, GarbageAndMutatedFramesNeverBreakTheDecoder) {
    // The fixed seed repeats the same mt19937 numbers on each run, so a failing input can be
    // reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto frames = ValidFrames();
    int accepted = 0;
    for (int i = 0; i < 30000; ++i) {
        Bytes input;
        // Even rounds take 0 to 47 random bytes. Odd rounds flip one to three bits of a valid
        // frame, which keeps most of its structure and so reaches checks behind the head. Two
        // flips may hit the same bit and cancel out; the frame is then simply valid.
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
        Bytes again;
        ASSERT_TRUE(EncodeFrame(frame, again));
        EXPECT_EQ(again, input) << "one encoding per frame";
        if (frame.PayloadKind == RelayPayloadKind::Record) {
            // Compared as bytes: flipped float bits may make NaNs, which never compare equal.
            const Bytes encoded = Encode(record);
            // Inside this block the name stands for a record and hides the byte buffer declared
            // above.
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
