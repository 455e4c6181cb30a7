// The browser edition's block deflater: one of these runs in each of the
// page's deflate workers, the desktop's block deflater (block_deflater.h) on
// the same patched libdeflate compiled to WebAssembly, so the browser's
// copies are the same bytes as the desktop's. Each block is checked as the
// desktop checks it (deflated_block_check.h, on zlib here) before it is
// handed back.
//
// The worker copies a block (its dictionary, then its text) to
// vd_input(), calls vd_deflate(), and copies vd_output_size() bytes from
// vd_output(); vd_crc() is the CRC-32 of the block's text.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "vtproj/gzip/block_deflater.h"
#include "vtproj/gzip/crc32.h"
#include "vtproj/gzip/deflated_block_check.h"
#include "web/engine_interface.h"

namespace {

struct Module {
  std::vector<char> input;
  std::optional<vtproj::BlockDeflater> deflater;
  std::unique_ptr<vtproj::DeflatedBlockCheck> check;
  vtproj::DeflatedBytes output;
  std::uint32_t crc = 0;
};

Module& module() {
  static Module instance;
  return instance;
}

}  // namespace

extern "C" {

// Room for a block of `size` bytes; null when there is no memory for it.
EMSCRIPTEN_KEEPALIVE char* vd_input(std::size_t size) {
  try {
    auto& input = module().input;
    if (input.size() < size) input.resize(size);
    return input.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Deflates the block in the input: `dictionary_size` bytes of dictionary,
// then `text_size` bytes of text; `last` (non-zero) ends the stream.
EMSCRIPTEN_KEEPALIVE web::Deflated vd_deflate(std::size_t dictionary_size, std::size_t text_size,
                                              int last) {
  Module& m = module();
  const vtproj::PrimedBlock block{{m.input.data(), dictionary_size + text_size}, dictionary_size};
  try {
    if (!m.deflater) m.deflater.emplace();
    if (!m.check) m.check = vtproj::make_deflated_block_check();
    m.deflater->compress(block, last != 0, m.output);
    if (!m.check->restores(block, {m.output.data.get(), m.output.size}, last != 0)) {
      return web::Deflated::CheckFailed;
    }
  } catch (const std::bad_alloc&) {
    return web::Deflated::OutOfMemory;
  }
  m.crc = vtproj::crc32_update(0, block.text().data(), text_size);
  return web::Deflated::Done;
}

EMSCRIPTEN_KEEPALIVE const char* vd_output() { return module().output.data.get(); }
EMSCRIPTEN_KEEPALIVE std::size_t vd_output_size() { return module().output.size; }
EMSCRIPTEN_KEEPALIVE std::uint32_t vd_crc() { return module().crc; }

}  // extern "C"
