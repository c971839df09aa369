#pragma once
// Private to engine/net/http: the only header of the engine that includes libcurl.
#include <curl/curl.h>

#include <functional>
#include <memory>

namespace engine {

// The process's one libcurl multi handle, driven by the engine's reactor through libcurl's
// multi-socket interface: libcurl names the sockets it waits on and its next time-out, the
// IoContext watches them, and libcurl moves its transfers the moment a socket is ready or the
// time-out expires - between frames as well as in them. Nothing here waits.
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
    // Whether a finished transfer waits to be reported.
    bool HasFinished() const;

private:
    struct Sockets;
    CURLM* m_multi = nullptr;
    std::unique_ptr<Sockets> m_sockets;
};

}  // namespace engine
