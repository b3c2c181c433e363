// The serialization round trips: the protocol-buffer message's fields and wire bytes, unknown
// fields and cut-short bytes, and the JSON twin.
#include <gtest/gtest.h>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <string>

#include "ForTest.pb.h"
#include "devtools/TestProto.h"
#include "tests/support/EngineTest.h"

namespace {

// The loop variable is unsigned on purpose: a byte of 0x80 or more in a signed char would be
// negative, and the shift would then index before the start of digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes two digits per byte, so "1a0178" gives three bytes. A lone last digit is dropped, and stoi
// throws on text that is not hexadecimal.
std::string Bytes(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Written out here and not produced by WriteProto, so a writer and a reader that changed in the
// same way would still be noticed.
const std::string kSampleHex =
    "12340a2e747970652e676f6f676c65617069732e636f6d2f676f6f676c652e70726f746f6275662e496e74333256616c75651202080a"
    "123e0a2f747970652e676f6f676c65617069732e636f6d2f676f6f676c652e70726f746f6275662e537472696e6756616c7565120b0a"
    "09736f6d652074657874";

TEST(ProtoRoundTrip, TheSampleIsWrittenAsTheTwoAnyDetailsByteForByte) {
    const std::string bytes = TestProto::WriteProto(TestProto::MakeProtoSample());
    EXPECT_EQ(bytes.size(), 118u);
    EXPECT_EQ(Hex(bytes), kSampleHex);

    ForTest withText = TestProto::MakeProtoSample();
    withText.set_samplestring("x");
    // Six hex digits are three bytes: the field's tag, the length 1 and the letter x. With the
    // string left empty the field is not written, so the sample above starts directly with its
    // details.
    EXPECT_EQ(Hex(TestProto::WriteProto(withText)).substr(0, 6), "0a0178") << "field 1 first, as a string";
}

TEST(ProtoRoundTrip, ReadingBackGivesTheNumberAndTheTextUnderTheirOwnTypes) {
    ForTest message;
    // Parses the fixed bytes, which keeps this test independent of the writer. The size is
    // asserted because details(0) and details(1) must exist.
    ASSERT_TRUE(message.ParseFromString(Bytes(kSampleHex)));
    ASSERT_EQ(message.details_size(), 2);
    EXPECT_EQ(message.details(0).type_url(), "type.googleapis.com/google.protobuf.Int32Value");
    EXPECT_EQ(message.details(1).type_url(), "type.googleapis.com/google.protobuf.StringValue");
    google::protobuf::StringValue wrong;
    // UnpackTo compares the type name in the URL with the target's before it parses the value, so
    // a wrong type gives false and not garbage.
    EXPECT_FALSE(message.details(0).UnpackTo(&wrong)) << "a number does not unpack as text";
    EXPECT_TRUE(message.samplestring().empty());

    const std::optional<TestProto::Sample> back = TestProto::ReadProto(Bytes(kSampleHex));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Number, 10);
    EXPECT_EQ(back->Text, "some text");
}

TEST(ProtoRoundTrip, AnUnknownFieldIsSkippedAndCutShortBytesFail) {
    const std::string bytes = Bytes(kSampleHex);
    const std::optional<TestProto::Sample> withExtra = TestProto::ReadProto(bytes + Bytes("1a0178"));
    ASSERT_TRUE(withExtra);
    EXPECT_EQ(*withExtra, (TestProto::Sample{10, "some text"}));
    // Without its last byte the final length reaches past the end of the data, so parsing fails
    // instead of giving a shorter text.
    EXPECT_FALSE(TestProto::ReadProto(bytes.substr(0, bytes.size() - 1)));
    // Details in the other order are not the sample.
    ForTest swapped;
    *swapped.add_details() = TestProto::MakeProtoSample().details(1);
    *swapped.add_details() = TestProto::MakeProtoSample().details(0);
    // The swapped message is valid protocol-buffer data; it is ReadProto that insists on the
    // number first and the text second.
    EXPECT_FALSE(TestProto::ReadProto(TestProto::WriteProto(swapped)));
}

TEST(JsonRoundTrip, TheDetailsComeBackAsAnIntegerAndAText) {
    const std::string text = TestProto::WriteJson(TestProto::MakeJsonSample());
    EXPECT_EQ(text, R"({"Details":[10,"some text"]})");
    // Comparing the optional directly with a Sample makes a failed read an ordinary mismatch, not
    // an access to a missing value.
    EXPECT_EQ(TestProto::ReadJson(text), (TestProto::Sample{10, "some text"}));
    EXPECT_FALSE(TestProto::ReadJson(R"({"Details":[10.5,"some text"]})")) << "a number that is not whole";
    EXPECT_FALSE(TestProto::ReadJson(R"({"Details":[10]})"));
    EXPECT_FALSE(TestProto::ReadJson("{not json"));
}

class TestProtoCommand : public EngineTest {};

TEST_F(TestProtoCommand, LogsTheFourTimingsAndReportsBothRoundTripsGood) {
    std::vector<std::string> lines;
    // Subscribed before Test() runs, so the first timing line is caught too.
    engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { lines.push_back(text); });
    auto* test = engine::GameObject::Create("TestProto")->AddComponent<TestProto>();
    EXPECT_TRUE(test->Test());
    ASSERT_EQ(lines.size(), 4u);
    const char* heads[] = {"Json serialize: ", "Json deserialize: ", "Proto serialize: ", "Proto deserialize: "};
    for (int i = 0; i < 4; ++i) {
        // rfind with position 0 can match only at the start, which makes it a test for the prefix.
        // What follows must begin with a number, or stof throws; a unit after it is allowed.
        EXPECT_EQ(lines[i].rfind(heads[i], 0), 0u) << lines[i];
        EXPECT_NO_THROW(std::stof(lines[i].substr(std::string(heads[i]).size())));
    }
    EXPECT_TRUE(problems.empty());
}

}  // namespace
