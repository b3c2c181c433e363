// Feeds arbitrary bytes to the frame and record decoders. Besides crashes and sanitizer
// reports, it stops on any accepted input (frame or record) that does not encode back to the
// same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "backend/relay/RelayWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace backend;
    const std::span<const std::uint8_t> input(data, size);

    RelayRecord record;
    if (DecodeRecord(input, record)) {
        std::vector<std::uint8_t> again;
        if (!EncodeRecord(record, again) || again.size() != size ||
            !std::equal(again.begin(), again.end(), input.begin())) {
            __builtin_trap();
        }
    }

    RelayFrame frame;
    if (DecodeFrame(input, frame, record)) {
        std::vector<std::uint8_t> again;
        if (!EncodeFrame(frame, again) || again.size() != size ||
            !std::equal(again.begin(), again.end(), input.begin())) {
            __builtin_trap();
        }
        again.clear();
        if (frame.PayloadKind == RelayPayloadKind::Record &&
            (!EncodeRecord(record, again) ||
             !std::equal(again.begin(), again.end(), frame.Payload.begin(), frame.Payload.end()))) {
            __builtin_trap();
        }
    }
    return 0;
}
