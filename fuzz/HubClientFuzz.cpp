// What a hub server sends the client before any frame is read: the negotiate reply and the
// server-sent event stream. Neither crashes on any text; what negotiation accepts is usable as it
// stands, and an event stream gives the same events however the network cuts it into pieces.
#include <cmath>
#include <string>
#include <vector>

#include "engine/net/signalr/EventStreamParser.h"
#include "engine/net/signalr/NegotiationData.h"
#include "fuzz/Fuzz.h"

namespace {

bool IsUsableSeconds(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

std::vector<std::string> Events(std::string_view stream, size_t pieceLength, bool& fits) {
    engine::EventStreamParser parser(1024);
    std::vector<std::string> events;
    fits = true;
    for (size_t at = 0; at < stream.size() && fits; at += pieceLength)
        fits = parser.Feed(stream.substr(at, pieceLength),
                           [&](const std::string& data) { events.push_back(data); });
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    if (auto negotiation = engine::NegotiationData::Parse(text)) {
        fuzz::Require(!negotiation->ConnectionToken.empty(),
                      "an accepted negotiation has a connection token");
        fuzz::Require(engine::NegotiationData::IsSupportedProtocol(negotiation->ProtocolVersion),
                      "an accepted negotiation speaks a protocol this client knows");
        fuzz::Require(IsUsableSeconds(negotiation->DisconnectTimeout) &&
                          IsUsableSeconds(negotiation->ConnectionTimeout) &&
                          IsUsableSeconds(negotiation->TransportConnectTimeout) &&
                          IsUsableSeconds(negotiation->LongPollDelay) &&
                          (!negotiation->KeepAliveTimeout || *negotiation->KeepAliveTimeout > 0),
                      "an accepted negotiation has usable time-outs");
    } else {
        fuzz::Require(!negotiation.Error().empty(), "a refused negotiation says why");
    }

    bool wholeFits = false;
    const auto whole = Events(text, text.size() + 1, wholeFits);
    // The piece length comes from the input, so the fuzzer explores the cuts too.
    const size_t pieceLength = 1 + (size > 0 ? data[size - 1] % 7 : 0);
    bool piecesFit = false;
    const auto pieces = Events(text, pieceLength, piecesFit);
    fuzz::Require(wholeFits == piecesFit, "an event too large is found however the stream is cut");
    if (wholeFits) fuzz::Require(whole == pieces, "the events do not depend on how the stream is cut");
    return 0;
}
