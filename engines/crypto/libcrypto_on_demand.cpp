// The libcrypto functions the AES members use, each loading the library the first time one is
// called. Most runs never meet an AES member, and mapping and starting libcrypto at every start was
// about a third of a short run's time. Hidden: only this program's own calls come here, never
// another library's.
#include <dlfcn.h>
#include <string.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The system headers the library's headers rely on are read above, so that only the library's
// own declarations are made hidden.
#pragma GCC visibility push(hidden)
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace {

#define KX_TEXT(x) #x
#define KX_SONAME(version) "libcrypto.so." KX_TEXT(version)

void* Find(const char* name) {
  static void* const library = [] {
    void* l = dlopen(KX_SONAME(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_LOCAL);
    if (!l) std::fprintf(stderr, "AES is not available: %s\n", dlerror());
    return l;
  }();
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace

// Each forwards to its namesake in the library, or answers as that function fails when the
// library or the function is missing.
#define KX_FORWARD(type, name, params, args, failed)                               \
  type name params {                                                               \
    static const auto real = reinterpret_cast<decltype(&name)>(Find(#name));       \
    if (!real) return failed;                                                      \
    return real args;                                                              \
  }

extern "C" {

KX_FORWARD(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), (), nullptr)
KX_FORWARD(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * c), (c), void())
KX_FORWARD(int, EVP_CIPHER_CTX_set_padding, (EVP_CIPHER_CTX * c, int pad), (c, pad), 0)
KX_FORWARD(int, EVP_EncryptInit_ex,
           (EVP_CIPHER_CTX * c, const EVP_CIPHER* type, ENGINE* e, const unsigned char* key,
            const unsigned char* iv),
           (c, type, e, key, iv), 0)
KX_FORWARD(int, EVP_EncryptUpdate,
           (EVP_CIPHER_CTX * c, unsigned char* out, int* outl, const unsigned char* in, int inl),
           (c, out, outl, in, inl), 0)
KX_FORWARD(const EVP_CIPHER*, EVP_aes_128_ecb, (void), (), nullptr)
KX_FORWARD(const EVP_CIPHER*, EVP_aes_192_ecb, (void), (), nullptr)
KX_FORWARD(const EVP_CIPHER*, EVP_aes_256_ecb, (void), (), nullptr)
KX_FORWARD(EVP_MAC*, EVP_MAC_fetch, (OSSL_LIB_CTX * ctx, const char* algorithm, const char* properties),
           (ctx, algorithm, properties), nullptr)
KX_FORWARD(void, EVP_MAC_free, (EVP_MAC * mac), (mac), void())
KX_FORWARD(EVP_MAC_CTX*, EVP_MAC_CTX_new, (EVP_MAC * mac), (mac), nullptr)
KX_FORWARD(void, EVP_MAC_CTX_free, (EVP_MAC_CTX * c), (c), void())
KX_FORWARD(int, EVP_MAC_init,
           (EVP_MAC_CTX * c, const unsigned char* key, size_t keylen, const OSSL_PARAM params[]),
           (c, key, keylen, params), 0)
KX_FORWARD(int, EVP_MAC_update, (EVP_MAC_CTX * c, const unsigned char* data, size_t datalen),
           (c, data, datalen), 0)
KX_FORWARD(int, EVP_MAC_final, (EVP_MAC_CTX * c, unsigned char* out, size_t* outl, size_t outsize),
           (c, out, outl, outsize), 0)
KX_FORWARD(OSSL_PARAM, OSSL_PARAM_construct_utf8_string, (const char* key, char* buf, size_t bsize),
           (key, buf, bsize), OSSL_PARAM{})
KX_FORWARD(OSSL_PARAM, OSSL_PARAM_construct_end, (void), (), OSSL_PARAM{})
KX_FORWARD(int, PKCS5_PBKDF2_HMAC_SHA1,
           (const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen,
            unsigned char* out),
           (pass, passlen, salt, saltlen, iter, keylen, out), 0)
KX_FORWARD(int, RAND_bytes, (unsigned char* buf, int num), (buf, num), 0)
// Without the library nothing was computed to compare: never equal.
KX_FORWARD(int, CRYPTO_memcmp, (const void* a, const void* b, size_t len), (a, b, len), 1)

// Keys are wiped whether or not the library could be loaded.
void OPENSSL_cleanse(void* p, size_t n) { explicit_bzero(p, n); }

}  // extern "C"

#pragma GCC visibility pop
