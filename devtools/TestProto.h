#pragma once
// Times writing and reading back one sample as JSON and as a protocol-buffer message, and
// checks that what comes back is what went out: the message ForTest holds, under `details`,
// the number 10 and the text "some text" packed as google.protobuf.Any values.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/DeveloperTools.h"
#include "engine/core/Component.h"

class ForTest;

class TestProto : public engine::Component, public IEditorCommands {
public:
    struct ForJson {
        std::vector<nlohmann::json> Details;
    };
    // What the sample carries, as read back.
    struct Sample {
        int Number = 0;
        std::string Text;
        bool operator==(const Sample&) const = default;
    };
    static constexpr int SampleNumber = 10;
    static constexpr const char* SampleText = "some text";

    // Editor command: logs "Json serialize: ", "Json deserialize: ", "Proto serialize: " and
    // "Proto deserialize: " with the ticks each took, and an error when a round trip does not
    // give the sample back. True when both do.
    bool Test();
    std::vector<Command> EditorCommands() override { return {{"Test", [this] { Test(); }}}; }

    static ForTest MakeProtoSample();
    static ForJson MakeJsonSample();
    static std::string WriteProto(const ForTest& message);
    // The two details, or nothing when the bytes do not parse or hold anything else.
    static std::optional<Sample> ReadProto(const std::string& bytes);
    static std::string WriteJson(const ForJson& value);
    static std::optional<Sample> ReadJson(const std::string& text);
};
