#pragma once
// Password hashes, session tokens and ids. Only hashes of secrets are ever
// stored: argon2id for passwords, SHA-256 for the 256-bit session tokens.

#include <string>
#include <string_view>

namespace ov::sync {

// Once, before any other call; false when libsodium cannot start.
bool init_secrets();

// An argon2id hash in libsodium's self-describing text form. Empty when the
// machine is out of memory for it.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& stored_hash, std::string_view password);

// 256 random bits, URL-safe base64 without padding (43 characters).
std::string new_session_token();
// Lower-case hex SHA-256 of the token as sent.
std::string token_digest(std::string_view token);

// A random version-4 UUID in lower-case hex, 8-4-4-4-12.
std::string new_uuid();
bool is_uuid(std::string_view text);

}  // namespace ov::sync
