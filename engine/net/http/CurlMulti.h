#pragma once
// Private to engine/net/http: the only header of the engine that includes libcurl.
#include <curl/curl.h>

#include <functional>

namespace engine {

// The process's one libcurl multi handle. It never waits: Perform() moves every transfer as far
// as its sockets allow at this moment, so it can run once per frame on the frame thread.
class CurlMulti {
public:
    CurlMulti();
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    bool Add(CURL* easy);
    void Remove(CURL* easy);
    // Reports each transfer that has finished since the last call, already removed from the multi.
    void Perform(const std::function<void(CURL*, CURLcode)>& onFinished);

private:
    CURLM* m_multi = nullptr;
};

}  // namespace engine
