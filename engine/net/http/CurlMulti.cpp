#include "engine/net/http/CurlMulti.h"

namespace engine {

CurlMulti::CurlMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
}

CurlMulti::~CurlMulti() {
    curl_multi_cleanup(m_multi);
    curl_global_cleanup();
}

bool CurlMulti::Add(CURL* easy) {
    return m_multi && curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlMulti::Remove(CURL* easy) {
    curl_multi_remove_handle(m_multi, easy);
}

void CurlMulti::Perform(const std::function<void(CURL*, CURLcode)>& onFinished) {
    if (!m_multi) return;
    int running = 0;
    curl_multi_perform(m_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copy out before removing: the message belongs to the handle.
        CURL* easy = message->easy_handle;
        CURLcode code = message->data.result;
        curl_multi_remove_handle(m_multi, easy);
        onFinished(easy, code);
    }
}

}  // namespace engine
