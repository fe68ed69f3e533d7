#include "bloque.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
// Below this a second thread costs about what it saves.
constexpr std::size_t kMinimoAnticipo = std::size_t{32} << 20;
constexpr std::size_t kPasoAnticipo = std::size_t{4} << 20;

}  // namespace

std::shared_ptr<void> reservaBloque(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* p = nullptr;
  if (bytes >= kPaginaGrande) {
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t redondeado = (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande;
    if (redondeado >= bytes) p = std::aligned_alloc(kPaginaGrande, redondeado);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: where the kernel has no huge pages the block is ordinary memory.
    if (p) madvise(p, redondeado, MADV_HUGEPAGE);
#endif
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return std::shared_ptr<void>(p, [](void* q) { std::free(q); });
}

AnticipoPaginas::AnticipoPaginas([[maybe_unused]] void* inicio, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (bytes < kMinimoAnticipo) return;
  const auto anticipa = [this, p = static_cast<char*>(inicio), bytes] {
    // madvise takes whole pages: a block this large starts on one, and its
    // last page is its own as far as its end (see reservaBloque).
    for (std::size_t hecho = 0; hecho < bytes && !parar_.load(std::memory_order_relaxed);) {
      const std::size_t paso = std::min(kPasoAnticipo, bytes - hecho);
      // An older kernel does not know the advice; the reader then faults alone.
      if (madvise(p + hecho, paso, MADV_POPULATE_WRITE) != 0) return;
      hecho += paso;
    }
  };
  // Nor is there help without a thread to spare.
  try {
    hilo_ = std::thread(anticipa);
  } catch (const std::system_error&) {
  }
#endif
}

AnticipoPaginas::~AnticipoPaginas() {
  parar_.store(true, std::memory_order_relaxed);
  if (hilo_.joinable()) hilo_.join();
}
