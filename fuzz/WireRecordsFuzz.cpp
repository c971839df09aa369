// The records of both channels read from any text, as a reply body, a deciphered envelope or a
// push may hold anything. Reading never crashes, it gives what reading from the parsed document
// alone gives (the same record or the same failure), and what it accepts is stable: written out
// and read again, a record writes the same text.
#include <string>
#include <vector>

#include "fuzz/Fuzz.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/DomReader.h"
#include "net/wire/Json.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/RoomInfo.h"
#include "net/wire/RpcRequestModel.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/MarketModel.h"
#include "records/MonthModel.h"
#include "records/UserProfileModel.h"

namespace {

template <class T>
void ReadAndRewrite(const std::string& text) {
    auto read = wire::Deserialize<T>(text);
    T document{};
    std::string error;
    const bool byDocument = wire::detail::ReadFromDocument(
        text, text.size(), [&](wire::JsonReader& r) { return wire::Read(r, document); }, error);
    fuzz::Require(read ? byDocument && wire::Serialize(*read) == wire::Serialize(document)
                       : !byDocument && read.Error() == error,
                  "the one-pass reader reads what the parsed document reads, or fails as it does");
    if (!read) {
        fuzz::Require(!read.Error().empty(), "a refused text says why");
        return;
    }
    const std::string written = wire::Serialize(*read);
    auto again = wire::Deserialize<T>(std::string_view(written));
    fuzz::Require(again.Ok(), "what was read is written as readable text");
    fuzz::Require(wire::Serialize(*again) == written, "a record written and read again writes the same text");
}

// An envelope read with its Data as markets in the same pass reads as one read without, and its
// Data gives what reading the Data's text gives.
void ReadWithMarkets(const std::string& text) {
    auto read = wire::Deserialize<BaseDataModel>(text, wire::ReadValuesAs<std::vector<MarketModel>>());
    auto plain = wire::Deserialize<BaseDataModel>(text);
    fuzz::Require(read ? plain && *read == *plain : !plain && read.Error() == plain.Error(),
                  "reading the Data along changes nothing of the envelope");
    if (!read) return;
    auto markets = wire::Deserialize<std::vector<MarketModel>>(read->Data);
    auto fromText = wire::Deserialize<std::vector<MarketModel>>(plain->Data);
    fuzz::Require(
        markets ? fromText && *markets == *fromText : !fromText && markets.Error() == fromText.Error(),
        "the markets read along are the ones the Data's text holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A text without spare capacity, so that the in-place reader must not read past its end.
    const std::string text(fuzz::Text(data, size));
    ReadAndRewrite<ApiDataModel>(text);
    ReadAndRewrite<BaseDataModel>(text);
    ReadAndRewrite<BroadcastDataModel>(text);
    ReadAndRewrite<LobbyInfo>(text);
    ReadAndRewrite<RoomInfo>(text);
    ReadAndRewrite<RpcRequestModel>(text);
    ReadAndRewrite<MaintenanceUpdateModel>(text);
    ReadAndRewrite<UserProfileModel>(text);
    ReadAndRewrite<std::vector<MarketModel>>(text);
    ReadAndRewrite<std::vector<MonthModel>>(text);
    ReadWithMarkets(text);

    auto value = wire::JsonValue::Parse(fuzz::Text(data, size));
    wire::JsonValue document;
    std::string error;
    const bool byDocument = wire::detail::ReadFromDocument(
        text, text.size(), [&](wire::JsonReader& r) { return r.GetValue(document); }, error);
    fuzz::Require(
        value ? byDocument && value->Json() == document.Json() : !byDocument && value.Error() == error,
        "a generic value is read as the parsed document reads it");
    if (value) {
        auto again = wire::JsonValue::Parse(value->Json());
        fuzz::Require(again.Ok() && again->Json() == value->Json(), "a generic value keeps its compact text");
    }
    return 0;
}
