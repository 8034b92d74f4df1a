/*
 * Computes the SHA-256 digest of a byte string with the Windows BCrypt API and returns it as 64
 * lowercase hex digits. Sha256Provider opens the algorithm provider and closes it when it goes out
 * of scope, so each call opens a provider of its own. Any failed step throws runtime_error.
 */
#include "platform/Digest.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <stdexcept>

namespace zr {

namespace {

// The algorithm provider, closed again when it goes.
class Sha256Provider {
public:
    Sha256Provider() {
        // BCrypt calls return NTSTATUS values, where negative values are failures.
        if (BCryptOpenAlgorithmProvider(&m_handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
            throw std::runtime_error("SHA-256 is not available");
    }
    ~Sha256Provider() { BCryptCloseAlgorithmProvider(m_handle, 0); }
    Sha256Provider(const Sha256Provider&) = delete;
    Sha256Provider& operator=(const Sha256Provider&) = delete;

    BCRYPT_ALG_HANDLE Handle() const { return m_handle; }

private:
    BCRYPT_ALG_HANDLE m_handle = nullptr;
};

} // namespace

std::string Sha256Hex(const std::string& bytes) {
    Sha256Provider provider;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    // Each step runs only if the one before it succeeded. The hash object is destroyed before any
    // throw and before the provider closes.
    bool done = BCryptCreateHash(provider.Handle(), &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    done = done && BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                  static_cast<ULONG>(bytes.size()), 0) >= 0;
    done = done && BCryptFinishHash(hash, digest, sizeof digest, 0) >= 0;
    if (hash)
        BCryptDestroyHash(hash);
    if (!done)
        throw std::runtime_error("SHA-256 is not available");
    std::string hex;
    for (unsigned char byte : digest) {
        char pair[3];
        // Each byte gives two lowercase digits, so 32 bytes give 64 characters.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

} // namespace zr
