/*
 * Wraps libsodium for argon2id password hashing and checking, random session tokens with their
 * SHA-256 hex digests, and random version-4 UUID text with a matching shape check. Hashing and
 * verifying each take a slot from one process-wide HashGate through GateHold, which blocks the
 * calling thread until a slot is free and hands it back on scope exit, so only a bounded number of
 * argon2id runs at kMemLimit each exist at once.
 */
#include "secrets.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace ov::sync {
namespace {

// argon2id at 19 MiB and two passes, and never more than a few at once, so a
// burst of sign-ups cannot take the machine's memory.
constexpr unsigned long long kOpsLimit = 2;
// 19 MiB as a byte count, since libsodium takes the memory limit in bytes.
constexpr std::size_t kMemLimit = 19u << 20;

class HashGate {
public:
    // Half the hardware threads, at least one: 8 reported threads give 4 slots, and a report of 0
    // (unknown) still gives 1.
    HashGate() : free_(std::max(1u, std::thread::hardware_concurrency() / 2)) {}
    void acquire() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return free_ > 0; });
        --free_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            ++free_;
        }
        cv_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    unsigned free_;
};

HashGate& gate() {
    static HashGate g;
    return g;
}

struct GateHold {
    // Held for the whole hash or verify, so the slot returns even if the call leaves by an
    // exception.
    GateHold() { gate().acquire(); }
    ~GateHold() { gate().release(); }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;
};

}  // namespace

bool init_secrets() {
    return sodium_init() >= 0;
}

std::string hash_password(std::string_view password) {
    GateHold hold;
    std::array<char, crypto_pwhash_STRBYTES> out{};
    // A non-zero result means libsodium could not get the memory; the empty string tells the
    // caller to refuse.
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out.data();
}

bool verify_password(const std::string& stored_hash, std::string_view password) {
    GateHold hold;
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

std::string new_session_token() {
    std::array<unsigned char, 32> bits{};
    randombytes_buf(bits.data(), bits.size());
    // The macro's size already counts the terminating NUL, so 32 bytes give 43 characters plus
    // one.
    std::array<char, sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)> text{};
    sodium_bin2base64(text.data(), text.size(), bits.data(), bits.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bits.data(), bits.size());
    return text.data();
}

std::string token_digest(std::string_view token) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

std::string new_uuid() {
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // Forces the version nibble to 4 and the top two bits of byte 8 to 10, as a version-4 UUID
    // has.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

bool is_uuid(std::string_view text) {
    // Accepts lower-case hex only and does not check the version or variant digits, so any
    // 8-4-4-4-12 lower-case text passes.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace ov::sync
