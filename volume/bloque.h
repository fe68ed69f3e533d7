#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <thread>

// bytes of uninitialised memory aligned for any sample type, advised for huge
// pages when it is large enough to hold one.
std::shared_ptr<void> reservaBloque(std::size_t bytes);

// Makes the pages of [inicio, inicio + bytes) present and writable on a
// thread of its own, from the front, a few megabytes at a time, when there
// are enough of them to pay for the thread. The kernel zeroes a fresh page
// on its first touch; done by the thread that copies a file into the block,
// that costs more than the copy, while done beside it the two overlap.
// Contents are never written, so the block may be filled meanwhile. Where
// the system cannot do this, nothing is done. Destruction stops the thread
// after its current step and waits for it.
class AnticipoPaginas {
 public:
  AnticipoPaginas(void* inicio, std::size_t bytes);
  ~AnticipoPaginas();
  AnticipoPaginas(const AnticipoPaginas&) = delete;
  AnticipoPaginas& operator=(const AnticipoPaginas&) = delete;

 private:
  std::atomic<bool> parar_{false};
  std::thread hilo_;
};

// The samples of many slices of one size in one allocation. Opening a large
// volume is dominated by the first touch of its pages, not by reading them; a
// single large block can be faulted in as huge pages where the kernel allows,
// which many per-slice arrays cannot, and ahead of the reader (see
// AnticipoPaginas), as a block is meant to be filled from its first slice
// on. Each slice handed out keeps the block alive, so slices can be replaced
// or dropped one by one as before.
template <class T>
class BloqueCortes {
 public:
  // Throws std::bad_alloc when the block cannot be had, as new would.
  BloqueCortes(std::size_t muestrasCorte, std::size_t cortes);

  // Slice i's samples, uninitialised until the caller writes them.
  T* corte(std::size_t i) const { return base_ + i * muestrasCorte_; }
  // Slice i's samples as an array that shares ownership of the block.
  std::shared_ptr<T[]> comparte(std::size_t i) const { return std::shared_ptr<T[]>(bloque_, corte(i)); }

 private:
  static std::size_t bytes(std::size_t muestrasCorte, std::size_t cortes) {
    if (muestrasCorte != 0 && cortes > static_cast<std::size_t>(-1) / sizeof(T) / muestrasCorte)
      throw std::bad_alloc();
    return muestrasCorte * cortes * sizeof(T);
  }

  std::shared_ptr<void> bloque_;
  T* base_;
  std::size_t muestrasCorte_;
  AnticipoPaginas anticipo_;
};

template <class T>
BloqueCortes<T>::BloqueCortes(std::size_t muestrasCorte, std::size_t cortes)
    : bloque_(reservaBloque(bytes(muestrasCorte, cortes))),
      base_(static_cast<T*>(bloque_.get())),
      muestrasCorte_(muestrasCorte),
      anticipo_(bloque_.get(), muestrasCorte * cortes * sizeof(T)) {}
