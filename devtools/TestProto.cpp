/*
 * Sends one sample, a number and a text, through JSON and through a protocol-buffer message,
 * timing each direction and checking the result. Test builds both forms from the same constants,
 * writes them, reads them back and compares each with the expected Sample. The readers return
 * nothing for input of the wrong shape, which the comparison counts as a failure.
 */
#include "devtools/TestProto.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <chrono>
#include <functional>

#include "ForTest.pb.h"
#include "engine/core/Log.h"

namespace {

// Runs `work` and returns the steady clock's ticks it took.
float Ticks(const std::function<void()>& work) {
    // The tick length depends on the platform's clock; with nanosecond ticks, 2500 means 2.5
    // microseconds. A float holds whole ticks exactly only up to 16777216.
    const auto start = std::chrono::steady_clock::now();
    work();
    return static_cast<float>((std::chrono::steady_clock::now() - start).count());
}

}  // namespace

ForTest TestProto::MakeProtoSample() {
    ForTest message;
    google::protobuf::Int32Value number;
    number.set_value(SampleNumber);
    google::protobuf::StringValue text;
    text.set_value(SampleText);
    // The order matters: ReadProto expects the number at index 0 and the text at index 1.
    message.add_details()->PackFrom(number);
    message.add_details()->PackFrom(text);
    return message;
}

TestProto::ForJson TestProto::MakeJsonSample() { return ForJson{{SampleNumber, SampleText}}; }

std::string TestProto::WriteProto(const ForTest& message) { return message.SerializeAsString(); }

std::optional<TestProto::Sample> TestProto::ReadProto(const std::string& bytes) {
    ForTest message;
    if (!message.ParseFromString(bytes) || message.details_size() != 2) return std::nullopt;
    google::protobuf::Int32Value number;
    google::protobuf::StringValue text;
    // UnpackTo fails when the Any holds another message type, so swapped details are refused.
    if (!message.details(0).UnpackTo(&number) || !message.details(1).UnpackTo(&text)) return std::nullopt;
    return Sample{number.value(), text.value()};
}

// The inner pair becomes one object member, so the sample is written as {"Details":[10,"some
// text"]}.
std::string TestProto::WriteJson(const ForJson& value) { return nlohmann::json{{"Details", value.Details}}.dump(); }

std::optional<TestProto::Sample> TestProto::ReadJson(const std::string& text) {
    // The last argument turns exceptions off; bad text gives a discarded value, tested next.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("Details")) return std::nullopt;
    const nlohmann::json& details = json.at("Details");
    // Types are checked before the get calls, which throw on a mismatch. A number written as 10.0
    // is refused because it is not an integer.
    if (!details.is_array() || details.size() != 2 || !details[0].is_number_integer() || !details[1].is_string())
        return std::nullopt;
    return Sample{details[0].get<int>(), details[1].get<std::string>()};
}

bool TestProto::Test() {
    const Sample expected{SampleNumber, SampleText};

    const ForJson json = MakeJsonSample();
    std::string jsonText;
    std::optional<Sample> jsonBack;
    engine::Log::Info("Json serialize: " + std::to_string(Ticks([&] { jsonText = WriteJson(json); })));
    engine::Log::Info("Json deserialize: " + std::to_string(Ticks([&] { jsonBack = ReadJson(jsonText); })));

    const ForTest message = MakeProtoSample();
    std::string bytes;
    std::optional<Sample> protoBack;
    engine::Log::Info("Proto serialize: " + std::to_string(Ticks([&] { bytes = WriteProto(message); })));
    engine::Log::Info("Proto deserialize: " + std::to_string(Ticks([&] { protoBack = ReadProto(bytes); })));

    // An empty optional never equals a Sample, so a failed read counts as a failed round trip.
    const bool jsonOk = jsonBack == expected;
    const bool protoOk = protoBack == expected;
    if (!jsonOk) engine::Log::Error("TestProto: the JSON round trip did not give the sample back");
    if (!protoOk) engine::Log::Error("TestProto: the protocol-buffer round trip did not give the sample back");
    return jsonOk && protoOk;
}
