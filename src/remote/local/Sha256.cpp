#include "remote/local/Sha256.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "core/Exception.h"

namespace {
// libcrypto cleans itself up at exit unless told not to, and that cleanup
// deletes the key under which each thread's state is freed when the thread
// ends: a worker of the thread pool that ends after it, as the pool's own
// end at exit makes it, leaves its state behind, and one still hashing then
// would use what was freed. Nothing needs freeing at exit.
EVP_MD_CTX* NewContext() {
  static const bool initialized = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  return initialized ? EVP_MD_CTX_new() : nullptr;
}
}  // namespace

TSha256::TSha256() : FContext(NewContext()) {
  if (!FContext || EVP_DigestInit_ex(FContext, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(FContext);
    throw Exception("Unable to compute a SHA-256 digest");
  }
}

TSha256::~TSha256() { EVP_MD_CTX_free(FContext); }

void TSha256::Add(const char* Data, qsizetype Size) {
  if (Size > 0) EVP_DigestUpdate(FContext, Data, size_t(Size));
}

QByteArray TSha256::Result() {
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned int Length = 0;
  if (EVP_DigestFinal_ex(FContext, Digest, &Length) != 1) return {};
  return QByteArray(reinterpret_cast<const char*>(Digest), qsizetype(Length));
}

QByteArray TSha256::Of(const QByteArray& Bytes) {
  TSha256 Hash;
  Hash.Add(Bytes.constData(), Bytes.size());
  return Hash.Result();
}

QByteArray TSha256::OfDescriptor(int Fd) {
  TSha256 Hash;
  const std::unique_ptr<char[]> Block(new char[size_t(BlockSize)]);
  for (;;) {
    const ssize_t Got = read(Fd, Block.get(), size_t(BlockSize));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return {};
    if (Got == 0) return Hash.Result();
    Hash.Add(Block.get(), qsizetype(Got));
  }
}

QByteArray TSha256::OfFile(const QString& Path) {
  const int Fd = open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return {};
  const QByteArray Digest = OfDescriptor(Fd);
  close(Fd);
  return Digest;
}
