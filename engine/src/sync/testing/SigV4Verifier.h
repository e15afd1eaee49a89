// Test support: an independent check of AWS Signature Version 4 request signatures,
// written from AWS's description of the algorithm and sharing no code with the engine's
// object-store client (its own encoding, hashing through OpenSSL's EVP_MAC interface).
//
// `expectedSignature` recomputes the signature that the Authorization header of a
// request should carry, from the request as it arrived; `verify` compares the two.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo::testing {

// Holds only the request line and headers: the body never reaches the verifier, which takes the
// payload hash from a header.
struct SignedRequest {
  std::string method;
  std::string target;                         // the path as sent, query after '?'
  std::map<std::string, std::string> headers;  // names in lower case
};

// All members are static; it holds no state.
class SigV4Verifier {
 public:
  // Fields in the order they appear: the four credential scope parts, then the signed header list
  // and the hex signature.
  struct Authorization {
    std::string accessKey, date, region, service, signedHeaders, signature;
  };

  // The parts of "AWS4-HMAC-SHA256 Credential=AK/DATE/REGION/SERVICE/aws4_request,
  // SignedHeaders=a;b, Signature=hex"; none when the header does not have that shape.
  static std::optional<Authorization> parse(std::string_view header) {
    // Parts are split at commas and leading spaces removed; each part needs an '=', and a repeated
    // key keeps its last value.
    constexpr std::string_view kScheme = "AWS4-HMAC-SHA256 ";
    if (header.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    header.remove_prefix(kScheme.size());
    std::map<std::string, std::string> fields;
    while (!header.empty()) {
      const auto comma = header.find(',');
      std::string_view part = header.substr(0, comma);
      header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      const auto eq = part.find('=');
      if (eq == std::string_view::npos) return std::nullopt;
      fields[std::string(part.substr(0, eq))] = std::string(part.substr(eq + 1));
    }
    if (!fields.count("Credential") || !fields.count("SignedHeaders") ||
        !fields.count("Signature"))
      return std::nullopt;
    std::vector<std::string> scope;
    std::string credential = fields["Credential"];
    // Example: "AK/D/R/S/aws4_request" splits into five parts; any slash count other than four
    // fails the check below.
    for (std::size_t start = 0;;) {
      const auto slash = credential.find('/', start);
      scope.push_back(credential.substr(start, slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (scope.size() != 5 || scope[4] != "aws4_request") return std::nullopt;
    return Authorization{scope[0], scope[1], scope[2], scope[3], fields["SignedHeaders"],
                         fields["Signature"]};
  }

  // The signature the request should carry, signed with `secretKey`, taking the payload
  // hash from its x-amz-content-sha256 header.
  static std::string expectedSignature(const SignedRequest& request, const Authorization& auth,
                                       const std::string& secretKey) {
    // The path keeps everything before '?'; a target without '?' gets an empty canonical query.
    const auto question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query =
        question == std::string::npos ? "" : canonicalQuery(request.target.substr(question + 1));

    // The path is decoded, then re-encoded with '/' kept, so "a%2Fb" signs as "a/b". Headers
    // follow SignedHeaders in its own order, without re-sorting, and a listed header missing from
    // the request contributes an empty value.
    std::string canonical = request.method + "\n" + encode(decode(path), true) + "\n" + query + "\n";
    for (const std::string& name : split(auth.signedHeaders, ';')) {
      const auto found = request.headers.find(name);
      canonical += name + ":" + (found == request.headers.end() ? "" : trim(found->second)) + "\n";
    }
    // The hash is taken as sent; without the header, the literal UNSIGNED-PAYLOAD ends the
    // canonical form instead.
    const auto payload = request.headers.find("x-amz-content-sha256");
    canonical += "\n" + auth.signedHeaders + "\n" +
                 (payload == request.headers.end() ? "UNSIGNED-PAYLOAD" : payload->second);

    // A missing x-amz-date header leaves an empty timestamp line rather than failing, so the
    // mismatch shows as a wrong signature.
    const auto amzDate = request.headers.find("x-amz-date");
    const std::string timestamp = amzDate == request.headers.end() ? "" : amzDate->second;
    const std::string scope = auth.date + "/" + auth.region + "/" + auth.service + "/aws4_request";
    const std::string stringToSign =
        "AWS4-HMAC-SHA256\n" + timestamp + "\n" + scope + "\n" + toHex(sha256(canonical));

    // The signing key is chained: the HMAC of the date under "AWS4" plus the secret, then region,
    // service and the terminator, each keyed by the previous result. The last HMAC, over the
    // string to sign, is returned in hex.
    std::string key = mac("AWS4" + secretKey, auth.date);
    key = mac(key, auth.region);
    key = mac(key, auth.service);
    key = mac(key, "aws4_request");
    return toHex(mac(key, stringToSign));
  }

  // Empty when the Authorization header carries the right signature, else what is wrong.
  static std::string verify(const SignedRequest& request, const std::string& secretKey) {
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end()) return "no Authorization header";
    const auto auth = parse(header->second);
    if (!auth) return "malformed Authorization header: " + header->second;
    const std::string expected = expectedSignature(request, *auth, secretKey);
    // Compared as exact strings, so an upper-case hex signature counts as wrong.
    if (expected != auth->signature)
      return "signature " + auth->signature + ", expected " + expected;
    return {};
  }

  // Lower-case hex of SHA-256, for tests to build the x-amz-content-sha256 value.
  static std::string sha256Hex(std::string_view data) { return toHex(sha256(data)); }

 private:
  // Returns the raw digest bytes; callers turn them into hex with toHex.
  static std::string sha256(std::string_view data) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, out, &size);
    EVP_MD_CTX_free(ctx);
    return std::string(reinterpret_cast<char*>(out), size);
  }

  // Fetches the HMAC algorithm on each call and frees the context and algorithm before any throw;
  // the result is raw bytes, which the key chain reuses directly as the next key.
  static std::string mac(std::string_view key, std::string_view data) {
    EVP_MAC* algorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(algorithm);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t size = 0;
    const bool ok =
        EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                     params) == 1 &&
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size()) ==
            1 &&
        EVP_MAC_final(ctx, out, &size, sizeof out) == 1;
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(algorithm);
    if (!ok) throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<char*>(out), size);
  }

  // Two lower-case hex digits per byte; e.g. byte 0x0a becomes "0a".
  static std::string toHex(std::string_view bytes) {
    std::string out;
    char buffer[3];
    for (unsigned char c : bytes) {
      std::snprintf(buffer, sizeof buffer, "%02x", c);
      out += buffer;
    }
    return out;
  }

  // Example: "a%2fb" gives "a/b"; a '%' not followed by two hex digits, as in "%G1", is copied as
  // is, and '+' stays '+'.
  static std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    return out;
  }

  // AWS's UriEncode: unreserved characters stay, every other byte becomes %XY (upper case).
  static std::string encode(std::string_view text, bool path) {
    std::string out;
    char buffer[4];
    for (unsigned char c : text) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '-' || c == '.' || c == '_' || c == '~' || (path && c == '/')) {
        out.push_back(static_cast<char>(c));
      } else {
        std::snprintf(buffer, sizeof buffer, "%%%02X", c);
        out += buffer;
      }
    }
    return out;
  }

  // Empty parts are skipped and a part without '=' gets an empty value; pairs are sorted by
  // encoded name, then value, so "b=2&a=1" gives "a=1&b=2".
  static std::string canonicalQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& part : split(query, '&')) {
      if (part.empty()) continue;
      const auto eq = part.find('=');
      pairs.emplace_back(encode(decode(part.substr(0, eq)), false),
                         eq == std::string::npos ? "" : encode(decode(part.substr(eq + 1)), false));
    }
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const auto& [name, value] : pairs) out += (out.empty() ? "" : "&") + name + "=" + value;
    return out;
  }

  // Keeps empty pieces: "a;;b" gives three parts, and "" gives one empty part.
  static std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
      const auto at = text.find(separator, start);
      out.push_back(text.substr(start, at - start));
      if (at == std::string::npos) return out;
      start = at + 1;
    }
  }

  // Trims spaces only, not tabs, and keeps inner spaces; an all-space value becomes empty.
  static std::string trim(const std::string& value) {
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
  }
};

}  // namespace pelmo::testing
