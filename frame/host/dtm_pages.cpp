/*
 * Asks the DTM's own module for its page list, which the module hands over through a callback.
 */
#include "frame/host/dtm_pages.h"

#include "com/module.h"
#include "com/text.h"
#include "frame/host/frame_error.h"

namespace frame {

std::u16string PageListOf(const com::ClassEntry& entry) {
  auto* write =
      reinterpret_cast<com::PageListEntry*>(com::FindModuleEntry(entry.modulePath, com::kPageListEntry));
  if (!write) throw FrameError(Narrow(entry.progId) + " lists no pages: " + com::LastModuleError());
  std::u16string list;
  // The lambda captures nothing; the string to fill travels as the context, and assign copies the
  // text by its length.
  const HRESULT hr =
      write([](void* context, const char16_t* text,
               std::size_t length) { static_cast<std::u16string*>(context)->assign(text, length); },
            &list);
  if (FAILED(hr))
    throw FrameError(Narrow(entry.progId) + " could not write its page list (" + HResultText(hr) + ")");
  return list;
}

}  // namespace frame
