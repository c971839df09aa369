// The envelope pipeline of the HTTP API, both ways, with the same data as the Node.js figure it
// is compared with (bench/compare-envelope):
//   request: build the market-list envelope, write its JSON, encrypt, Base64;
//   reply:   Base64, decrypt, read the envelope with its Data as 100 markets (about 18 KB) in one
//            pass, as the app reads the reply to the request it made, then take the markets.
// The Reply* parts say where the reply's time goes: Base64 and decryption, then the one pass
// (ReplyParseOnly). An envelope read without knowing what its Data holds (as a hub push is) costs
// ReplyEnvelopeOnly, which checks the Data and keeps its text, then ReplyMarketsOnly to read that.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "net/wire/BaseDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "records/MarketModel.h"

namespace {

std::string KeyText() {
    const char* key = std::getenv("ENVELOPE_KEY");
    return key ? key : "0123456789abcdef";
}

BaseDataModel RequestEnvelope() {
    BaseDataModel envelope;
    envelope.Method = "market-list";
    envelope.Data = wire::ToJsonValue(wire::OrderedMap<std::string>{{"UserId", "42"}});
    return envelope;
}

std::string ReplyJson() {
    std::vector<MarketModel> markets(100);
    for (size_t i = 0; i < markets.size(); ++i) {
        MarketModel& m = markets[i];
        m.MarketId = std::to_string(i + 1);
        m.UserId = "42";
        m.ResultTime = "03:45 PM";
        m.MarketName = "Golden Star";
        m.ResultPre = "123-45-678";
        m.ResultToday = "";
        m.HexColor = "#FF8800";
        m.IsSubscribe = true;
        m.IsNew = false;
    }
    BaseDataModel reply;
    reply.Method = "market-list";
    reply.Data = wire::ToJsonValue(markets);
    reply.Status = true;
    return wire::Serialize(reply);
}

wire::ValueReading MarketsInData() {
    return wire::ReadValuesAs<std::vector<MarketModel>>();
}

const std::string& ReplyCipherText() {
    static const std::string cipher = *Encrypt::ToEncrypt(ReplyJson(), KeyText());
    return cipher;
}

void Request(benchmark::State& state) {
    const std::string key = KeyText();
    for (auto _ : state) {
        const wire::Result<std::string> cipher = Encrypt::ToEncrypt(wire::Serialize(RequestEnvelope()), key);
        benchmark::DoNotOptimize(cipher->size());
    }
}
BENCHMARK(Request);

void Reply(benchmark::State& state) {
    const std::string key = KeyText();
    const std::string& cipher = ReplyCipherText();
    for (auto _ : state) {
        wire::Result<std::string> plain = Encrypt::ToDecrypt(cipher, key);
        const wire::Result<BaseDataModel> envelope =
            wire::Deserialize<BaseDataModel>(std::move(*plain), MarketsInData());
        const wire::Result<std::vector<MarketModel>> markets =
            wire::Deserialize<std::vector<MarketModel>>(envelope->Data);
        if (!markets || markets->size() != 100) state.SkipWithError("reply did not read back");
        benchmark::DoNotOptimize(markets->size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}
BENCHMARK(Reply);

void ReplyDecryptOnly(benchmark::State& state) {
    const std::string key = KeyText();
    const std::string& cipher = ReplyCipherText();
    for (auto _ : state) benchmark::DoNotOptimize(Encrypt::ToDecrypt(cipher, key)->size());
}
BENCHMARK(ReplyDecryptOnly);

void ReplyParseOnly(benchmark::State& state) {
    const std::string json = ReplyJson();
    for (auto _ : state) {
        const wire::Result<BaseDataModel> envelope = wire::Deserialize<BaseDataModel>(json, MarketsInData());
        benchmark::DoNotOptimize(wire::Deserialize<std::vector<MarketModel>>(envelope->Data)->size());
    }
}
BENCHMARK(ReplyParseOnly);

void ReplyEnvelopeOnly(benchmark::State& state) {
    const std::string json = ReplyJson();
    for (auto _ : state) benchmark::DoNotOptimize(wire::Deserialize<BaseDataModel>(json)->Data.IsArray());
}
BENCHMARK(ReplyEnvelopeOnly);

void ReplyMarketsOnly(benchmark::State& state) {
    const wire::JsonValue data = wire::Deserialize<BaseDataModel>(ReplyJson())->Data;
    for (auto _ : state) benchmark::DoNotOptimize(wire::Deserialize<std::vector<MarketModel>>(data)->size());
}
BENCHMARK(ReplyMarketsOnly);

}  // namespace

int main(int argc, char** argv) {
    const std::string request = wire::Serialize(RequestEnvelope());
    std::fprintf(stderr, "request JSON %zu bytes, Base64 %zu; reply JSON %zu bytes, Base64 %zu\n",
                 request.size(), Encrypt::ToEncrypt(request, KeyText())->size(), ReplyJson().size(),
                 ReplyCipherText().size());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
