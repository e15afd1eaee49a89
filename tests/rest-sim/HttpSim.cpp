#include "HttpSim.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <cctype>
#include <thread>

namespace restsim {
namespace {

using asio::awaitable;
using asio::ip::tcp;

std::string lower(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127 where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A fresh P-256 key and a self-signed certificate for 127.0.0.1, both only in memory.
void useSelfSigned(asio::ssl::context& context) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // The certificate is valid from now for one hour (3600 seconds).
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject, so the next line's signature with the certificate's own key makes it
  // self-signed.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  // The context takes its own references to the certificate and key, so freeing the local ones
  // below does not unload them.
  SSL_CTX_use_certificate(context.native_handle(), cert);
  SSL_CTX_use_PrivateKey(context.native_handle(), key);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace

// Member order matters: io must be constructed before acceptor, which is bound to it, and thread
// comes last.
struct HttpSim::Impl {
  Handler handler;
  bool tls;
  asio::io_context io;
  asio::ssl::context ssl{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  std::thread thread;

  template <class Stream>
  awaitable<void> serve(Stream& stream) {
    std::string data;
    std::size_t headerEnd = std::string::npos;
    char chunk[4096];
    // Bytes are gathered until the blank line that ends the headers; one read may also bring part
    // of the body, which stays in data.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const std::size_t n = co_await stream.async_read_some(asio::buffer(chunk), asio::use_awaitable);
      data.append(chunk, n);
      // More than 1 MiB (1 << 20 = 1048576 bytes) without a header end drops the connection with
      // no answer.
      if (data.size() > (1 << 20)) co_return;
    }
    HttpRequest request;
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // For "POST /api/Check HTTP/1.1", sp1 is 4 and sp2 is 15, giving method "POST" and a target of
    // length 15 - 4 - 1 = 10, "/api/Check".
    const auto sp1 = first.find(' ');
    const auto sp2 = first.find(' ', sp1 + 1);
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // lineEnd points at the CR LF before the next header line; the last line has no CR LF after
    // it, so next becomes npos and the loop ends.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      const auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Names are lower-cased for lookup, and a repeated name keeps its last value; lines
        // without a colon are skipped.
        request.headers[lower(line.substr(0, colon))] = value;
      }
      lineEnd = next;
    }
    std::size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
      length = std::stoul(it->second);
    // Body bytes that arrived with the headers count toward Content-Length. For example, with
    // length 5 and "ab" already read, the loop below reads until at least 5 bytes are held.
    // Without the header, length stays 0 and the body is whatever came along.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
      const std::size_t n = co_await stream.async_read_some(asio::buffer(chunk), asio::use_awaitable);
      request.body.append(chunk, n);
    }

    HttpReply reply = handler(request);
    // The delay applies before every action, so a delayed close or silence also waits first.
    if (reply.delay.count() > 0) {
      asio::steady_timer timer(co_await asio::this_coro::executor, reply.delay);
      co_await timer.async_wait(asio::use_awaitable);
    }
    if (reply.action == HttpReply::Action::close) co_return;
    // The hour-long wait ends early when the destructor stops the io_context.
    if (reply.action == HttpReply::Action::silence) {
      // Keep the connection open and say nothing until the server stops.
      asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::hours(1));
      co_await timer.async_wait(asio::use_awaitable);
      co_return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // The peer finds the end of the body by Content-Length, and no second request is read on this
    // connection.
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    co_await asio::async_write(stream, asio::buffer(out), asio::use_awaitable);
  }

  awaitable<void> session(tcp::socket socket) {
    try {
      if (tls) {
        asio::ssl::stream<tcp::socket> stream(std::move(socket), ssl);
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        co_await serve(stream);
      } else {
        // Only the plain socket is shut down here; the TLS stream closes its socket when it goes
        // out of scope.
        co_await serve(socket);
        asio::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
      }
    } catch (const std::exception&) {
      // A peer that hangs up or refuses the certificate ends only its own session.
    }
  }

  awaitable<void> accept() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
      // Each session is detached and runs interleaved with the accept loop on the same io_context.
      asio::co_spawn(io, session(std::move(socket)), asio::detached);
    }
  }
};

HttpSim::HttpSim(Handler handler, bool tls) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->tls = tls;
  if (tls) useSelfSigned(impl_->ssl);
  // Port 0 lets the system pick a free port, which port() reads back.
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  asio::co_spawn(impl_->io, impl_->accept(), asio::detached);
  // The lambda reaches Impl through this, so the HttpSim must outlive the thread, which the
  // destructor's join ensures.
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

HttpSim::~HttpSim() {
  // Stopping first makes run() return even while the accept loop and silent sessions are still
  // pending, so the join cannot hang.
  impl_->io.stop();
  impl_->thread.join();
}

int HttpSim::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string HttpSim::baseUrl() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}

std::map<std::string, std::string> parseForm(const std::string& body) {
  std::map<std::string, std::string> fields;
  // A '+' becomes a space, and %XX becomes one byte from its two hex digits.
  const auto decode = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::size_t start = 0;
  // The <= lets a trailing '&' produce one more empty pair, which is skipped below; an empty body
  // yields an empty map. For example, "a=1&b=x%20y" gives a = "1" and b = "x y", and a name
  // without '=' maps to "".
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string_view pair(body.data() + start, end - start);
    const auto eq = pair.find('=');
    if (!pair.empty())
      fields[decode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return fields;
}

}  // namespace restsim
