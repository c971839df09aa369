#pragma once
// Engine-private: included only by .cpp files of the network layer, never by a public header.
#include <string>

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "engine/core/Result.h"

namespace engine {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// Prepares a client TLS stream for `host`: the server name for SNI and the check of the peer's
// certificate against that name or address.
Result<void> PrepareTls(TlsStream& stream, const std::string& host);

}  // namespace engine
