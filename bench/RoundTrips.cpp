// The network floor of start-up: the three API requests the app makes one after the other before
// its board shows (authorize-app, user-registration, market-list), sent with plain blocking
// libcurl over one kept-alive connection, so nothing but the loopback and the service's own work
// is in the figure. Prints one line per repetition: the milliseconds each of the three took.
//
//     bench_round_trips URL API_KEY DEVICE REPETITIONS
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/wire/ApiDataModel.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"

// What the registration's reply is read for.
struct Profile {
    std::string UserId;
};
WIRE_RECORD(Profile, UserId)

namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

class Client {
public:
    Client(std::string url, std::string key) : m_url(std::move(url)), m_key(std::move(key)) {
        m_curl = curl_easy_init();
        m_headers = curl_slist_append(m_headers, "Expect:");
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_reply);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~Client() {
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_curl);
    }

    // The reply's body; exits on a transport failure, which would make every figure meaningless.
    const std::string& Call(const std::string& method, const wire::OrderedMap<std::string>& data) {
        BaseDataModel envelope;
        envelope.Type = RequestType::RPC;
        envelope.Method = method;
        envelope.Data = wire::ToJsonValue(data);
        auto cipher = Encrypt::ToEncrypt(wire::Serialize(envelope), m_key);
        char* escaped = curl_easy_escape(m_curl, cipher->c_str(), static_cast<int>(cipher->size()));
        m_body = std::string("Data=") + escaped;
        curl_free(escaped);
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_body.c_str());
        m_reply.clear();
        if (CURLcode code = curl_easy_perform(m_curl); code != CURLE_OK) {
            std::fprintf(stderr, "bench_round_trips: %s: %s\n", method.c_str(), curl_easy_strerror(code));
            std::exit(1);
        }
        return m_reply;
    }

private:
    std::string m_url, m_key, m_body, m_reply;
    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_round_trips URL API_KEY DEVICE REPETITIONS\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Client client(argv[1], argv[2]);
    const std::string device = argv[3];
    const int repetitions = std::atoi(argv[4]);
    const wire::OrderedMap<std::string> authorize{{"Width", "1080"}, {"Height", "2340"}};
    const wire::OrderedMap<std::string> registration{
        {"MobileNo", ""},     {"LoginId", device},  {"UName", ""},       {"Otp", "7395"},
        {"Password", device}, {"RegType", "GUEST"}, {"SocialId", device}};

    // The first registration makes the user; the reply names it for the market list.
    std::string userId;
    if (auto reply = wire::Deserialize<ApiDataModel>(client.Call("user-registration", registration));
        reply && reply->Data) {
        if (auto plain = Encrypt::ToDecrypt(*reply->Data, argv[2]))
            if (auto envelope = wire::Deserialize<BaseDataModel>(*plain))
                if (auto profile = wire::Deserialize<Profile>(envelope->Data)) userId = profile->UserId;
    }
    if (userId.empty()) {
        std::fprintf(stderr, "bench_round_trips: the guest registration failed\n");
        return 1;
    }
    const wire::OrderedMap<std::string> markets{{"UserId", userId}};

    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        client.Call("authorize-app", authorize);
        const auto authorized = Clock::now();
        client.Call("user-registration", registration);
        const auto registered = Clock::now();
        client.Call("market-list", markets);
        const auto listed = Clock::now();
        std::printf("%.4f %.4f %.4f\n", ms(start, authorized), ms(authorized, registered),
                    ms(registered, listed));
    }
    curl_global_cleanup();
    return 0;
}
